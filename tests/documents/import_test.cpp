/*
 * Turns small made-up documents into plain text and compares the result whole, so the expected
 * strings also fix the spacing: an empty line between paragraphs, a tab between cells, one newline
 * at the end. Input goes in either as bytes through ImportDocumentBytes or as a file written to a
 * TempDir and read back by path. Import detects the kind before reading; tests that are about one
 * reader's refusals mostly name the kind and call ImportDocument, so detection has no part in
 * them. The last tests cover what lies beneath: ZIP members, kind detection, file dialog filters,
 * suggested names and failure messages.
 */
#include <gtest/gtest.h>
#include <zip.h>

#include <cstdio>
#include <cstdlib>
#include <fstream>

#include "documents/document_import.h"
#include "documents/text_builder.h"
#include "documents/zip_archive.h"
#include "tests/documents/document_fixtures.h"
#include "tests/support/temp_dir.h"

namespace {

// Runs detection and import together, so a test that uses it fails too when the file's kind is
// told wrongly.
ImportResult Import(const std::string& path) {
    return ImportDocument(path, DetectDocumentKind(path));
}

}  // namespace

TEST(TextBuilder, CollapsesSpaceAndKeepsOneEmptyLineBetweenParagraphs) {
    TextBuilder b;
    b.ParagraphBreak();  // nothing before: no empty line at the top
    // The spaces and newline inside the text shrink to one space, and those at its two ends
    // vanish, giving "Title here".
    b.Flow("  Title \n  here ");
    b.ParagraphBreak();
    // A second break in a row adds nothing: "Title here" and "one" stay a single empty line apart.
    b.ParagraphBreak();
    b.Flow("one");
    b.LineBreak();
    b.Flow("two");
    b.CellSeparator();
    // The space before "three" is swallowed because a cell separator has just been written; the
    // result is "two", a tab, "three".
    b.Flow(" three");
    // Literal text skips the collapsing: both double spaces and the newline come out as given,
    // joined straight onto "three".
    b.Literal("  kept  spaces\nnext");
    b.ParagraphBreak();
    // The paragraph break still pending at the end does not become an empty line; the text closes
    // with one newline.
    EXPECT_EQ(b.Finish(), "Title here\n\none\ntwo\tthree  kept  spaces\nnext\n");
}

// The page mixes what must come through with what must leave no trace, not even an extra empty
// line: the title, both scripts, the style, the comment and the noscript text.
TEST(HtmlImport, KeepsBlocksDecodesEntitiesAndDropsScriptsStylesAndHead) {
    const std::string html =
        "<!DOCTYPE html><html><head><title>Not read</title><style>p { color: red }</style>"
        "<script>var x = 'no';</script></head><body>"
        "<h1>Caf&eacute; &amp; Cr&egrave;me</h1>"
        "<p>First   paragraph,\n  wrapped &lt;here&gt;.</p>"
        "<script type=\"text/javascript\">document.write('hidden')</script>"
        "<p>Second&nbsp;one &#8212; dash.<br>After break</p>"
        "<ul><li>apple</li><li>pear</li></ul>"
        "<table><tr><td>a1</td><td>b1</td></tr><tr><th>a2</th><td>b2</td></tr></table>"
        "<pre>  code  line\n    indented</pre>"
        "<!-- comment --><noscript>enable scripts</noscript><div>end</div></body></html>";
    const ImportResult r = ImportDocumentBytes(html, DocumentKind::Html);
    ASSERT_EQ(r.status, ImportStatus::Ok);
    // The bytes C2 A0 are the no-break space from &nbsp;, which survives although ordinary runs of
    // space collapse. List items and table rows follow each other on single lines, while the
    // blocks around them are set apart by an empty line.
    EXPECT_EQ(r.text,
              "Caf\xC3\xA9 & Cr\xC3\xA8me\n\n"
              "First paragraph, wrapped <here>.\n\n"
              "Second\xC2\xA0one \xE2\x80\x94 dash.\nAfter break\n\n"
              "apple\npear\n\n"
              "a1\tb1\na2\tb2\n\n"
              "  code  line\n    indented\n\n"
              "end\n");
}

TEST(MarkdownImport, GivesPlainTextWithoutMarkupAndKeepsCodeBlockLines) {
    // The "---" comes after an empty line, so it is a rule and not the underline of a heading, and
    // it leaves no text. The two spaces after "Last line" make a hard break.
    const std::string md =
        "# Getting *started*\n\n"
        "Read the [manual](http://example.com/manual) and `run` it:\n\n"
        "```sh\n$ make  all\n$ ./run --fast\n```\n\n"
        "    indented code\n\n"
        "- one **bold**\n- two\n\n"
        "> quoted\n\n"
        "<div>raw <b>html</b></div>\n\n"
        "---\n"
        "Last line  \nhard break\n";
    const ImportResult r = ImportDocumentBytes(md, DocumentKind::Markdown);
    ASSERT_EQ(r.status, ImportStatus::Ok);
    // The fences and their "sh" label go, but the double space in "make  all" stays because it is
    // code. Indented code loses the four spaces that mark it, and a link keeps its label without
    // its address.
    EXPECT_EQ(r.text,
              "Getting started\n\n"
              "Read the manual and run it:\n\n"
              "$ make  all\n$ ./run --fast\n\n"
              "indented code\n\n"
              "one bold\ntwo\n\n"
              "quoted\n\n"
              "raw html\n\n"
              "Last line\nhard break\n");
}

