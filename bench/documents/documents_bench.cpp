// Times ImportDocument on a 300-page PDF and a 1 MB EPUB made here, and prints one line per
// document: its name, its size, the characters of text, then every run's wall-clock seconds
// and, after a "cpu" mark, every run's processor seconds.
//
//     bench_documents [runs] [folder-to-keep-the-documents]
#include <chrono>
#include <ctime>
#include <cstdio>
#include <cstdlib>
#include <string>
#include <vector>

#include "documents/document_import.h"
#include "tests/documents/document_fixtures.h"
#include "tests/support/temp_dir.h"

namespace {

const char* const kSentences[] = {
    "The reader speaks the text aloud while the word being spoken is marked on the screen.",
    "A long report may take an hour to hear, so the reader keeps its place in the text.",
    "She opened the window, listened to the rain and wrote three more pages before noon.",
    "Every chapter ends with a short summary of what was said and what comes next.",
    "Quiet rooms, clear voices and steady pacing make a long text easier to follow.",
};

std::string Sentence(int i) {
    return kSentences[i % 5];
}

void Time(const char* name, const std::string& path, int runs) {
    std::vector<double> seconds, cpu;
    size_t chars = 0;
    for (int r = 0; r < runs; ++r) {
        const auto t0 = std::chrono::steady_clock::now();
        const std::clock_t c0 = std::clock();
        const ImportResult result = ImportDocument(path, DetectDocumentKind(path));
        const std::clock_t c1 = std::clock();
        const auto t1 = std::chrono::steady_clock::now();
        cpu.push_back(double(c1 - c0) / CLOCKS_PER_SEC);
        if (result.status != ImportStatus::Ok) {
            std::fprintf(stderr, "bench_documents: %s did not open\n", name);
            std::exit(1);
        }
        chars = result.text.size();
        seconds.push_back(std::chrono::duration<double>(t1 - t0).count());
    }
    std::printf("%s %lld %zu", name, static_cast<long long>(ReadTextFile(path).size()), chars);
    for (double s : seconds) std::printf(" %.4f", s);
    std::printf(" cpu");
    for (double s : cpu) std::printf(" %.4f", s);
    std::printf("\n");
}

}  // namespace

int main(int argc, char** argv) {
    const int runs = argc > 1 ? std::atoi(argv[1]) : 5;
    TempDir temp;
    const std::string folder = argc > 2 ? argv[2] : temp.Path();

    // 300 pages of 40 lines, each line a sentence, as a report would be laid out.
    std::vector<std::vector<std::string>> pages(300);
    for (int p = 0; p < 300; ++p)
        for (int l = 0; l < 38; ++l) pages[size_t(p)].push_back(Sentence(p + l));
    const std::string pdf = folder + "/report-300-pages.pdf";
    WritePdf(pdf, pages);

    // Chapters of varied prose until the book itself (compressed, as EPUBs are) holds 1 MB.
    const char* const syllables[] = {"ka",  "lo", "ri",  "ven", "sta", "mor", "tel", "qui",
                                     "dan", "pe", "sho", "ul",  "ber", "ni",  "gra", "fo"};
    unsigned seed = 12345;
    auto next = [&seed] { return (seed = seed * 1103515245u + 12345u) >> 16; };
    auto word = [&] {
        std::string w;
        for (unsigned n = 1 + next() % 3; n > 0; --n) w += syllables[next() % 16];
        return w;
    };
    std::vector<std::string> chapters;
    const std::string epub = folder + "/book-1mb.epub";
    do {
        std::string body = "<h1>Chapter " + std::to_string(chapters.size() + 1) + "</h1>";
        while (body.size() < 60000) {
            body += "<p>";
            for (int s = 0; s < 5; ++s) {
                for (unsigned w = 6 + next() % 10; w > 0; --w) body += word() + " ";
                body += Sentence(int(next())) + " ";
            }
            body += "</p>\n";
        }
        chapters.push_back(body);
        // Zipping is the slow part here: the book is written again only every ten chapters.
        if (chapters.size() % 10 == 0) WriteEpub(epub, chapters);
    } while (chapters.size() % 10 != 0 || ReadTextFile(epub).size() < 1000000);

    Time("pdf", pdf, runs);
    Time("epub", epub, runs);
    return 0;
}
