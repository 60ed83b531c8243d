/*
 * HandOverArguments runs in the later launch and FilesFromHandOver in the running one; both go
 * through ParseCommandLine, and the receiver checks each name again instead of relying on the
 * sender.
 */
#include "app/shell/launch_files.h"

#include <sys/stat.h>

#include "app/shell/command_line.h"

std::vector<std::string> HandOverArguments(const std::vector<std::string>& args,
                                           const std::string& folder) {
    const CommandLine command = ParseCommandLine(args);
    if (command.action != CommandLine::Action::Window || command.files.empty()) return {};
    std::vector<std::string> out{"--"};
    for (const std::string& file : command.files) {
        if (file.empty()) continue;
        // In folder /home/u, a.txt becomes /home/u/a.txt. With an empty folder it stays relative,
        // and FilesFromHandOver drops it.
        if (file[0] == '/' || folder.empty())
            out.push_back(file);
        else
            out.push_back(folder + (folder.back() == '/' ? "" : "/") + file);
    }
    return out;
}

std::vector<std::string> FilesFromHandOver(const std::vector<std::string>& args) {
    const CommandLine command = ParseCommandLine(args);
    if (command.action != CommandLine::Action::Window) return {};
    std::vector<std::string> files;
    for (const std::string& file : command.files) {
        struct stat st;
        // c_str() ends at the first NUL, so stat would check another file than the one returned.
        if (file.empty() || file[0] != '/' || file.find('\0') != std::string::npos) continue;
        if (::stat(file.c_str(), &st) != 0 || !S_ISREG(st.st_mode)) continue;
        files.push_back(file);
    }
    return files;
}