TEST(MarkdownImport, ReadsATableAsItsRowsACellAtATimeWithoutItsPipesAndDashes) {
    struct Case {
        const char* md;
        const char* text;
    };
    // An empty or absent cell at the end of a row leaves no tab behind: "| a2 | |" gives just
    // "a2", and "| 1 |" under three headers gives just "1".
    const Case cases[] = {
        // header, alignment row and body rows; inline markup in cells; an empty cell says nothing
        {"Before.\n\n| Col A | Col B |\n|-------|:-----:|\n| a1 | *b1* |\n| a2 | |\n\nAfter.\n",
         "Before.\n\nCol A\tCol B\na1\tb1\na2\n\nAfter.\n"},
        // without outer pipes; an escaped pipe stays in its cell, in code too
        {"x | y\n--- | ---\na \\| b | `c\\|d`\n", "x\ty\na | b\tc|d\n"},
        // a row with fewer cells than the header, and one with more (the extra is dropped)
        {"| h1 | h2 | h3 |\n|---|---|---|\n| 1 |\n| 1 | 2 | 3 | 4 |\n", "h1\th2\th3\n1\n1\t2\t3\n"},
        // inside a list item and a quote
        {"- item\n\n  | k | v |\n  |---|---|\n  | a | b |\n", "item\n\nk\tv\na\tb\n"},
        {"> | k | v |\n> |---|---|\n> | a | b |\n", "k\tv\na\tb\n"},
        // pipes without a delimiter row are no table: the text as written
        {"a | b\nc | d\n", "a | b\nc | d\n"},
        // in a code block a table is code
        {"```\n| a | b |\n|---|---|\n```\n", "| a | b |\n|---|---|\n"},
    };
    for (const Case& c : cases) {
        const ImportResult r = ImportDocumentBytes(c.md, DocumentKind::Markdown);
        ASSERT_EQ(r.status, ImportStatus::Ok) << c.md;
        EXPECT_EQ(r.text, c.text) << c.md;
    }
}

TEST(PdfImport, ReadsPagesInOrderAndJoinsWordsHyphenatedAtLineEnds) {
    TempDir dir;
    const std::string pdf = dir.File("report.pdf");
    // Only a hyphen at a line end is taken out: "exam-" and "ple" become "example", while the one
    // inside "well-known" stays.
    WritePdf(pdf, {{"The first page tells of an exam-", "ple with a well-known end."},
                   {"Second page, last line."}});
    const ImportResult r = Import(pdf);
    ASSERT_EQ(r.status, ImportStatus::Ok);
    EXPECT_EQ(r.text,
              "The first page tells of an example with a well-known end.\n\n"
              "Second page, last line.\n");
}

// Whether a shared library whose file name holds `name` is mapped into this process.
bool Loaded(const std::string& name) {
    // Linux lists the path of each mapped file in /proc/self/maps, so a substring is enough and
    // the library's version suffix need not be known.
    return ReadTextFile("/proc/self/maps").find(name) != std::string::npos;
}

// In a fresh copy of this program, where no other test has read a PDF yet.
TEST(PdfImportDeathTest, PopplerIsLoadedWithTheFirstPdfOnly) {
    // The "threadsafe" style starts the program afresh and runs only this test in the child. A
    // plain fork would inherit the libraries that earlier tests had already loaded.
    GTEST_FLAG_SET(death_test_style, "threadsafe");
    // The order of the steps is the test: import HTML, look for the library, import a PDF, look
    // again. Failed expectations in the child would not reach the parent, so the four answers
    // travel as an exit code and a line on stderr, which shows which of them was wrong.
    EXPECT_EXIT(
        {
            TempDir dir;
            const std::string page = dir.File("page.html");
            WriteTextFile(page, "<p>Another kind of document needs no PDF reader.</p>");
            const bool plain = Import(page).status == ImportStatus::Ok;
            const bool early = Loaded("libpoppler");
            const std::string pdf = dir.File("one.pdf");
            WritePdf(pdf, {{"Now a PDF."}});
            const ImportResult r = Import(pdf);
            const bool read = r.status == ImportStatus::Ok && r.text == "Now a PDF.\n";
            const bool late = Loaded("libpoppler");
            std::fprintf(stderr, "plain %d, poppler before %d, pdf read %d, poppler after %d\n",
                         plain, early, read, late);
            std::exit(plain && !early && read && late ? 0 : 1);
        },
        ::testing::ExitedWithCode(0), "plain 1, poppler before 0, pdf read 1, poppler after 1");
}

// Lines of a column from the baseline `y` down, 14 points apart; an empty line leaves its gap.
std::vector<PdfLine> Column(double x, double y, const std::vector<std::string>& lines) {
    std::vector<PdfLine> out;
    for (const std::string& text : lines) {
        // Size is left out of the braces, so these lines take PdfLine's default of 11 points.
        if (!text.empty()) out.push_back({x, y, text});
        // The step is taken for empty strings too. With y = 130 and the lines "a", "b", "", "c"
        // the baselines are 130, 144 and 172: the gap of 28 instead of 14 is what sets two
        // paragraphs apart.
        y += 14;
    }
    return out;
}

// Joins the parts in the order given. That is the order of the lines in the page's list, which
// tests deliberately make different from the reading order.
std::vector<PdfLine> Page(std::vector<std::vector<PdfLine>> parts) {
    std::vector<PdfLine> out;
    for (auto& part : parts) out.insert(out.end(), part.begin(), part.end());
    return out;
}

