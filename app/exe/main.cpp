#include <unistd.h>

#include <cerrno>
#include <cstdio>
#include <cstring>
#include <string>
#include <vector>

#include <wx/app.h>
#include <wx/init.h>

#include "app/shell/command_line.h"
#include "app/shell/window_program.h"

int main(int argc, char** argv) {
    const CommandLine command = ParseCommandLine(std::vector<std::string>(argv + 1, argv + argc));
    if (command.action == CommandLine::Action::Window) {
        // The windows' libraries are loaded only by the program that shows them: this process
        // becomes it, with the same arguments and process number.
        const std::string program = WindowProgramPath();
        if (!program.empty()) ::execv(program.c_str(), argv);
        std::fprintf(stderr, "parlance: cannot start the window program %s: %s\n",
                     program.empty() ? "parlance-window" : program.c_str(),
                     std::strerror(program.empty() ? ENOENT : errno));
        return 1;
    }
    // No window, so no display and no toolkit: the base library and an application object
    // that runs the channel's notifications.
    wxApp::SetInstance(new wxAppConsole);
    wxInitializer initializer(argc, argv);
    if (!initializer.IsOk()) return 1;
    return RunCommandLine(command);
}
