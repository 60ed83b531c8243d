#include <string>
#include <vector>

#include <wx/app.h>
#include <wx/init.h>

#include "app/shell/command_line.h"
#include "app/shell/zirazeapp.h"
#include "platform/session.h"

wxIMPLEMENT_APP_NO_MAIN(ZirazeApp);

int main(int argc, char** argv) {
    const CommandLine command = ParseCommandLine(std::vector<std::string>(argv + 1, argv + argc));
    if (command.action != CommandLine::Action::Window) {
        // No window, so no display and no toolkit: the base library and an application object
        // that runs the channel's notifications.
        wxApp::SetInstance(new wxAppConsole);
        wxInitializer initializer(argc, argv);
        if (!initializer.IsOk()) return 1;
        return RunCommandLine(command);
    }
    PreferX11Backend();
    const int status = wxEntry(argc, argv);
    return HandedOverToRunningInstance() ? 0 : status;
}