TEST(PdfImport, ReadsColumnsInOrderAsParagraphsWithoutRunningHeadersAndPageNumbers) {
    TempDir dir;
    const std::string pdf = dir.File("columns.pdf");
    // The number changes from page to page, so the three headers are not equal strings; they have
    // to be recognised as the same running line all the same.
    auto header = [](int n) {
        return PdfLine{72, 40, "Journal of Examples, page " + std::to_string(n), 9};
    };
    // The three pages get "1", "- 2 -" and "Page 3 of 3", so the page numbers have to be told by
    // their form and place, not by being alike.
    auto footer = [](const std::string& number) { return PdfLine{290, 810, number, 9}; };
    // The right column is drawn first, as some writers do: the order on the page is what counts.
    WritePlacedPdf(
        pdf, {Page({Column(310, 130,
                           {"on in the right one, which", "ends the page.", "",
                            "Its last paragraph is here."}),
                    {header(1), PdfLine{150, 90, "A Study in Two Columns", 16}},
                    Column(50, 130,
                           {"The left column begins the", "story, and its lines make one",
                            "paragraph that is read as one.", "", "A second paragraph follows",
                            "in the left column and goes"}),
                    {footer("1")}}),
              Page({{header(2)},
                    Column(50, 100, {"Page two has a para-", "graph with a hyphen."}),
                    Column(310, 100, {"And a right column that"}),
                    {footer("- 2 -")}}),
              Page({{footer("Page 3 of 3")},
                    Column(72, 100, {"runs on to the last page."}),
                    {header(3)}})});
    const ImportResult r = Import(pdf);
    ASSERT_EQ(r.status, ImportStatus::Ok);
    // Three joins are checked: "goes" at the foot of the left column runs on at the top of the
    // right one, "para-" and "graph" lose the hyphen, and "that" at the end of page two runs on
    // into page three. The title stands near the top as well, but on one page only, so it stays.
    EXPECT_EQ(r.text,
              "A Study in Two Columns\n\n"
              "The left column begins the story, and its lines make one paragraph that is read "
              "as one.\n\n"
              "A second paragraph follows in the left column and goes on in the right one, which "
              "ends the page.\n\n"
              "Its last paragraph is here.\n\n"
              "Page two has a paragraph with a hyphen.\n\n"
              "And a right column that runs on to the last page.\n");
}

TEST(PdfImport, ColumnsAboveAndBelowSomethingAcrossThemAreReadPartByPart) {
    TempDir dir;
    const std::string pdf = dir.File("sections.pdf");
    // The caption at y = 200 divides the page into two bands with different columns: x = 50, 230
    // and 400 above, 50 and 310 below. Columns taken over the full height would put "Left column
    // down" right after "First column up". The upper ones are also listed from right to left, so
    // the given order cannot produce the expected text.
    WritePlacedPdf(
        pdf,
        {Page({Column(400, 100, {"Third column up."}),
               Column(230, 100, {"Second column up."}),
               Column(50, 100, {"First column up."}),
               {PdfLine{
                   50, 200,
                   "A caption that runs across the whole width of the page, from left to right."}},
               Column(310, 260, {"Right column down."}),
               Column(50, 260, {"Left column down,", "two lines."})})});
    const ImportResult r = Import(pdf);
    ASSERT_EQ(r.status, ImportStatus::Ok);
    EXPECT_EQ(r.text,
              "First column up.\n\nSecond column up.\n\nThird column up.\n\n"
              "A caption that runs across the whole width of the page, from left to right.\n\n"
              "Left column down, two lines.\n\nRight column down.\n");
}

TEST(PdfImport, KeepsWhatIsNotRepeatedAndListItemsOnTheirLines) {
    TempDir dir;
    const std::string pdf = dir.File("list.pdf");
    // Each line looks like something that is dropped or joined elsewhere. The header-like line is
    // on one page only and stays; "42" is a bare number but stands at y = 300, in the body, and
    // stays; "7" at y = 810 goes. The list marks keep "bread and" from being joined with the next
    // line.
    WritePlacedPdf(pdf, {Page({{PdfLine{72, 40, "Said Once At The Top", 9}},
                               Column(72, 100,
                                      {"Shopping, in order:", "\u2022 bread and", "\u2022 milk",
                                       "1. first", "2) second"}),
                               {PdfLine{72, 300, "42"}},
                               {PdfLine{290, 810, "7", 9}}})});
    const ImportResult r = Import(pdf);
    ASSERT_EQ(r.status, ImportStatus::Ok);
    EXPECT_EQ(r.text,
              "Said Once At The Top\n\n"
              "Shopping, in order:\n\u2022 bread and\n\u2022 milk\n1. first\n2) second\n\n"
              "42\n");
}

TEST(PdfImport, ABarePageNumberAtTheFootGoesAndOtherFootLinesStay) {
    struct Case {
        const char* foot;
        bool kept;
    };
    // Roman numerals count as page numbers in small and capital letters, and so do brackets,
    // dashes and "of" or "/" with a total. Any other word beside the number, or a decimal such as
    // "7.5", makes the line text.
    const Case cases[] = {
        {"7", false},
        {"- 7 -", false},
        {"[12]", false},
        {"Page 7", false},
        {"page 7 of 12", false},
        {"7/12", false},
        {"vii", false},
        {"XIV", false},
        {"Chapter 7", true},
        {"1984 was a year", true},
        {"7.5", true},
        {"Notes", true},
    };
    TempDir dir;
    for (const Case& c : cases) {
        const std::string pdf = dir.File("foot.pdf");
        // With a single page nothing can be repeated, so the form of the foot line alone decides
        // whether it goes.
        WritePlacedPdf(pdf, {{PdfLine{72, 300, "Body text."}, PdfLine{290, 810, c.foot, 9}}});
        const ImportResult r = Import(pdf);
        ASSERT_EQ(r.status, ImportStatus::Ok) << c.foot;
        // A foot line that stays becomes a paragraph of its own and is not joined to the body
        // above it.
        EXPECT_EQ(r.text, c.kept ? "Body text.\n\n" + std::string(c.foot) + "\n" : "Body text.\n")
            << c.foot;
    }
}

