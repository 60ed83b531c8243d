// Figures measured in the real main window, one per process so that memory is the program's own:
//   bench_window read FILE SECONDS [SETTLE_MS]   (BENCH_VOICE=full name picks the speaker; a
//                                   "System — …" voice needs SPEECHD_ADDRESS naming the service)
//                                   Play (whole text) to the first word notification reaching the
//                                   main window, then resident memory while it reads on; Play
//                                   comes SETTLE_MS (default 2000) after the text is put in
//   bench_window open FILE          the File Open command on FILE, from the dialog's OK on, then
//                                   the processor time of the next 15 s of the idle window
// Prints one line of "key value" pairs. Needs an X display and PARLANCE_AUDIO=null.
#include <time.h>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <iterator>
#include <string>
#include <thread>

#include <wx/app.h>
#include <wx/evtloop.h>
#include <wx/filedlg.h>
#include <wx/msgdlg.h>
#include <wx/image.h>
#include <wx/testing.h>
#include <wx/timer.h>

#include "base/globals.h"
#include "platform/session.h"
#include "ui/common/editor_font.h"
#include "speech/clsmactts.h"
#include "ui/common/vox_delivery.h"
#include "ui/main/document_commands.h"
#include "ui/main/editor_box.h"
#include "ui/main/frmmain.h"
#include "ui/main/main_globals.h"
#include "documents/text_file.h"
#include "ui/main/text_loading.h"

namespace {

using Clock = std::chrono::steady_clock;

double Ms(Clock::duration d) {
    return std::chrono::duration<double, std::milli>(d).count();
}

// CPU time in ms of the whole process (every thread) or of the calling thread: on a busy shared
// machine it shows the work apart from the waiting.
double CpuMs(clockid_t clock = CLOCK_PROCESS_CPUTIME_ID) {
    timespec t{};
    clock_gettime(clock, &t);
    return t.tv_sec * 1e3 + t.tv_nsec / 1e6;
}

// VmRSS or VmHWM of this process in MB.
double StatusMb(const char* key) {
    std::ifstream status("/proc/self/status");
    std::string word;
    while (status >> word) {
        long kb = 0;
        if (word == key && status >> kb) return kb / 1024.0;
        status.ignore(1 << 20, '\n');
    }
    return 0;
}

void Pump() {
    wxTheApp->ProcessPendingEvents();
    wxTheApp->Yield(true);
}

void PumpFor(double ms) {
    const auto until = Clock::now() + std::chrono::microseconds(static_cast<long>(ms * 1000));
    while (Clock::now() < until) {
        Pump();
        std::this_thread::sleep_for(std::chrono::microseconds(200));
    }
}

// The process's processor time while the window sits idle for `seconds`, the event loop running
// as it does for a user: what the window costs after a large open when nobody touches it.
double IdleCpuMs(double seconds) {
    wxEventLoop loop;
    wxTimer done;
    done.Bind(wxEVT_TIMER, [&](wxTimerEvent&) { loop.Exit(); });
    done.StartOnce(static_cast<int>(seconds * 1000));
    const double before = CpuMs();
    loop.Run();
    return CpuMs() - before;
}

frmmain* ShowMainWindow() {
    auto* frame = new frmmain(nullptr);
    frame->Show();
    PumpFor(300);
    return frame;
}

// Answers "The text is too large,will read a part of it!" with OK at once and notes when.
class AnswerCutMessage : public wxExpectModalBase<wxMessageDialog, AnswerCutMessage> {
  public:
    AnswerCutMessage(Clock::time_point* answered, bool* shown)
        : m_answered(answered), m_shown(shown) {
        m_isOptional = true;  // only a text over the limit brings it
    }

  protected:
    int OnInvoked(wxMessageDialog*) const override {
        *m_shown = true;
        *m_answered = Clock::now();
        return wxID_OK;
    }

