// Cost of one highlight tick of the real main window: wordhl colours the newly read range,
// marks the word and repaints at once. It must not grow with the word's distance from the start
// of the text, also in one single 400,000-character paragraph.
#include <benchmark/benchmark.h>

#include <chrono>
#include <fstream>
#include <thread>
#include <map>
#include <memory>
#include <string>

#include <wx/app.h>
#include <wx/image.h>
#include <wx/utils.h>

#include "base/globals.h"
#include "ui/common/window_globals.h"
#include "platform/session.h"
#include "ui/common/editor_font.h"
#include "ui/main/editor_box.h"
#include "ui/main/frmmain.h"

namespace {

// Words with accented letters and an emoji now and then, so byte and character offsets differ.
wxString MakeText(long chars, bool oneParagraph) {
    static const wchar_t* const words[] = {L"reading", L"naïve", L"text", L"über",   L"aloud",
                                           L"café",    L"word",  L"😀",    L"speech", L"line"};
    wxString text;
    text.reserve(chars + 16);
    for (int i = 0; static_cast<long>(text.length()) < chars; ++i) {
        text += words[i % 10];
        text += (!oneParagraph && i % 120 == 119) ? L"\n\n" : L" ";
    }
    text.Truncate(chars);
    return text;
}

frmmain* Window(long chars, bool oneParagraph) {
    static frmmain* frame = nullptr;
    static std::pair<long, bool> loaded{-1, false};
    if (!frame) {
        frame = new frmmain(nullptr);
        frame->Show();
        wxTheApp->Yield();
    }
    if (loaded != std::make_pair(chars, oneParagraph)) {
        frame->OnStopClick();
        frame->editor->ProgramSetText(MakeText(chars, oneParagraph), true);
        loaded = {chars, oneParagraph};
        for (int i = 0; i < 20; ++i) wxTheApp->Yield();
    }
    return frame;
}

long ResidentKb() {
    std::ifstream status("/proc/self/status");
    std::string key;
    while (status >> key) {
        long value = 0;
        if (key == "VmRSS:" && status >> value) return value;
        status.ignore(1 << 20, '\n');
    }
    return 0;
}

// Arguments: text length, where reading starts (per mille of the text), one paragraph (0/1).
void BM_HighlightTick(benchmark::State& state) {
    const long chars = state.range(0);
    const bool oneParagraph = state.range(2) != 0;
    frmmain* frame = Window(chars, oneParagraph);
    // At least 500 characters of words after the start, also in the short text.
    const long start = std::min(chars * state.range(1) / 1000, chars - 500);
    const long span = std::min<long>(chars - start, 4000);
    // Reading starts at `start`, as after Play with the insertion point there.
    frame->readbase = start;
    frame->hlend = start;
    frame->editor->ResetColour();
    long word = 0;
    for (auto _ : state) {
        frame->wordhl(word, word + 5);
        word += 7;
        if (word + 5 >= span) {
            state.PauseTiming();
            word = 0;
            frame->hlend = start;
            frame->editor->ResetColour();
            state.ResumeTiming();
        }
    }
    state.counters["rss_mb"] = ResidentKb() / 1024.0;
}

void Positions(benchmark::internal::Benchmark* b) {
    for (long chars : {1000L, 400000L})
        for (long where : {0L, 500L, 990L})
            for (long one : {0L, 1L}) b->Args({chars, where, one});
}

BENCHMARK(BM_HighlightTick)
    ->Apply(Positions)
    ->ArgNames({"chars", "at_permille", "one_paragraph"})
    ->Unit(benchmark::kMillisecond)
    ->MinTime(1.0);

// Play with the insertion point at the end reads the whole text: time until its first word is
// heard (on the silent sink, which plays at real-time pace), and the memory while it reads.
void BM_PlayToFirstWord(benchmark::State& state) {
    const long chars = state.range(0);
    frmmain* frame = Window(chars, false);
    double rss = 0;
    for (auto _ : state) {
        frame->OnStopClick();
        frame->editor->SetCharInsertionPoint(frame->editor->CharCount());
        g_wordhl_len = 0;
        const auto start = std::chrono::steady_clock::now();
        frame->OnPlayClick();
        while (g_wordhl_len == 0 &&
               std::chrono::steady_clock::now() - start < std::chrono::seconds(20)) {
            wxTheApp->ProcessPendingEvents();
            wxYield();
            std::this_thread::sleep_for(std::chrono::microseconds(200));
        }
        const std::chrono::duration<double> took = std::chrono::steady_clock::now() - start;
        state.SetIterationTime(took.count());
        rss = ResidentKb() / 1024.0;
    }
    frame->OnStopClick();
    state.counters["rss_mb"] = rss;
}

BENCHMARK(BM_PlayToFirstWord)
    ->Arg(60)
    ->Arg(400000)
    ->ArgName("chars")
    ->UseManualTime()
    ->Iterations(10)
    ->Unit(benchmark::kMillisecond);

class BenchApp : public wxApp {
  public:
    bool OnInit() override {
        wxInitAllImageHandlers();
        SetExitOnFrameDelete(false);
        SetProgramFolder(PARLANCE_BIN_DIR);
        ReadFontStyle();
        CallAfter([this] {
            benchmark::RunSpecifiedBenchmarks();
            ExitMainLoop();
        });
        return true;
    }
};

}  // namespace

wxIMPLEMENT_APP_NO_MAIN(BenchApp);

int main(int argc, char** argv) {
    PreferX11Backend();
    benchmark::Initialize(&argc, argv);
    return wxEntry(argc, argv);
}