TEST(PdfImport, ProgressCountsPagesAndFalseCancels) {
    TempDir dir;
    const std::string pdf = dir.File("three.pdf");
    WritePdf(pdf, {{"one"}, {"two"}, {"three"}});
    std::vector<std::pair<int, int>> seen;
    ImportOptions options;
    options.progress = [&](int done, int total) {
        seen.emplace_back(done, total);
        return true;
    };
    EXPECT_EQ(ImportDocument(pdf, DocumentKind::Pdf, options).status, ImportStatus::Ok);
    // One call comes with 0 pages done and one more after each page, so three pages give four
    // calls.
    const std::vector<std::pair<int, int>> expected = {{0, 3}, {1, 3}, {2, 3}, {3, 3}};
    EXPECT_EQ(seen, expected);

    // Returns true for 0 pages done and false for 1, so the import is stopped once the first page
    // has been read.
    options.progress = [](int done, int) { return done < 1; };
    const ImportResult cancelled = ImportDocument(pdf, DocumentKind::Pdf, options);
    EXPECT_EQ(cancelled.status, ImportStatus::Cancelled);
    // The text of the page already read is not handed out with a cancelled result.
    EXPECT_TRUE(cancelled.text.empty());
}

TEST(PdfImport, EncryptedAndDamagedFilesAreRefused) {
    TempDir dir;
    const std::string plain = dir.File("plain.pdf");
    WritePdf(plain, {{"secret words"}});
    const std::string locked = dir.File("locked.pdf");
    // The user password is not empty, so the file cannot be opened without it. The "--" ends the
    // encryption options, and the single quotes keep the shell from splitting the paths.
    const std::string command =
        "qpdf --encrypt user-pw owner-pw 256 -- '" + plain + "' '" + locked + "'";
    // This has to stop the test: if qpdf fails there may be no locked file, and the status checked
    // next would say nothing about encryption.
    ASSERT_EQ(std::system(command.c_str()), 0) << "qpdf is installed by tools/install-deps";
    EXPECT_EQ(Import(locked).status, ImportStatus::Encrypted);

    // The first 40 bytes of a valid file keep its PDF header but lose the cross-reference data at
    // its end.
    const std::string bytes = ReadTextFile(plain);
    struct Case {
        const char* name;
        std::string content;
    } cases[] = {
        {"garbage.pdf", "%PDF-1.4\nthis is not a document\n"},
        {"empty.pdf", ""},
        {"cut.pdf", bytes.substr(0, 40)},
    };
    for (const auto& c : cases) {
        const std::string path = dir.File(c.name);
        WriteTextFile(path, c.content);
        const ImportResult r = ImportDocument(path, DocumentKind::Pdf);
        EXPECT_EQ(r.status, ImportStatus::Damaged) << c.name;
        EXPECT_TRUE(r.text.empty()) << c.name;
    }
}

TEST(EpubImport, FollowsTheSpineThroughTheContainerAndPackage) {
    TempDir dir;
    const std::string book = dir.File("book.epub");
    WriteEpub(book, {"<h1>Chapter One</h1><p>It was a dark &amp; stormy night.</p>",
                     "<h2>Chapter Two</h2><p>The end<script>alert(1)</script>.</p>"});
    const ImportResult r = Import(book);
    ASSERT_EQ(r.status, ImportStatus::Ok);
    // The script inside the last paragraph goes without leaving a space, so the full stop stays
    // attached to "end".
    EXPECT_EQ(r.text,
              "Chapter One\n\nIt was a dark & stormy night.\n\n"
              "Chapter Two\n\nThe end.\n");
}

TEST(EpubImport, EncryptedChaptersAndPasswordsAreRefusedButObfuscatedFontsAreNot) {
    TempDir dir;
    // Builds the container's encryption.xml with one entry: the algorithm used and the member it
    // was applied to.
    auto encryption = [](const std::string& algorithm, const std::string& uri) {
        return std::make_pair(
            std::string("META-INF/encryption.xml"),
            "<encryption xmlns=\"urn:oasis:names:tc:opendocument:xmlns:container\" "
            "xmlns:enc=\"http://www.w3.org/2001/04/xmlenc#\"><enc:EncryptedData>"
            "<enc:EncryptionMethod Algorithm=\"" +
                algorithm + "\"/><enc:CipherData><enc:CipherReference URI=\"" + uri +
                "\"/></enc:CipherData></enc:EncryptedData></encryption>");
    };
    // The URI is written as in real books, percent-encoded and counted from the root of the
    // archive, with %20 for the space in the chapter's name.
    const std::string drm = dir.File("drm.epub");
    WriteEpub(drm, {"<p>one</p>"},
              {encryption("http://www.w3.org/2001/04/xmlenc#aes128-cbc",
                          "OEBPS/text/chapter%201.xhtml")});
    EXPECT_EQ(Import(drm).status, ImportStatus::Encrypted);

    const std::string fonts = dir.File("fonts.epub");
    // Here encryption.xml is present too, but it names the font embedding algorithm and a font
    // file. The file's mere presence must not refuse a book whose chapters can be read.
    WriteEpub(fonts, {"<p>one</p>"},
              {encryption("http://www.idpf.org/2008/embedding", "OEBPS/font.otf")});
    const ImportResult r = Import(fonts);
    EXPECT_EQ(r.status, ImportStatus::Ok);
    EXPECT_EQ(r.text, "one\n");

    // The third way to be locked: no encryption.xml at all, but the ZIP member itself needs a
    // password, so already the first file to be read cannot be.
    const std::string password = dir.File("password.epub");
    WriteZip(password,
             {{"META-INF/container.xml",
               "<container><rootfiles><rootfile full-path=\"a.opf\"/>"
               "</rootfiles></container>"}},
             "secret");
    EXPECT_EQ(ImportDocument(password, DocumentKind::Epub).status, ImportStatus::Encrypted);
}

