#include "settings/config_folder.h"

#include <sys/stat.h>
#include <unistd.h>

#include <cstdlib>
#include <vector>

#include "settings/atomic_file.h"
#include "settings/private_folder.h"

namespace {

const char* const kSettingsFiles[] = {"Settings.xml", "PE.xml"};

bool Exists(const std::string& path) {
    struct stat st;
    return ::stat(path.c_str(), &st) == 0;
}

// The program folder holds the settings when both files there can be rewritten: the atomic
// write replaces a file by renaming into its folder, so the folder must be writable too.
bool WritableHere(const std::string& folder) {
    if (::access(folder.c_str(), W_OK | X_OK) != 0) return false;
    for (const char* name : kSettingsFiles) {
        const std::string path = folder + "/" + name;
        if (Exists(path) && ::access(path.c_str(), W_OK) != 0) return false;
    }
    return true;
}

std::string UserConfigFolder() {
    std::vector<std::string> candidates;
    const char* config = std::getenv("XDG_CONFIG_HOME");
    if (config && config[0] == '/') candidates.push_back(std::string(config) + "/parlance");
    const char* home = std::getenv("HOME");
    if (home && home[0] == '/') candidates.push_back(std::string(home) + "/.config/parlance");
    const std::string account = AccountHomeFolder();
    if (!account.empty()) candidates.push_back(account + "/.config/parlance");
    return FirstPrivateFolder(candidates);
}

}  // namespace

std::string ProgramDataFolder(const std::string& executable_folder) {
    if (Exists(executable_folder + "/Settings.xml")) return executable_folder;
    // The window program, installed as <prefix>/lib/parlance/parlance-window, shares them.
    const std::string privateFolder = "/lib/parlance";
    if (executable_folder.size() > privateFolder.size() &&
        executable_folder.compare(executable_folder.size() - privateFolder.size(),
                                  privateFolder.size(), privateFolder) == 0) {
        const std::string shared =
            executable_folder.substr(0, executable_folder.size() - privateFolder.size()) +
            "/share/parlance";
        if (Exists(shared + "/Settings.xml")) return shared;
    }
    const size_t slash = executable_folder.rfind('/');
    if (slash != std::string::npos) {
        const std::string shared = executable_folder.substr(0, slash) + "/share/parlance";
        if (Exists(shared + "/Settings.xml")) return shared;
    }
    return executable_folder;
}

ConfigFolder ChooseConfigFolder(const std::string& program_folder) {
    if (WritableHere(program_folder)) return {program_folder, std::string()};
    const std::string user = UserConfigFolder();
    if (user.empty()) return {program_folder, std::string()};
    std::string copied;
    for (const char* name : kSettingsFiles) {
        const std::string target = user + "/" + name;
        if (Exists(target)) continue;
        std::string bytes;
        if (!ReadWholeFile(program_folder + "/" + name, bytes)) continue;
        if (AtomicWriteFile(target, bytes))
            copied += copied.empty() ? name : std::string(", ") + name;
    }
    std::string notice;
    if (!copied.empty())
        notice = "parlance: " + program_folder +
                 " cannot be written, so the settings are kept in " + user + " (" + copied +
                 " copied from " + program_folder + ")";
    return {user, notice};
}
