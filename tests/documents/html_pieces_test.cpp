// A page read in pieces gives the text it gives read whole, wherever the pieces are cut and
// however the bytes come; a deep or huge page is read in bounded time and memory.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "documents/html_pieces.h"
#include "documents/html_text.h"
#include "documents/text_builder.h"

namespace {

std::string Whole(const std::string& page) {
    TextBuilder out;
    EXPECT_TRUE(AppendHtmlPiece(page, {}, std::string::npos, {}, out));
    return out.Finish();
}

struct Read {
    std::string text;
    int pieces;
};

Read InPieces(const std::string& page, size_t pieceBytes, size_t chunk) {
    TextBuilder out;
    HtmlPieceReader reader(out, pieceBytes);
    for (size_t at = 0; at < page.size(); at += chunk)
        reader.Add(std::string_view(page).substr(at, chunk));
    reader.Finish();
    return {out.Finish(), reader.Pieces()};
}

std::string Repeat(const std::string& s, size_t n) {
    std::string out;
    for (size_t i = 0; i < n; ++i) out += s;
    return out;
}

// Pages as they are written, well or badly; each cut wherever the reader may cut. Each page is
// a literal written over several lines.
// NOLINTBEGIN(bugprone-suspicious-missing-comma)
const std::vector<std::string>& Pages() {
    static const std::vector<std::string> pages = {
        "<!DOCTYPE html><html><head><title>T</title><style>p{}</style></head><body><h1>Title"
        "</h1><p>One <b>bold</b> &amp; <i>more</i>.</p><p>Second &eacute;t&eacute; &#x263A; "
        "para</p></body></html>",
        "<div><p>before</p><table><tr><td>a</td><td>b &lt; c</td></tr><tr><th>x</th></tr>"
        "</table><p>after</p></div><div>next</div>",
        "<ul><li>one<li>two</ul><ol><li><p>para in item</p></li><li>three</li></ol><dl><dt>"
        "term<dd>definition</dl><p>end</p>",
        "<p>x</p><pre>\n  first\n\n    second &amp; third</pre><p>y</p><div><pre>\nmore\n"
        "</pre>z</div>",
        "<p>one<p>two<p>three<div>block</div>four<p>five",
        "<p>a</p><script>if (a < b) document.write('<p>no</p>')</script><p>b</p><!-- <p>c</p> "
        "--><p>d</p><style>p > a {}</style><p>e</p>",
        "<p title='x > y'>q</p><div data-x=\"<p>\">r</div><p a=b>s</p><p a=\"</p>\">t</p>",
        "<p>&amp;</p><p>a&nbsp;b</p><p>&lt;tag&gt;</p><p>caf&eacute;&#233;&#xE9;</p><p>&amp</p>",
        "<p>text<table><tr><td>cell</td></tr></table>after</p><p>next</p>",
        "<!DOCTYPE html><p>text<table><tr><td>cell</td></tr></table>after</p><p>next</p>",
        "<html><body><p>in</p></body></html>\n<p>after the end</p><div>and more</div>",
        "<div><b>bold <i>both</b> italic</i> plain</div><p><a href=x>link <div>block in "
        "link</div> more</a></p><p><b>a<p>b</b>c</p>",
        "<section><article><div><div><p>deep</p></div></div></article></section><p>out</p>",
        "<form><select><option>no<option>no2</select><textarea>no</textarea><p>yes</p></form>"
        "<p>after form</p>",
        "<p>a</p><svg><text>svg text</text><![CDATA[ x ]]></svg><p>b</p><math><mi>x</mi></math>"
        "<p>c</p>",
        "<h1>one<h2>two</h2><p>three<h3>four</h3>five",
        "<p>a < b\r\nc</p><p>d <= e</p><p>f</p>",
        "<div>one</div><?php echo 'x' ?><div>two</div><!doctype late><div>three</div></ div>"
        "<div>four</div><!---><div>five</div><!--><div>six</div>",
        "<blockquote><p>quoted</p><p>more</p></blockquote><figure><figcaption>cap</figcaption>"
        "</figure><hr><p>after rule</p><p>line<br>break</p>",
    };
    return pages;
}
// NOLINTEND(bugprone-suspicious-missing-comma)

}  // namespace