TEST(EpubImport, DamagedBooksAreRefused) {
    TempDir dir;
    const std::string good = dir.File("good.epub");
    WriteEpub(good, {"<p>one</p>"});
    const std::string bytes = ReadTextFile(good);
    struct Case {
        const char* name;
        // Each case writes its own file, from plain text to a nearly complete book, so the cases
        // fail at successive stages: archive, container, package, chapter.
        std::function<void(const std::string&)> make;
    } cases[] = {
        {"not-a-zip", [](const std::string& p) { WriteTextFile(p, "just text"); }},
        {"cut-short",
         [&](const std::string& p) { WriteTextFile(p, bytes.substr(0, bytes.size() / 2)); }},
        {"no-container",
         [](const std::string& p) {
             // A readable ZIP with the right mimetype, but without the META-INF/container.xml that
             // leads to the package.
             WriteZip(p, {{"mimetype", "application/epub+zip"}});
         }},
        {"bad-package-xml",
         [](const std::string& p) {
             // The container leads to a.opf as it should, but there the spine and package elements
             // are not closed, so the XML is not well formed.
             WriteZip(p, {{"META-INF/container.xml",
                           "<container><rootfiles><rootfile full-path=\"a.opf\"/></rootfiles>"
                           "</container>"},
                          {"a.opf", "<package><spine><itemref idref=\"x\"/>"}});
         }},
        {"spine-names-missing-file",
         [](const std::string& p) {
             // All the XML is well formed and "x" is found in the manifest; only gone.xhtml is not
             // in the archive. Such a book is refused, not read with a chapter left out.
             WriteZip(p, {{"META-INF/container.xml",
                           "<container><rootfiles><rootfile full-path=\"a.opf\"/></rootfiles>"
                           "</container>"},
                          {"a.opf",
                           "<package><manifest><item id=\"x\" href=\"gone.xhtml\"/>"
                           "</manifest><spine><itemref idref=\"x\"/></spine></package>"}});
         }},
    };
    for (const auto& c : cases) {
        const std::string path = dir.File(std::string(c.name) + ".epub");
        c.make(path);
        EXPECT_EQ(ImportDocument(path, DocumentKind::Epub).status, ImportStatus::Damaged) << c.name;
    }
}

TEST(OdtImport, ReadsParagraphsHeadingsListsAndTablesAsLines) {
    TempDir dir;
    const std::string odt = dir.File("letter.odt");
    WriteOdt(
        odt,
        "<text:sequence-decls><text:sequence-decl text:name=\"Table\"/></text:sequence-decls>"
        "<text:h text:outline-level=\"1\">Dear  reader</text:h>"
        "<text:p>Two<text:s text:c=\"2\"/>spaces, a<text:tab/>tab and<text:line-break/>a "
        "break.<text:note><text:note-citation>1</text:note-citation><text:note-body>"
        "<text:p>footnote</text:p></text:note-body></text:note></text:p>"
        "<text:list><text:list-item><text:p>first</text:p></text:list-item>"
        "<text:list-item><text:p>second</text:p></text:list-item></text:list>"
        "<table:table><table:table-row><table:table-cell><text:p>a1</text:p></table:table-cell>"
        "<table:table-cell><text:p>b1</text:p><text:p>more</text:p></table:table-cell>"
        "</table:table-row><table:table-row><table:table-cell><text:p>a2</text:p>"
        "</table:table-cell><table:table-cell/></table:table-row></table:table>"
        "<text:p>Yours.</text:p>");
    const ImportResult r = Import(odt);
    ASSERT_EQ(r.status, ImportStatus::Ok);
    // Typed spaces collapse ("Dear  reader" gets one), while the two from text:s stay. The
    // footnote and its number are left out. The two paragraphs of a cell are joined by a space,
    // "b1 more", so that a table row remains one line, and the empty last cell adds no tab.
    EXPECT_EQ(r.text,
              "Dear reader\n\nTwo  spaces, a\ttab and\na break.\n\n"
              "first\nsecond\n\n"
              "a1\tb1 more\na2\n\n"
              "Yours.\n");
}

TEST(OdtImport, PasswordProtectedDocumentIsRefused) {
    TempDir dir;
    const std::string odt = dir.File("locked.odt");
    // The paragraph is given as ordinary XML; the encryption-data entry in the manifest is what
    // must lead to the refusal.
    WriteOdt(odt, "<text:p>hidden</text:p>",
             "<manifest:encryption-data manifest:checksum-type=\"SHA1/1K\" "
             "manifest:checksum=\"AAAA\"/>");
    EXPECT_EQ(Import(odt).status, ImportStatus::Encrypted);
}

