// Speed of the batch converter: 20 files of 1,000 words each, converted by the window as the
// user runs it (hand-off included), against a shell loop of `espeak-ng -w` at the same rate.
// Also reports the longest gap between ticks of a 10 ms timer during the run: how long the
// window stayed unresponsive at worst.
#include <stdlib.h>
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <string>
#include <thread>

#include <wx/app.h>
#include <wx/button.h>
#include <wx/gauge.h>
#include <wx/grid.h>
#include <wx/image.h>
#include <wx/msgdlg.h>
#include <wx/testing.h>
#include <wx/textctrl.h>
#include <wx/timer.h>

#include "platform/session.h"
#include "speech/clsmactts.h"
#include "ui/common/vox_delivery.h"
#include "ui/batch/batch_rows.h"
#include "ui/batch/frmbatchconv.h"

namespace fs = std::filesystem;
using Clock = std::chrono::steady_clock;

namespace {

constexpr int kFiles = 20;
constexpr int kWords = 1000;

const char* kProse =
    "The reader speaks the text aloud while the word being spoken is marked, and the part "
    "already read turns blue. Numbers such as 1,234.56 and words like well-known or don't "
    "are read as a listener expects. ";

// Copies words with their trailing space from kProse, going round it until enough are taken. The
// seed only moves the starting word, so the files differ: seed 0 looks from index 0, finds the
// space at 3 and starts at "reader"; seed 1 looks from 37 and starts at the "the" at 39. kProse
// must end with a space, or find would fail at the last word.
std::string TextOfWords(int words, int seed) {
    const std::string prose = kProse;
    std::string text;
    size_t i = (seed * 37) % prose.size();
    i = prose.find(' ', i) + 1;
    for (int n = 0; n < words; ++n) {
        if (i >= prose.size()) i = 0;
        const size_t space = prose.find(' ', i);
        text += prose.substr(i, space - i + 1);
        if (n % 15 == 14) text += "\n";
        i = space + 1;
    }
    return text;
}

double Seconds(Clock::time_point a, Clock::time_point b) {
    return std::chrono::duration<double>(b - a).count();
}

// Set by the dialog hook, whose OnInvoked is const, and polled by the wait loop in Run: the first
// message dialog is taken as the end of the batch.
bool g_done = false;
class CountMessage : public wxExpectModalBase<wxMessageDialog, CountMessage> {
  protected:
    int OnInvoked(wxMessageDialog*) const override {
        g_done = true;
        return wxID_OK;
    }
};

// Keeps the longest time between two ticks. The timer's own interval is part of it, so a smooth
// run shows about 10 ms rather than 0.
class StallMeter : public wxTimer {
  public:
    void Notify() override {
        const auto now = Clock::now();
        // The default time point stands for "no tick yet"; without the test the first gap would
        // count from the clock's epoch.
        if (m_last != Clock::time_point{}) m_worst = std::max(m_worst, Seconds(m_last, now));
        m_last = now;
    }
    double Worst() const { return m_worst; }

  private:
    Clock::time_point m_last{};
    double m_worst = 0;
};

class BenchApp : public wxApp {
  public:
    bool OnInit() override {
        wxInitAllImageHandlers();
        SetExitOnFrameDelete(false);
        // The channel's notifications reach the windows as they do in the program.
        SetSpeechChannelOutlet(WindowChannelOutlet());
        // Queued so that Run starts inside the main loop, which ExitMainLoop needs to be running.
        CallAfter([this] {
            Run();
            ExitMainLoop();
        });
        return true;
    }

    void Run() {
        // A writable array, because mkdtemp puts the real name over the X characters.
        char tmpl[] = "/tmp/parlance-bench-XXXXXX";
        const std::string root = mkdtemp(tmpl);
        const std::string in = root + "/in", outShell = root + "/shell", outBatch = root + "/batch";
        for (const auto& d : {in, outShell, outBatch, root + "/home"}) fs::create_directories(d);
        // Done before the window is made, so that lookups of the home or configuration folder from
        // here on find the temporary one and not the user's.
        setenv("HOME", (root + "/home").c_str(), 1);
        setenv("XDG_CONFIG_HOME", (root + "/home/.config").c_str(), 1);
        unsetenv("XDG_MUSIC_DIR");
        for (int i = 0; i < kFiles; ++i) {
            // The stream is a temporary: it is flushed and closed at the end of the statement,
            // before the shell loop reads the file.
            std::ofstream(in + "/text" + std::to_string(i) + ".txt") << TextOfWords(kWords, i);
        }

        // The same rate as the channel's speed 0 (160 words a minute).
        const std::string loop = "for f in '" + in + "'/*.txt; do espeak-ng -s " +
                                 std::to_string(WordsPerMinuteForSpeed(0)) + " -w '" + outShell +
                                 "'/\"$(basename \"$f\" .txt)\".wav -f \"$f\"; done";
        const auto s0 = Clock::now();
        // A failure is only reported on stderr; the run goes on and still prints the ratio.
        if (std::system(loop.c_str()) != 0) std::fprintf(stderr, "espeak-ng loop failed\n");
        const double shell = Seconds(s0, Clock::now());

        clsvoice().SetRate(0);
        auto* conv = new frmbatchconv(nullptr, wxID_ANY, "Batch Converter");
        g_parent = conv;
        conv->Show();
        // Lets the window's first events pass before timing starts.
        for (int i = 0; i < 20; ++i) wxYield();
        for (int i = 0; i < kFiles; ++i) {
            const std::string name = "text" + std::to_string(i) + ".txt";
            AddBatchRow(*conv->gridFiles->GetTable(), name, in + "/" + name);
        }
        conv->txtPath->SetValue(outBatch);

        StallMeter meter;
        meter.Start(10);
        double batch = 0;
        wxTEST_DIALOG(
            {
                const auto b0 = Clock::now();
                wxCommandEvent start(wxEVT_BUTTON, frmbatchconv::ID_BTN_START);
                conv->GetEventHandler()->ProcessEvent(start);
                while (!g_done) {
                    // Run is itself inside an event handler, so the outer loop delivers nothing
                    // until it returns. Events are pumped here by hand, and the short sleep keeps
                    // the wait from using a whole core.
                    ProcessPendingEvents();
                    wxYield();
                    std::this_thread::sleep_for(std::chrono::milliseconds(1));
                }
                batch = Seconds(b0, Clock::now());
            },
            CountMessage());
        meter.Stop();

        int finished = 0;
        for (int r = 0; r < conv->gridFiles->GetNumberRows(); ++r)
            finished += conv->gridFiles->GetCellValue(r, 1) == "Finish";
        std::printf("files: %d of %d words, finished %d\n", kFiles, kWords, finished);
        std::printf("espeak-ng -w loop: %.2f s\n", shell);
        // Batch time over loop time: 6 s against 4 s prints 1.50x, and below 1 the converter is
        // the faster.
        std::printf("batch converter:   %.2f s (%.2fx the loop)\n", batch, batch / shell);
        std::printf("longest event-loop stall during the batch: %.0f ms\n", meter.Worst() * 1000);
        // Cleared before Destroy, so the global does not keep pointing at a deleted window.
        g_parent = nullptr;
        conv->Destroy();
        fs::remove_all(root);
    }
};

}  // namespace

wxIMPLEMENT_APP_NO_MAIN(BenchApp);

int main(int argc, char** argv) {
    // Comes before wxEntry, which starts the toolkit and returns once the main loop has ended.
    PreferX11Backend();
    return wxEntry(argc, argv);
}
