/*
 * Finds the window program by trying each module folder in order and taking the first executable
 * match.
 */
#include "app/shell/window_program.h"

#include <unistd.h>

#include "platform/program_module.h"

std::string WindowProgramPathFor(const std::string& executable) {
    for (const std::string& folder : ProgramModuleFolders(executable)) {
        const std::string path = folder + "parlance-window";
        if (::access(path.c_str(), X_OK) == 0) return path;
    }
    return std::string();
}

std::string WindowProgramPath() {
    char exe[4096];
    const ssize_t n = ::readlink("/proc/self/exe", exe, sizeof exe - 1);
    // readlink adds no terminator, so its count sets the length; failure gives an empty path.
    return WindowProgramPathFor(n > 0 ? std::string(exe, static_cast<size_t>(n)) : std::string());
}