TEST(DocxImport, ReadsParagraphsRunsTabsAndTablesAndSkipsDeletions) {
    TempDir dir;
    const std::string docx = dir.File("memo.docx");
    WriteDocx(docx,
              "<w:p><w:pPr><w:pStyle w:val=\"Heading1\"/></w:pPr><w:r><w:t>Memo</w:t></w:r></w:p>"
              "<w:p><w:r><w:t xml:space=\"preserve\">Split </w:t></w:r><w:r><w:t>run</w:t>"
              "<w:tab/><w:t>after tab</w:t><w:br/><w:t>next line</w:t></w:r>"
              "<w:del><w:r><w:delText>deleted</w:delText></w:r></w:del>"
              "<w:r><w:instrText>PAGE</w:instrText></w:r></w:p>"
              "<w:p><w:pPr><w:numPr><w:numId w:val=\"1\"/></w:numPr></w:pPr><w:r><w:t>item one"
              "</w:t></w:r></w:p>"
              "<w:p><w:pPr><w:numPr><w:numId w:val=\"1\"/></w:numPr></w:pPr><w:r><w:t>item two"
              "</w:t></w:r></w:p>"
              "<w:tbl><w:tr><w:tc><w:p><w:r><w:t>a1</w:t></w:r></w:p></w:tc><w:tc><w:p><w:r>"
              "<w:t>b1</w:t></w:r></w:p></w:tc></w:tr></w:tbl>"
              "<w:p><mc:AlternateContent><mc:Choice><w:r><w:t>chosen</w:t></w:r></mc:Choice>"
              "<mc:Fallback><w:r><w:t>fallback</w:t></w:r></mc:Fallback></mc:AlternateContent>"
              "</w:p>");
    const ImportResult r = Import(docx);
    ASSERT_EQ(r.status, ImportStatus::Ok);
    // Runs join with no space added: the one in "Split run" comes from the first run's own text.
    // Deleted text and field instructions are left out, and of the two alternatives only the
    // Choice is read, or the last paragraph would say its content twice. Numbered paragraphs
    // follow each other line by line.
    EXPECT_EQ(r.text,
              "Memo\n\nSplit run\tafter tab\nnext line\n\nitem one\nitem two\n"
              "a1\tb1\n\nchosen\n");
}

TEST(DocxImport, EncryptedAndDamagedDocumentsAreRefused) {
    TempDir dir;
    // Office keeps a password-protected document in an OLE compound file.
    const std::string locked = dir.File("locked.docx");
    // Signature and padding make 8 + 504 = 512 bytes, the size of a compound file's header.
    // Nothing but zeros follows the signature, so that alone has to tell the document is locked.
    WriteTextFile(locked,
                  std::string("\xD0\xCF\x11\xE0\xA1\xB1\x1A\xE1", 8) + std::string(504, '\0'));
    EXPECT_EQ(Import(locked).status, ImportStatus::Encrypted);

    const std::string noBody = dir.File("nobody.docx");
    // A sound ZIP that lacks word/document.xml, where the text would be.
    WriteZip(noBody, {{"[Content_Types].xml", "<Types/>"}});
    EXPECT_EQ(ImportDocument(noBody, DocumentKind::Docx).status, ImportStatus::Damaged);

    const std::string badXml = dir.File("badxml.docx");
    // The right member is there, but its three elements are left open.
    WriteZip(badXml, {{"word/document.xml", "<w:document><w:body><w:p>"}});
    EXPECT_EQ(ImportDocument(badXml, DocumentKind::Docx).status, ImportStatus::Damaged);
}

TEST(ZipArchive, StopsReadingAMemberPastItsLimit) {
    TempDir dir;
    const std::string path = dir.File("bomb.zip");
    WriteZip(path, {{"big", std::string(100000, 'a')}});
    std::unique_ptr<ZipArchive> zip;
    // Open hands the archive over through the pointer, which the lines below dereference, so a
    // failure has to end the test here.
    ASSERT_EQ(ZipArchive::Open(path, zip), ImportStatus::Ok);
    std::string bytes;
    // The member unpacks to 100000 bytes against a limit of 1000. The caller gets the status and
    // an empty string, not the first 1000 bytes.
    EXPECT_EQ(zip->Read("big", bytes, 1000), ImportStatus::TooLarge);
    EXPECT_TRUE(bytes.empty());
    // The same open archive can be read again after a refusal, and the limit used when none is
    // given is large enough for this member.
    EXPECT_EQ(zip->Read("big", bytes), ImportStatus::Ok);
    EXPECT_EQ(bytes.size(), 100000u);
}

TEST(ZipArchive, ResolvesReferencesRelativeToTheirFolder) {
    struct Case {
        const char* base;
        const char* ref;
        const char* expect;
    } cases[] = {
        {"OEBPS/", "text/ch%201.xhtml#start", "OEBPS/text/ch 1.xhtml"},
        {"OEBPS/text/", "../images/../ch2.xhtml", "OEBPS/ch2.xhtml"},
        {"", "./a.xhtml", "a.xhtml"},
        {"OEBPS/", "/root.xhtml", "root.xhtml"},
        {"", "../../escape.xhtml", "escape.xhtml"},
        {"", "bad%zzescape", "bad%zzescape"},
    };
    // For "OEBPS/text/" and "../images/../ch2.xhtml" the first ".." takes off "text", the second
    // cancels "images", and "OEBPS/ch2.xhtml" is left. A ".." with no folder left to take off is
    // ignored, a leading slash drops the base, the part from "#" is cut, and "%zz" stays as
    // written because it is not a hex escape.
    for (const auto& c : cases) EXPECT_EQ(ResolveMemberName(c.base, c.ref), c.expect) << c.ref;
}

