// Runs the window tests inside the toolkit's event loop, so timers, CallAfter, modal dialogs
// and wxTEST_DIALOG behave as in the program.
#include <cstdio>
#include <string>

#include <gtest/gtest.h>
#include <wx/app.h>
#include <wx/image.h>
#include <wx/log.h>

#include "platform/session.h"
#include "speech/clsmactts.h"
#include "tests/support/toolkit_guard.h"
#include "ui/common/vox_delivery.h"

namespace {

int g_result = 1;

class GuiTestApp : public wxApp {
  public:
    bool OnInit() override {
        wxInitAllImageHandlers();
        // Logged errors go to the test's output: a log dialog at exit would wait for a click.
        delete wxLog::SetActiveTarget(new wxLogStderr);
        SetExitOnFrameDelete(false);
        // A test that speaks makes the channel on first use, delivering as the program does.
        SetSpeechChannelOutlet(WindowChannelOutlet());
        // Toolkit error notices go to the test's output: a message box left to show at exit
        // would wait for a click that never comes.
        delete wxLog::SetActiveTarget(new wxLogStderr);
        CallAfter([this] {
            g_result = RUN_ALL_TESTS();
            ExitMainLoop();
        });
        return true;
    }
    int OnExit() override {
        StopSpeechChannel();
        return wxApp::OnExit();
    }
};

}  // namespace

wxIMPLEMENT_APP_NO_MAIN(GuiTestApp);

int main(int argc, char** argv) {
    PreferX11Backend();
    ::testing::InitGoogleTest(&argc, argv);
    // Before the toolkit starts, so that none of its warnings or assertions goes unseen.
    InstallToolkitGuard();
    const std::string mismatch = WindowManagerMismatch();
    if (!mismatch.empty()) {
        std::fprintf(stderr, "%s\n", mismatch.c_str());
        return 1;
    }
    wxEntry(argc, argv);
    return ToolkitProblemsOutsideTests() > 0 ? 1 : g_result;
}
