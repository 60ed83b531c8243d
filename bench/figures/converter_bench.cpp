// The batch converter window on a list of files, from Start to its completion message:
//   bench_converter VOICE OUTDIR FILE...
// Prints "convert_ms <ms> convert_cpu_ms <ms> files <n> finished <rows showing Finish>" (processor
// time of the process and of the children it has reaped). Needs an X
// display and PARLANCE_AUDIO=null. (bench/ui_batch's bench_batch runs the same converter once
// against one shell loop in one process; bench/run wants one run per process, alternated with the
// loop.)
#include <sys/resource.h>
#include <time.h>

#include <chrono>
#include <cstdio>
#include <cstdlib>

#include <wx/app.h>
#include <wx/grid.h>
#include <wx/image.h>
#include <wx/modalhook.h>
#include <wx/msgdlg.h>
#include <wx/textctrl.h>
#include <wx/timer.h>

#include "base/globals.h"
#include "platform/session.h"
#include "ui/common/editor_font.h"
#include "speech/clsmactts.h"
#include "ui/common/vox_delivery.h"
#include "ui/batch/batch_rows.h"
#include "ui/batch/frmbatchconv.h"

namespace {

using Clock = std::chrono::steady_clock;

// This process and its children that have ended: the converter says its files in children.
double CpuMs() {
    timespec t{};
    clock_gettime(CLOCK_PROCESS_CPUTIME_ID, &t);
    rusage children{};
    getrusage(RUSAGE_CHILDREN, &children);
    const auto ms = [](const timeval& v) { return v.tv_sec * 1e3 + v.tv_usec / 1e3; };
    return t.tv_sec * 1e3 + t.tv_nsec / 1e6 + ms(children.ru_utime) + ms(children.ru_stime);
}

// The run ends with a message box; its arrival is the end of the figure. Until then the
// program's own event loop runs, as it does for a user, rather than a polling loop that would
// take processor time from the speech worker.
class CompletionHook : public wxModalDialogHook {
  public:
    frmbatchconv* frame = nullptr;
    Clock::time_point start;
    double cpuStart = 0;

  protected:
    int Enter(wxDialog* dialog) override {
        if (!dynamic_cast<wxMessageDialog*>(dialog)) return wxID_NONE;
        const double ms = std::chrono::duration<double, std::milli>(Clock::now() - start).count();
        const double cpu = CpuMs() - cpuStart;
        int finished = 0;
        for (int row = 0; row < frame->gridFiles->GetNumberRows(); ++row)
            finished += frame->gridFiles->GetCellValue(row, kColStatus) == kStatusFinish;
        std::printf("convert_ms %.1f convert_cpu_ms %.1f files %d finished %d\n", ms, cpu,
                    frame->gridFiles->GetNumberRows(), finished);
        std::fflush(stdout);
        std::_Exit(0);  // tearing the window down is no part of the figure
    }
    void Exit(wxDialog*) override {}
};

CompletionHook g_hook;

void Convert(const wxArrayString& args) {
    g_readerindex = wxAtoi(args[1]);
    auto* frame = new frmbatchconv(nullptr, wxID_ANY);
    frame->Show();
    g_parent = frame;
    for (size_t i = 3; i < args.size(); ++i)
        AddBatchRow(*frame->gridFiles->GetTable(), args[i].AfterLast('/'), args[i]);
    frame->txtPath->SetValue(args[2]);
    for (int i = 0; i < 20; ++i) wxTheApp->Yield(true);

    g_hook.frame = frame;
    g_hook.Register();
    wxTheApp->CallAfter([frame] {
        g_hook.start = Clock::now();
        g_hook.cpuStart = CpuMs();
        wxCommandEvent click(wxEVT_BUTTON, frmbatchconv::ID_BTN_START);
        frame->OnBtnStartClick(click);
    });
    // Against a converter that never finishes.
    wxTheApp->CallAfter([] {
        auto* watchdog = new wxTimer;
        watchdog->Bind(wxEVT_TIMER, [](wxTimerEvent&) {
            std::printf("error no-completion\n");
            std::fflush(stdout);
            std::_Exit(1);
        });
        watchdog->StartOnce(10 * 60 * 1000);
    });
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
            if (args.size() < 4) {
                std::fprintf(stderr, "usage: bench_converter VOICE OUTDIR FILE...\n");
                std::_Exit(2);
            }
            Convert(args);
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