TEST(DocumentKind, ContentDecidesBeforeTheExtension) {
    TempDir dir;
    const std::string pdf = dir.File("a.pdf");
    WritePdf(pdf, {{"x"}});
    const std::string epub = dir.File("b.epub");
    WriteEpub(epub, {"<p>x</p>"});
    const std::string odt = dir.File("c.odt");
    WriteOdt(odt, "<text:p>x</text:p>");
    const std::string docx = dir.File("d.docx");
    WriteDocx(docx, "<w:p/>");
    // The names mostly contradict the content or say nothing. Where the content settles nothing,
    // as with the broken ZIP or the PDF header in mid-sentence, the extension decides, and a name
    // without a known one gives Text.
    struct Case {
        std::string name;
        std::string copyOf;  // empty: `content` is written
        std::string content;
        DocumentKind expect;
    } cases[] = {
        {"renamed-pdf.txt", pdf, "", DocumentKind::Pdf},
        {"REPORT.PDF", pdf, "", DocumentKind::Pdf},
        {"book-without-extension", epub, "", DocumentKind::Epub},
        {"letter.zip", odt, "", DocumentKind::Odt},
        {"memo.bin", docx, "", DocumentKind::Docx},
        {"page", "", "\xEF\xBB\xBF  <!DOCTYPE html><p>x", DocumentKind::Html},
        {"page.txt", "", "<?xml version=\"1.0\"?>\n<html xmlns=\"x\">", DocumentKind::Html},
        {"notes.txt", "", "text that mentions <html> later", DocumentKind::Text},
        {"NOTES.TXT", "", "plain", DocumentKind::Text},
        {"readme.MD", "", "# Title", DocumentKind::Markdown},
        {"page.Htm", "", "no tags at all", DocumentKind::Html},
        {"data.csv", "", "a,b", DocumentKind::Text},
        {"broken.epub", "", "PK\x03\x04 broken", DocumentKind::Epub},
        // A header in a text's prose does not make it a PDF; one after blank lines or a
        // binary wrapper does.
        {"notes.txt", "", "The loader starts with %PDF-1.7 magic.\n", DocumentKind::Text},
        {"notes2.txt", "", "Headers seen:\n%PDF-1.4\n%PDF-2.0\n", DocumentKind::Text},
        {"notes.md", "", "# PDF\n%PDF-1.7 starts a PDF.\n", DocumentKind::Markdown},
        {"mention.pdf", "", "Not really one: %PDF-1.7\n", DocumentKind::Pdf},
        {"no-version", "", "%PDF-x\n", DocumentKind::Text},
        {"blank-first", "", "\xEF\xBB\xBF\r\n  \n" + ReadTextFile(pdf), DocumentKind::Pdf},
        {"wrapped", "", std::string("\0\x05\x0dMacBinary\0\0\0", 15) + ReadTextFile(pdf),
         DocumentKind::Pdf},
    };
    for (const auto& c : cases) {
        const std::string path = dir.File(c.name);
        // Each file is written and checked within one turn of the loop, so two cases can share the
        // name "notes.txt". The "wrapped" content is built with its length of 15, since its zero
        // bytes would otherwise end the string at the first character.
        WriteTextFile(path, c.copyOf.empty() ? c.content : ReadTextFile(c.copyOf));
        EXPECT_EQ(DetectDocumentKind(path), c.expect) << c.name;
    }
    // A file that cannot be opened has no content to go by: its extension is used, and without one
    // it counts as text.
    EXPECT_EQ(DetectDocumentKind(dir.File("missing.pdf")), DocumentKind::Pdf);
    EXPECT_EQ(DetectDocumentKind(dir.File("missing")), DocumentKind::Text);
}

TEST(DocumentKind, OpenFiltersListEveryKindInAnyCase) {
    const std::string w = OpenDocumentWildcard();
    EXPECT_EQ(w.rfind("All supported documents|", 0), 0u) << w;
    // Each letter is a set of both cases, so "*.[pP][dD][fF]" finds "a.pdf" and "A.PDF" even where
    // patterns are matched by exact case.
    for (const char* part :
         {"*.[pP][dD][fF]", "*.[eE][pP][uU][bB]", "*.[hH][tT][mM]", "*.[oO][dD][tT]",
          "*.[dD][oO][cC][xX]", "*.[mM][dD]", "|Text File|*.[tT][xX][tT]|", "|All files|*"})
        EXPECT_NE(w.find(part), std::string::npos) << part;
    // Label and pattern alternate.
    size_t bars = 0;
    for (char c : w) bars += c == '|';
    // With n pairs of label and pattern there are 2n fields and 2n - 1 bars between them, an odd
    // number: two pairs, "a|*.a|b|*.b", have 3. An even count means that a label or a pattern is
    // missing.
    EXPECT_EQ(bars % 2, 1u);
    EXPECT_EQ(w.substr(w.size() - 12), "|All files|*");
}

TEST(DocumentKind, SuggestedNameReplacesTheLastExtension) {
    struct Case {
        const char* path;
        const char* expect;
    } cases[] = {
        {"/home/ann/Report.pdf", "Report.txt"},
        {"/home/ann/my.book.epub", "my.book.txt"},
        {"README", "README.txt"},
        {"/x/.hidden", ".hidden.txt"},
    };
    // The folder is dropped and only the last extension replaced. The dot that starts ".hidden"
    // does not begin an extension, so the whole name is kept and ".txt" added.
    for (const auto& c : cases) EXPECT_EQ(SuggestedTextName(c.path), c.expect) << c.path;
}

TEST(DocumentKind, FailureMessagesNameTheFile) {
    for (ImportStatus s : {ImportStatus::Unreadable, ImportStatus::Damaged, ImportStatus::Encrypted,
                           ImportStatus::TooLarge}) {
        const std::string m = ImportFailureMessage(s, "Report.pdf");
        EXPECT_NE(m.find("\"Report.pdf\""), std::string::npos) << m;
    }
    // This message has to give the reason as well, so that it differs from the one for a damaged
    // file.
    EXPECT_NE(ImportFailureMessage(ImportStatus::Encrypted, "a").find("password"),
              std::string::npos);
    // Cancelling is not a failure to report, so there is no message for it.
    EXPECT_TRUE(ImportFailureMessage(ImportStatus::Cancelled, "a").empty());
}

