// Documents read by the child program: the same text as read here, and a child that crashes,
// overruns its limits or is cancelled ends the import with a status while the caller goes on.
#include <gtest/gtest.h>

#include <fcntl.h>
#include <sys/resource.h>
#include <sys/syscall.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <cstdint>
#include <csignal>
#include <fstream>
#include <sstream>
#include <string>
#include <vector>

#include "documents/child_import.h"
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

// The children of the calling thread (the import child is spawned from it).
std::vector<pid_t> MyChildren() {
    std::ifstream in("/proc/self/task/" + std::to_string(::syscall(SYS_gettid)) + "/children");
    std::vector<pid_t> out;
    for (pid_t pid; in >> pid;) out.push_back(pid);
    return out;
}

bool Alive(pid_t pid) {
    return ::kill(pid, 0) == 0;
}

// Parsing 24 MB of paragraphs takes gumbo seconds of processor time.
std::string SlowPage(const TempDir& dir) {
    const std::string path = dir.File("slow.html");
    WriteTextFile(path, Repeat("<p>a</p>\n", 3000000));
    return path;
}

ChildImportLimits Limits(size_t memoryMb, int cpuSeconds) {
    ChildImportLimits limits = DefaultChildImportLimits();
    limits.memoryBytes = memoryMb << 20;
    limits.cpuSeconds = cpuSeconds;
    return limits;
}

}  // namespace

TEST(ChildImport, EveryKindGivesWhatTheReaderGivesHereAndFailuresKeepTheirStatus) {
    TempDir dir;
    WritePdf(dir.File("a.pdf"), {{"First page"}, {"Second page"}});
    WriteEpub(dir.File("b.epub"), {"<h1>One</h1><p>Chapter one.</p>", "<p>Two.</p>"});
    WriteOdt(dir.File("c.odt"), "<text:p>Open text.</text:p>");
    WriteDocx(dir.File("d.docx"), "<w:p><w:r><w:t>Word text.</w:t></w:r></w:p>");
    // Not UTF-8: the child decodes it as the editor decodes a text file.
    WriteTextFile(dir.File("e.html"), "<p>Caf\xE9 &amp; more</p>");
    WriteTextFile(dir.File("f.md"), "# Title\n\nSome *text*.\n");
    WriteTextFile(dir.File("broken.pdf"), "%PDF-1.4\nnot really\n");
    WriteZip(dir.File("locked.epub"),
             {{"META-INF/container.xml",
               "<container><rootfiles><rootfile full-path=\"a.opf\"/></rootfiles></container>"}},
             "secret");
    struct Case {
        const char* name;
        DocumentKind kind;
        ImportStatus status;
        const char* text;  // null: as read here
    } cases[] = {
        {"a.pdf", DocumentKind::Pdf, ImportStatus::Ok, nullptr},
        {"b.epub", DocumentKind::Epub, ImportStatus::Ok, nullptr},
        {"c.odt", DocumentKind::Odt, ImportStatus::Ok, nullptr},
        {"d.docx", DocumentKind::Docx, ImportStatus::Ok, nullptr},
        {"e.html", DocumentKind::Html, ImportStatus::Ok, "Caf\xC3\xA9 & more\n"},
        {"f.md", DocumentKind::Markdown, ImportStatus::Ok, nullptr},
        {"broken.pdf", DocumentKind::Pdf, ImportStatus::Damaged, ""},
        {"locked.epub", DocumentKind::Epub, ImportStatus::Encrypted, ""},
        {"missing.docx", DocumentKind::Docx, ImportStatus::Unreadable, ""},
    };
    for (const Case& c : cases) {
        const std::string path = dir.File(c.name);
        std::vector<std::pair<int, int>> steps;
        const ImportResult child = ImportDocumentInChild(path, c.kind, [&](int done, int total) {
            if (steps.empty() || steps.back() != std::make_pair(done, total))
                steps.emplace_back(done, total);
            return true;
        });
        EXPECT_EQ(child.status, c.status) << c.name;
        const std::string expected = c.text ? c.text : ImportDocument(path, c.kind).text;
        if (!c.text) {
            EXPECT_FALSE(expected.empty()) << c.name;
        }
        EXPECT_EQ(child.text, expected) << c.name;
        if (c.kind == DocumentKind::Pdf && c.status == ImportStatus::Ok) {
            // The child's steps reach the caller, in order, up to the last page. Steps that
            // arrive together reach it as the latest (the caller asks between reads), so a busy
            // machine may show the first page's step folded into the second's.
            EXPECT_EQ(steps.back(), std::make_pair(2, 2)) << c.name;
            for (size_t i = 0; i < steps.size(); ++i) {
                EXPECT_LE(steps[i].first, steps[i].second) << c.name;
                if (i > 0) EXPECT_GE(steps[i].first, steps[i - 1].first) << c.name;
            }
        }
    }
    EXPECT_TRUE(MyChildren().empty());
}

TEST(ChildImport, AChildThatCrashesGivesFailedAndTheCallerGoesOn) {
    TempDir dir;
    const std::string page = SlowPage(dir);
    pid_t child = 0;
    const ImportResult r = ImportDocumentInChild(page, DocumentKind::Html, [&](int, int) {
        if (child == 0 && !MyChildren().empty()) {
            child = MyChildren().front();
            ::kill(child, SIGSEGV);
        }
        return true;
    });
    ASSERT_NE(child, 0);
    EXPECT_EQ(r.status, ImportStatus::Failed);
    EXPECT_TRUE(r.text.empty());
    EXPECT_FALSE(Alive(child));  // reaped, not left as a zombie
    const std::string message = ImportFailureMessage(r.status, "slow.html");
    EXPECT_NE(message.find("\"slow.html\" cannot be opened: reading it failed."), std::string::npos)
        << message;
}

