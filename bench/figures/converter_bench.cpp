// The batch converter window on a list of files, from Start to its completion message:
//   bench_converter VOICE OUTDIR FILE...
// Prints "convert_ms <ms> files <n> finished <rows showing Finish>". Needs an X display and
// PARLANCE_AUDIO=null. (bench/ui_batch's bench_batch runs the same converter once against one
// shell loop in one process; bench/run wants one run per process, alternated with the loop.)
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <thread>

#include <wx/app.h>
#include <wx/grid.h>
#include <wx/image.h>
#include <wx/modalhook.h>
#include <wx/msgdlg.h>
#include <wx/textctrl.h>

#include "app/globals.h"
#include "platform/session.h"
#include "settings/editor_font.h"
#include "speech/clsmactts.h"
#include "speech/vox_event.h"
#include "ui/batch/batch_rows.h"
#include "ui/batch/frmbatchconv.h"

namespace {

using Clock = std::chrono::steady_clock;

// The run ends with a message box; its arrival is the end of the figure.
class CompletionHook : public wxModalDialogHook {
  public:
    bool done = false;
    Clock::time_point at;

  protected:
    int Enter(wxDialog* dialog) override {
        if (!dynamic_cast<wxMessageDialog*>(dialog)) return wxID_NONE;
        at = Clock::now();
        done = true;
        return wxID_OK;
    }
    void Exit(wxDialog*) override {}
};

int Convert(const wxArrayString& args) {
    g_readerindex = wxAtoi(args[1]);
    auto* frame = new frmbatchconv(nullptr, wxID_ANY);
    frame->Show();
    g_parent = frame;
    for (size_t i = 3; i < args.size(); ++i)
        AddBatchRow(*frame->gridFiles->GetTable(), args[i].AfterLast('/'), args[i]);
    frame->txtPath->SetValue(args[2]);
    for (int i = 0; i < 20; ++i) wxTheApp->Yield(true);

    CompletionHook hook;
    hook.Register();
    const Clock::time_point start = Clock::now();
    wxCommandEvent click(wxEVT_BUTTON, frmbatchconv::ID_BTN_START);
    frame->OnBtnStartClick(click);
    while (!hook.done && Clock::now() - start < std::chrono::minutes(10)) {
        wxTheApp->ProcessPendingEvents();
        wxTheApp->Yield(true);
        std::this_thread::sleep_for(std::chrono::microseconds(200));
    }
    hook.Unregister();
    if (!hook.done) {
        std::printf("error no-completion\n");
        return 1;
    }
    int finished = 0;
    for (int row = 0; row < frame->gridFiles->GetNumberRows(); ++row)
        finished += frame->gridFiles->GetCellValue(row, kColStatus) == kStatusFinish;
    std::printf("convert_ms %.1f files %zu finished %d\n",
                std::chrono::duration<double, std::milli>(hook.at - start).count(), args.size() - 3,
                finished);
    return 0;
}

class BenchApp : public wxApp {
  public:
    bool OnInit() override {
        wxInitAllImageHandlers();
        SetExitOnFrameDelete(false);
        g_AppPath = PARLANCE_BIN_DIR;
        g_picPath = g_AppPath + "/";
        g_iniPath = g_AppPath + "/Settings.xml";
        ReadFontStyle();
        CallAfter([this] {
            const wxArrayString& args = argv.GetArguments();
            int status = 2;
            if (args.size() >= 4)
                status = Convert(args);
            else
                std::fprintf(stderr, "usage: bench_converter VOICE OUTDIR FILE...\n");
            std::fflush(stdout);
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
