// Pages made to hurt the HTML reader: deep nesting, unclosed elements, parse errors by the
// hundred thousand. Each is read in a forked child whose memory may grow by 150 MB at most (the
// text is a few bytes), as the program's import child would; it must come back with the text.
#include <gtest/gtest.h>

#include <csignal>
#include <cstring>
#include <string>

#include "documents/document_import.h"
#include "tests/documents/capped_child.h"
#include "tests/documents/document_fixtures.h"
#include "tests/support/temp_dir.h"

namespace {

std::string Repeat(const std::string& s, size_t n) {
    std::string out;
    out.reserve(s.size() * n);
    for (size_t i = 0; i < n; ++i) out += s;
    return out;
}

constexpr size_t kBudget = size_t(150) << 20;

}  // namespace

TEST(CraftedHtml, DeepAndBrokenNestingGivesItsTextWithinTheMemoryCap) {
    struct Case {
        const char* name;
        std::string bytes;
        DocumentKind kind;
        std::string text;
    };
    const Case cases[] = {
        // Every unclosed cell is a parse error holding a copy of the open-element stack.
        {"8,000 unclosed table cells", Repeat("<table><tr><td>", 8000) + "x", DocumentKind::Html,
         "x\n"},
        {"20,000 table levels", Repeat("<table><tr><td>", 20000) + "x", DocumentKind::Html, "x\n"},
        {"20,000 unclosed divs", Repeat("<div>", 20000) + "x", DocumentKind::Html, "x\n"},
        {"20,000 misnested formatting elements", Repeat("<b><a>x", 20000), DocumentKind::Html,
         std::string(20000, 'x') + "\n"},
        {"300,000 unclosed spans", Repeat("<span>", 300000) + "x", DocumentKind::Html, "x\n"},
        // Closed, so no errors: only the depth (the walk and gumbo's own freeing recursed).
        {"200,000 nested spans", Repeat("<span>", 200000) + "x" + Repeat("</span>", 200000),
         DocumentKind::Html, "x\n"},
        {"Markdown with a deep HTML block", Repeat("<div>", 20000) + "\n\nword after it\n",
         DocumentKind::Markdown, "word after it\n"},
    };
    for (const Case& c : cases) {
        const CappedRun run =
            RunCapped([&] { return ImportDocumentBytes(c.bytes, c.kind); }, kBudget);
        EXPECT_TRUE(run.finished) << c.name << ": ended by signal " << run.signal << " ("
                                  << strsignal(run.signal) << ")";
        if (!run.finished) continue;
        EXPECT_EQ(run.result.status, ImportStatus::Ok) << c.name;
        EXPECT_EQ(run.result.text, c.text) << c.name;
    }
}

TEST(CraftedHtml, DeepNestingKeepsTheBlocksOfItsText) {
    // The walk without recursion must still break lines where the elements say.
    const std::string page = Repeat("<span>", 200000) + "<p>first</p><ul><li>one</li><li>two</li>" +
                             "</ul><table><tr><td>a</td><td>b</td></tr></table><pre>  kept\n" +
                             " lines</pre>" + Repeat("</span>", 200000) + "<p>last</p>";
    const CappedRun run =
        RunCapped([&] { return ImportDocumentBytes(page, DocumentKind::Html); }, kBudget);
    ASSERT_TRUE(run.finished) << "signal " << run.signal;
    EXPECT_EQ(run.result.text, "first\n\none\ntwo\n\na\tb\n\n  kept\n lines\n\nlast\n");
}

TEST(CraftedEpub, AChapterOfMillionsOfParagraphsIsReadWithinThreeTimesItsText) {
    // A zip bomb that stays inside the member cap: 2.4 million paragraphs deflate to some 50 KB.
    // Gumbo's tree of it took thirty times the chapter.
    TempDir dir;
    const std::string book = dir.File("bomb.epub");
    const size_t paragraphs = 2400000;
    WriteEpub(book, {Repeat("<p>a</p>\n", paragraphs)});
    const size_t text = paragraphs * 3 - 1;  // "a", an empty line, the next "a"
    const CappedRun run =
        RunCapped([&] { return ImportDocument(book, DocumentKind::Epub); }, 3 * text + kBudget);
    ASSERT_TRUE(run.finished) << "signal " << run.signal;
    EXPECT_EQ(run.result.status, ImportStatus::Ok);
    EXPECT_EQ(run.result.text.size(), text);
    EXPECT_EQ(run.result.text.compare(0, 6, "a\n\na\n\n"), 0);
}

TEST(CraftedEpub, ChaptersReadAsXmlGiveWhatTheHtmlReaderGives) {
    // Well-formed chapters stream past as XML; the others (an HTML entity, an unclosed
    // element) go through the HTML parser. Either way the text is the same.
    const std::string bodies[] = {
        "<h1>Title</h1><p>One <b>bold</b> &amp; <i>more</i>.</p><ul><li>a</li><li>b</li></ul>",
        "<table><tr><td>x</td><th>y</th></tr><tr><td>z</td></tr></table><div>after</div>",
        "<pre>\n  first\n    second</pre><p>then<br/>broken</p><script>no()</script>",
        "<p>kept <!-- not --> this</p><template><p>no</p></template><p>last</p>",
        "<p>non&nbsp;breaking</p>",      // XHTML's entity: not XML's
        "<p>unclosed<br><p>second</p>",  // not well-formed
        "<p>caf\xE9 in Latin-1</p>",     // not UTF-8: decoded as text files are
    };
    TempDir dir;
    ImportOptions options;
    options.decode = [](const std::string& bytes) {
        // What the program does for bytes that are not UTF-8 (Windows-1252, here Latin-1).
        std::string out;
        for (unsigned char c : bytes) {
            if (c < 0x80) {
                out += static_cast<char>(c);
            } else {
                out += static_cast<char>(0xC0 | (c >> 6));
                out += static_cast<char>(0x80 | (c & 0x3F));
            }
        }
        return out;
    };
    for (const std::string& body : bodies) {
        const std::string book = dir.File("one.epub");
        WriteEpub(book, {body});
        const ImportResult epub = ImportDocument(book, DocumentKind::Epub, options);
        const std::string page = "<!DOCTYPE html><html><head><title>Chapter</title></head><body>" +
                                 body + "</body></html>";
        const ImportResult html = ImportDocumentBytes(page, DocumentKind::Html, options);
        ASSERT_EQ(epub.status, ImportStatus::Ok) << body;
        EXPECT_FALSE(epub.text.empty()) << body;
        EXPECT_EQ(epub.text, html.text) << body;
    }
}
