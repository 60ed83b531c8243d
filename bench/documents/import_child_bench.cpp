// The cost of reading documents in the child program: how long Cancel takes to end a page that
// keeps the reader busy for seconds, and what the child adds to a small document's reading.
// Prints one line per measure: its name, then every run's milliseconds.
//
//     bench_import_child [runs]
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <string>
#include <vector>

#include "documents/child_import.h"
#include "documents/document_import.h"
#include "tests/documents/document_fixtures.h"
#include "tests/support/temp_dir.h"

namespace {

using Clock = std::chrono::steady_clock;

double Ms(Clock::duration d) {
    return std::chrono::duration<double, std::milli>(d).count();
}

void Print(const char* name, const std::vector<double>& ms) {
    std::printf("%s", name);
    for (double m : ms) std::printf(" %.1f", m);
    std::printf("\n");
}

}  // namespace

int main(int argc, char** argv) {
    const int runs = argc > 1 ? std::atoi(argv[1]) : 5;
    TempDir temp;
    // Gumbo spends seconds on 24 MB of paragraphs.
    std::string page;
    for (int i = 0; i < 3000000; ++i) page += "<p>a</p>\n";
    const std::string slow = temp.File("slow.html");
    WriteTextFile(slow, page);
    const std::string small = temp.File("small.docx");
    WriteDocx(small, "<w:p><w:r><w:t>A short memo.</w:t></w:r></w:p>");

    std::vector<double> cancel, inChild, here;
    for (int r = 0; r < runs; ++r) {
        // Cancel half a second into the reading, as a user would press the button.
        const Clock::time_point start = Clock::now();
        Clock::time_point pressed{};
        const ImportResult result = ImportDocumentInChild(slow, DocumentKind::Html, [&](int, int) {
            if (Clock::now() - start < std::chrono::milliseconds(500)) return true;
            if (pressed == Clock::time_point{}) pressed = Clock::now();
            return false;
        });
        if (result.status != ImportStatus::Cancelled) {
            std::fprintf(stderr, "bench_import_child: the slow page was not cancelled\n");
            return 1;
        }
        cancel.push_back(Ms(Clock::now() - pressed));

        const Clock::time_point t0 = Clock::now();
        if (ImportDocumentInChild(small, DocumentKind::Docx).status != ImportStatus::Ok) return 1;
        const Clock::time_point t1 = Clock::now();
        if (ImportDocument(small, DocumentKind::Docx).status != ImportStatus::Ok) return 1;
        inChild.push_back(Ms(t1 - t0));
        here.push_back(Ms(Clock::now() - t1));
    }
    Print("cancel_to_return_ms", cancel);
    Print("small_docx_in_child_ms", inChild);
    Print("small_docx_in_process_ms", here);
    return 0;
}