TEST(ChildImport, CancelKillsTheChildAtOnce) {
    TempDir dir;
    const std::string page = SlowPage(dir);
    pid_t child = 0;
    int callsAfterCancel = 0;
    const ImportResult r = ImportDocumentInChild(page, DocumentKind::Html, [&](int, int) {
        if (child == 0 && !MyChildren().empty()) child = MyChildren().front();
        if (child != 0) ++callsAfterCancel;
        return child == 0;
    });
    ASSERT_NE(child, 0);
    EXPECT_EQ(r.status, ImportStatus::Cancelled);
    EXPECT_EQ(callsAfterCancel, 1);  // no more waiting once the answer was no
    EXPECT_FALSE(Alive(child));
}

TEST(ChildImport, AChildPastItsProcessorTimeGivesTimedOut) {
    TempDir dir;
    const ImportResult r =
        ImportDocumentInChild(SlowPage(dir), DocumentKind::Html, {}, Limits(1024, 1));
    EXPECT_EQ(r.status, ImportStatus::TimedOut);
    EXPECT_NE(ImportFailureMessage(r.status, "slow.html").find("takes too long"),
              std::string::npos);
    EXPECT_TRUE(MyChildren().empty());
}

TEST(ChildImport, AChildPastItsMemoryGivesAFailureAndTheCallerKeepsItsOwn) {
    if (AddressCapUnavailable()) GTEST_SKIP() << "no address-space cap under the sanitizers";
    TempDir dir;
    // A table of 30 MB is parsed whole (the page is cut between blocks, never inside a table),
    // and gumbo's tree of it takes some 30 times that.
    const std::string page = dir.File("table.html");
    WriteTextFile(page, "<table>" + Repeat("<tr><td>a</td></tr>\n", 1500000) + "</table>");
    const ImportResult r = ImportDocumentInChild(page, DocumentKind::Html, {}, Limits(300, 60));
    EXPECT_TRUE(r.status == ImportStatus::Failed || r.status == ImportStatus::OutOfMemory)
        << static_cast<int>(r.status);
    EXPECT_TRUE(r.text.empty());
    // The same page with room enough reads whole.
    const ImportResult roomy =
        ImportDocumentInChild(page, DocumentKind::Html, {}, Limits(3000, 60));
    ASSERT_EQ(roomy.status, ImportStatus::Ok);
    EXPECT_EQ(roomy.text, Repeat("a\n", 1500000));
}

namespace {

// The largest resident size, in bytes, of the child program reading one document.
size_t ChildPeakBytes(const std::string& path, DocumentKind kind) {
    const std::string program = ChildImportProgram();
    const pid_t pid = ::fork();
    if (pid == 0) {
        const int sink = ::open("/dev/null", O_WRONLY);
        ::dup2(sink, 3);
        const std::string kindArg = std::to_string(static_cast<int>(kind));
        const std::string memory = std::to_string(DefaultChildImportLimits().memoryBytes);
        ::execl(program.c_str(), program.c_str(), kindArg.c_str(), path.c_str(), memory.c_str(),
                "300", static_cast<char*>(nullptr));
        ::_exit(127);
    }
    int status = 0;
    rusage usage{};
    if (::wait4(pid, &status, 0, &usage) != pid || !WIFEXITED(status) || WEXITSTATUS(status) != 0)
        return SIZE_MAX;
    return static_cast<size_t>(usage.ru_maxrss) * 1024;
}

}  // namespace

TEST(ChildImport, MemoryStaysWithinThreeTimesTheTextAndAHundredAndFiftyMegabytes) {
    if (AddressCapUnavailable()) GTEST_SKIP() << "the sanitizers' shadow memory is resident";
    TempDir dir;
    const std::string paragraphs = dir.File("paragraphs.html");
    WriteTextFile(paragraphs, "<!DOCTYPE html><html><body><div>" + Repeat("<p>a</p>\n", 1400000) +
                                  "</div></body></html>");
    const std::string markup = dir.File("markup.html");
    WriteTextFile(markup, Repeat("<div><span></span></div>\n", 500000));
    const std::string book = dir.File("book.epub");
    // An entity XML does not know sends the chapter to the HTML parser.
    WriteEpub(book, {"<p>&nbsp;</p>" + Repeat("<p>a</p>\n", 1400000)});
    struct Case {
        const char* name;
        std::string path;
        DocumentKind kind;
    } cases[] = {
        {"12 MB of paragraphs", paragraphs, DocumentKind::Html},
        {"12 MB of markup without text", markup, DocumentKind::Html},
        {"an EPUB chapter of 12 MB", book, DocumentKind::Epub},
    };
    for (const Case& c : cases) {
        const ImportResult read = ImportDocumentInChild(c.path, c.kind);
        ASSERT_EQ(read.status, ImportStatus::Ok) << c.name;
        EXPECT_EQ(read.text, ImportDocument(c.path, c.kind).text) << c.name;
        const size_t bound = 3 * read.text.size() + (size_t(150) << 20);
        const size_t peak = ChildPeakBytes(c.path, c.kind);
        EXPECT_LE(peak, bound) << c.name << ": " << (peak >> 20) << " MB for "
                               << (read.text.size() >> 20) << " MB of text";
    }
}