TEST(HtmlImport, NumericReferencesPastUnicodeGiveAReplacementCharacterNotAStrayByte) {
    // Gumbo wrote a lone 0xCC for the first: the editor, which takes only UTF-8, then showed no
    // text at all.
    struct Case {
        // The numbers fail in different ways: the first is far past U+10FFFF, the second has too
        // many digits even for 64 bits, 110000 is the first value past the end, and D800 is a
        // surrogate, within range but not a character. Each gives U+FFFD, the bytes EF BF BD. The
        // last page also checks that a valid reference after a bad one is still decoded.
        const char* page;
        // The expected texts are split after \xBD because "b" is a hex digit and would be read as
        // part of the escape.
        const char* text;
    } cases[] = {
        {"<p>a&#xDCCCCCCC;b</p>",
         "a\xEF\xBF\xBD"
         "b\n"},
        {"<p>a&#xDCCCCCCCCCCCCCCCCCCCCCC;b</p>",
         "a\xEF\xBF\xBD"
         "b\n"},
        {"<p>a&#x110000;b</p>",
         "a\xEF\xBF\xBD"
         "b\n"},
        {"<p>a&#xD800;b &#233;</p>",
         "a\xEF\xBF\xBD"
         "b \xC3\xA9\n"},
    };
    for (const Case& c : cases) {
        const ImportResult r = ImportDocumentBytes(c.page, DocumentKind::Html);
        ASSERT_EQ(r.status, ImportStatus::Ok) << c.page;
        EXPECT_EQ(r.text, c.text) << c.page;
    }
}

// The program tells a ZIP container's kind from its directory and mimetype without the ZIP
// library: a packed or encrypted mimetype, an archive comment and a cut-off file as libzip
// would take them.
TEST(DocumentKind, ZipContainersAreToldByTheirDirectory) {
    TempDir dir;
    struct Member {
        std::string name, bytes;
        bool deflate;
        bool encrypt;
    };
    // Writes an archive with libzip directly, since packing and encryption are chosen for each
    // member here and an archive comment can be added. The path is returned even if writing fails;
    // the failed expectation then marks the test.
    auto make = [&](const std::string& name, const std::vector<Member>& members,
                    const std::string& comment) {
        const std::string path = dir.File(name);
        int error = 0;
        zip_t* z = zip_open(path.c_str(), ZIP_CREATE | ZIP_TRUNCATE, &error);
        EXPECT_NE(z, nullptr);
        if (!z) return path;
        for (const Member& m : members) {
            // The last argument, 0, leaves the bytes in the caller's hands: libzip does not free
            // them and reads them only in zip_close, so `members` has to live until then.
            zip_source_t* src = zip_source_buffer(z, m.bytes.data(), m.bytes.size(), 0);
            const zip_int64_t index = zip_file_add(z, m.name.c_str(), src, ZIP_FL_ENC_UTF_8);
            EXPECT_GE(index, 0);
            zip_set_file_compression(z, zip_uint64_t(index),
                                     m.deflate ? ZIP_CM_DEFLATE : ZIP_CM_STORE, 9);
            if (m.encrypt) {
                EXPECT_EQ(zip_file_set_encryption(z, zip_uint64_t(index), ZIP_EM_AES_256, "pw"), 0);
            }
        }
        // A ZIP stores the comment's length in 16 bits, hence the cast; the longest one used here
        // has 3002 bytes.
        if (!comment.empty())
            zip_set_archive_comment(z, comment.data(), static_cast<zip_uint16_t>(comment.size()));
        // The archive is written to disk here and not by the calls before, so the file can be read
        // only after this has succeeded.
        EXPECT_EQ(zip_close(z), 0);
        return path;
    };
    const std::string epubType = "application/epub+zip";
    // The newline at the end is deliberate: the type has to be recognised with it.
    const std::string odtType = "application/vnd.oasis.opendocument.text\n";
    const std::string docx =
        make("whole.docx", {{"word/document.xml", "<w:document/>", true, false}}, "");
    // A ZIP's directory stands at its end, so the first half has none, and the name "cut.bin"
    // gives no hint either: the file counts as text.
    const std::string docxBytes = ReadTextFile(docx);
    WriteTextFile(dir.File("cut.bin"), docxBytes.substr(0, docxBytes.size() / 2));
    // The long comment puts 3002 bytes after the directory's end record, so that has to be
    // searched for backwards, and the "PK" closing the comment must not be taken for a record. A
    // lone content.xml does not make an ODT, as ODT is told by its mimetype here, and an archive
    // with no telling member falls back to its extension.
    struct Case {
        std::string path;
        DocumentKind expect;
    } cases[] = {
        {make("packed.bin", {{"mimetype", epubType, true, false}}, ""), DocumentKind::Epub},
        {make("packed-odt.zip", {{"mimetype", odtType, true, false}}, ""), DocumentKind::Odt},
        // An encrypted mimetype cannot be read: the names decide, then the file's name.
        {make("locked.docx", {{"mimetype", epubType, false, true}}, ""), DocumentKind::Docx},
        {make(
             "locked.bin",
             {{"mimetype", epubType, false, true}, {"META-INF/container.xml", "<c/>", true, false}},
             ""),
         DocumentKind::Epub},
        {make("commented.bin", {{"word/document.xml", "<w:document/>", true, false}},
              std::string(3000, 'c') + "PK"),
         DocumentKind::Docx},
        {make("other.epub", {{"notes.txt", "plain", true, false}}, ""), DocumentKind::Epub},
        {make("other.bin", {{"content.xml", "<x/>", true, false}}, ""), DocumentKind::Text},
        {dir.File("cut.bin"), DocumentKind::Text},
    };
    for (const auto& c : cases) EXPECT_EQ(DetectDocumentKind(c.path), c.expect) << c.path;
}