  private:
    Clock::time_point* m_answered;
    bool* m_shown;
};

int Read(const std::string& path, double seconds, double settleMs) {
    // BENCH_VOICE: the speaker, by its full name in the list; the first one otherwise.
    if (const char* voice = std::getenv("BENCH_VOICE")) {
        // The system's voices join the list once the service has listed them.
        if (std::string(voice).rfind("System", 0) == 0) clsvoice().WaitForLateVoices(120);
        g_readerindex = -1;
        for (const VoiceInfo& v : clsvoice().voices->entries)
            if (v.name == wxString::FromUTF8(voice)) g_readerindex = v.index;
        if (g_readerindex < 0) {
            std::printf("error no-such-voice\n");
            return 1;
        }
    }
    frmmain* frame = ShowMainWindow();
    // The text goes in as Open puts it.
    if (LoadTextIntoEditor(frame, frame->editor, wxString::FromUTF8(path)) !=
        TextLoadResult::Loaded) {
        std::printf("error cannot-read\n");
        return 1;
    }
    frame->editor->SetCharInsertionPoint(0);
    const size_t size = static_cast<size_t>(frame->editor->GetLength());
    // The editor lays a new long text out in the background for up to a second (400,000
    // characters); Play is pressed once the window has settled, unless told otherwise.
    PumpFor(settleMs);

    Clock::time_point first;
    bool heard = false;
    // Bound handlers run before the window's own table, and Skip passes the word on to it.
    frame->Bind(VOX_EVENT_ID_ALL, [&](VoxEvent& event) {
        if (event.kind == 1 && !heard) {
            first = Clock::now();
            heard = true;
        }
        event.Skip();
    });
    const double rssBefore = StatusMb("VmRSS:");
    const double cpuStart = CpuMs(CLOCK_THREAD_CPUTIME_ID);
    Clock::time_point start = Clock::now();
    // A text over the limit brings its message first: the clock then starts at its OK, as
    // the speech does; the message's own showing is no part of the figure (its processor
    // time is in play_cpu_ms).
    bool cut = false;
    wxTEST_DIALOG(frame->OnPlayClick(), AnswerCutMessage(&start, &cut));
    const double playCpuMs = CpuMs(CLOCK_THREAD_CPUTIME_ID) - cpuStart;
    while (!heard && Clock::now() - start < std::chrono::seconds(30)) {
        Pump();
        std::this_thread::sleep_for(std::chrono::microseconds(100));
    }
    if (!heard) {
        std::printf("error no-word-notification\n");
        return 1;
    }
    const double firstMs = Ms(first - start);
    double rssMax = 0;
    const auto until = Clock::now() + std::chrono::milliseconds(static_cast<long>(seconds * 1000));
    while (Clock::now() < until) {
        PumpFor(50);
        rssMax = std::max(rssMax, StatusMb("VmRSS:"));
    }
    frame->OnStopClick();
    std::printf(
        "bytes %zu first_word_ms %.3f play_cpu_ms %.3f rss_before_mb %.1f "
        "rss_reading_mb %.1f hwm_mb %.1f cut %d\n",
        size, firstMs, playCpuMs, rssBefore, rssMax, StatusMb("VmHWM:"), cut ? 1 : 0);
    return 0;
}

// Answers the Open dialog with a path, as the user's OK would, and notes when it did: the
// native chooser takes the path over asynchronously, which is no part of the figure.
class AnswerOpenDialog : public wxExpectModalBase<wxFileDialog, AnswerOpenDialog> {
  public:
    AnswerOpenDialog(const wxString& path, Clock::time_point* answered, double* cpu)
        : m_path(path), m_answered(answered), m_cpu(cpu) {}

  protected:
    int OnInvoked(wxFileDialog* dialog) const override {
        dialog->SetPath(m_path);
        const auto until = Clock::now() + std::chrono::seconds(5);
        while (dialog->GetPath() != m_path && Clock::now() < until) PumpFor(1);
        *m_answered = Clock::now();
        *m_cpu = CpuMs();
        return wxID_OK;
    }

  private:
    wxString m_path;
    Clock::time_point* m_answered;
    double* m_cpu;
};

// Notes the longest time between two ticks after the first.
class GapTimer : public wxTimer {
  public:
    void Notify() override {
        const Clock::time_point now = Clock::now();
        if (ticked) longest = std::max(longest, Ms(now - last));
        last = now;
        ticked = true;
    }
    double longest = 0;

  private:
    Clock::time_point last;
    bool ticked = false;
};

int Open(const std::string& path) {
    frmmain* frame = ShowMainWindow();
    const wxString name = wxString::FromUTF8(path);
    // The reading alone, for the share of the whole command.
    std::string text;
    Clock::time_point start = Clock::now();
    if (!ReadTextDocument(name, text)) {
        std::printf("error cannot-read\n");
        return 1;
    }
    const double readMs = Ms(Clock::now() - start);
    text.clear();
    text.shrink_to_fit();

    bool untitled = true;
    double cpuStart = 0;
    // The longest stretch without a timer tick while the file opens: how long the window
    // stood still.
    GapTimer gaps;
    gaps.Start(5);
    wxTEST_DIALOG(OnOpenCommand(frame, frame->editor, untitled),
                  AnswerOpenDialog(name, &start, &cpuStart));
    const double commandMs = Ms(Clock::now() - start);
    gaps.Notify();
    gaps.Stop();
    const double commandCpuMs = CpuMs() - cpuStart;
    // Until the window has painted the new text and is idle again.
    frame->Refresh();
    frame->Update();
    Pump();
    const double shownMs = Ms(Clock::now() - start);
    const double rssMb = StatusMb("VmRSS:");
    const double idleCpuMs = IdleCpuMs(15);
    std::printf(
        "chars %ld read_ms %.1f open_ms %.1f open_cpu_ms %.1f open_painted_ms %.1f rss_mb %.1f "
        "hwm_mb %.1f longest_stall_ms %.1f idle_cpu_15s_ms %.1f\n",
        frame->editor->CharCount(), readMs, commandMs, commandCpuMs, shownMs, rssMb,
        StatusMb("VmHWM:"), gaps.longest, idleCpuMs);
    return 0;
}

class BenchApp : public wxApp {
  public:
    bool OnInit() override {
        wxInitAllImageHandlers();
        SetExitOnFrameDelete(false);
        SetProgramFolder(PARLANCE_BIN_DIR);
        // The channel's notifications reach the windows as they do in the program.
        SetSpeechChannelOutlet(WindowChannelOutlet());
        ReadFontStyle();
        CallAfter([this] {
            const wxArrayString& args = argv.GetArguments();
            int status = 2;
            if ((args.size() == 4 || args.size() == 5) && args[1] == "read")
                status = Read(std::string(args[2].utf8_str()), wxAtof(args[3]),
                              args.size() == 5 ? wxAtof(args[4]) : 2000);
            else if (args.size() == 3 && args[1] == "open")
                status = Open(std::string(args[2].utf8_str()));
            else
                std::fprintf(stderr, "usage: bench_window read FILE SECONDS | open FILE\n");
            std::fflush(stdout);
            // Tearing the windows down is no part of any figure.
            std::_Exit(status);
        });
        return true;
    }
};

}  // namespace

wxIMPLEMENT_APP_NO_MAIN(BenchApp);

int main(int argc, char** argv) {
    PreferX11Backend();
    return wxEntry(argc, argv);
}