TEST(HtmlPieces, EveryCutGivesTheTextOfTheWholePage) {
    for (const std::string& page : Pages()) {
        const std::string whole = Whole(page);
        ASSERT_FALSE(whole.empty()) << page;
        for (size_t pieceBytes : {size_t(1), size_t(5), size_t(40), size_t(1) << 20}) {
            for (size_t chunk : {size_t(1), size_t(3), page.size()}) {
                const Read read = InPieces(page, pieceBytes, chunk);
                EXPECT_EQ(read.text, whole)
                    << page << "\npieces of " << pieceBytes << ", handed over " << chunk
                    << " bytes at a time, " << read.pieces << " pieces";
                // Cut wherever allowed, each page is read in several pieces.
                if (pieceBytes == 1) {
                    EXPECT_GE(read.pieces, 2) << page;
                }
            }
        }
    }
}

TEST(HtmlPieces, CutsBetweenBlocksAndNeverInsideATablePreformattedTextOrAScript) {
    // The texts the cuts must keep, as the page read whole gives them.
    struct Case {
        std::string page;
        std::string text;
        int fewestPieces;  // with a cut allowed before every tag
    } cases[] = {
        {"<p>one</p><p>two</p><p>three</p>", "one\n\ntwo\n\nthree\n", 3},
        {"<div><p>a<b>b</b></p><p>c</p></div>", "ab\n\nc\n", 3},
        {"<p>x</p><table><tr><td>a</td><td>b</td></tr><tr><td>c</td></tr></table><p>y</p>",
         "x\n\na\tb\nc\n\ny\n", 3},
        {"<ul><li>one</li><li>two</li></ul><p>z</p>", "one\ntwo\n\nz\n", 3},
        {"<p>x</p><pre>\n a\n\n  b</pre><p>y</p>", "x\n\n a\n\n  b\n\ny\n", 3},
        {"<p>&amp;</p><p>&lt;&#65;&gt;</p>", "&\n\n<A>\n", 2},
        {"<p>a</p><script><p>no</p></script><p>b</p>", "a\n\nb\n", 2},
    };
    for (const Case& c : cases) {
        const Read read = InPieces(c.page, 1, 1);
        EXPECT_EQ(read.text, c.text) << c.page;
        EXPECT_EQ(Whole(c.page), c.text) << c.page;
        EXPECT_GE(read.pieces, c.fewestPieces) << c.page;
    }
    // A table read as one piece: no cut from its start to its end.
    const std::string table = "<table>" + Repeat("<tr><td>a</td><td>b</td></tr>", 50) + "</table>";
    EXPECT_EQ(InPieces(table, 1, 1).pieces, 1);
}

TEST(HtmlPieces, LargePagesAreReadAPieceAtATime) {
    const std::string page = "<!DOCTYPE html><html><body><div id=main>" +
                             Repeat("<p>Some words &amp; more.</p>\n", 200000) + "</div>";
    const Read read = InPieces(page, size_t(1) << 20, 65536);
    EXPECT_GE(read.pieces, 5);
    EXPECT_EQ(read.text, Whole(page));
}

TEST(HtmlPieces, DeepPagesKeepTheirTextAndStayShallowForTheParser) {
    struct Case {
        std::string page;
        std::string text;
    } cases[] = {
        // Text between the levels keeps its lines, as siblings past the depth.
        {Repeat("<div>a", 2000) + Repeat("</div>", 2000), Repeat("a\n", 2000)},
        {Repeat("<span>", 100000) + "x" + Repeat("</span>", 100000) + "<p>after</p>",
         "x\n\nafter\n"},
        {Repeat("<b><a>x", 20000), Repeat("x", 20000) + "\n"},
        // Blocks inside deep inline elements keep their shape.
        {Repeat("<span>", 5000) +
             "<ul><li>one</li><li>two</li></ul><table><tr><td>a</td><td>b"
             "</td></tr></table>" +
             Repeat("</span>", 5000),
         "one\ntwo\n\na\tb\n"},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(InPieces(c.page, size_t(1) << 20, c.page.size()).text, c.text)
            << c.page.substr(0, 60);
    }
}

TEST(HtmlPieces, WhereTheScannerMisreadsAPageTheParsersOpenElementsAreTakenAndCutsGoOn) {
    // Without a doctype a table does not close the paragraph it is in, and an anchor inside an
    // anchor closes the first: the scanner guesses otherwise, the parser's answer holds.
    const std::string pages[] = {
        Repeat("<p>text<table><tr><td>cell</td></tr></table>after</p><p>next</p>", 50),
        Repeat("<div><a href=1>one<a href=2>two</a> three</a></div><p>four</p>", 50),
    };
    for (const std::string& page : pages) {
        const Read read = InPieces(page, 1, page.size());
        EXPECT_EQ(read.text, Whole(page)) << page.substr(0, 80);
        EXPECT_GE(read.pieces, 50) << page.substr(0, 80);
    }
}
