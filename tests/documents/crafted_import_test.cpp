// Pages made to hurt the HTML reader: deep nesting, unclosed elements, parse errors by the
// hundred thousand. Each is read in a forked child whose memory may grow by 150 MB at most (the
// text is a few bytes), as the program's import child would; it must come back with the text.
#include <gtest/gtest.h>

#include <csignal>
#include <cstring>
#include <string>

#include "documents/document_import.h"
#include "tests/documents/capped_child.h"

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
