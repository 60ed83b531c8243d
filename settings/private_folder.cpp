#include "settings/private_folder.h"

#include <pwd.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>

namespace {

bool Trusted(const struct stat& st) {
    return st.st_uid == ::geteuid() || st.st_uid == 0;
}

// A level above the folder: a link or folder that nobody but its owner can replace entries in.
bool SafeLevel(const std::string& level) {
    struct stat st;
    if (::lstat(level.c_str(), &st) != 0 || !Trusted(st)) return false;
    if (S_ISLNK(st.st_mode) && (::stat(level.c_str(), &st) != 0 || !Trusted(st))) return false;
    if (!S_ISDIR(st.st_mode)) return false;
    return (st.st_mode & (S_IWGRP | S_IWOTH)) == 0 || (st.st_mode & S_ISVTX) != 0;
}

}  // namespace

bool MakePrivateFolder(const std::string& folder) {
    if (folder.empty() || folder[0] != '/' || !SafeLevel("/")) return false;
    std::vector<std::string> levels;
    for (size_t at = 0; at < folder.size();) {
        const size_t end = std::min(folder.find('/', at), folder.size());
        if (end > at) levels.push_back(folder.substr(0, end));
        at = end + 1;
    }
    if (levels.empty()) return false;
    for (size_t i = 0; i < levels.size(); ++i) {
        const std::string& level = levels[i];
        if (::mkdir(level.c_str(), 0700) != 0 && errno != EEXIST) return false;
        if (i + 1 < levels.size() && !SafeLevel(level)) return false;
    }
    // The folder itself: this user's own (a link too, so that nobody else can point it
    // elsewhere later), and nobody else may add or replace what it holds.
    struct stat st;
    if (::lstat(levels.back().c_str(), &st) != 0 || st.st_uid != ::geteuid()) return false;
    if (S_ISLNK(st.st_mode) &&
        (::stat(levels.back().c_str(), &st) != 0 || st.st_uid != ::geteuid()))
        return false;
    return S_ISDIR(st.st_mode) && (st.st_mode & (S_IWGRP | S_IWOTH)) == 0;
}

std::string FirstPrivateFolder(const std::vector<std::string>& candidates) {
    for (const std::string& folder : candidates)
        if (!folder.empty() && folder[0] == '/' && MakePrivateFolder(folder)) return folder;
    return std::string();
}

std::string AccountHomeFolder() {
    const passwd* user = ::getpwuid(::geteuid());
    return user && user->pw_dir && user->pw_dir[0] == '/' ? user->pw_dir : std::string();
}

std::string TemporaryUserFolder(const std::string& leaf) {
    return "/tmp/parlance-" + std::to_string(::geteuid()) + "/" + leaf;
}
