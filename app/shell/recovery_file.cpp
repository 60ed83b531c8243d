/*
 * Keeps one text file in the user's state folder; writing, reading and removing each work out its
 * path anew from the environment, so they agree only while those variables stay the same.
 */
#include "app/shell/recovery_file.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstdlib>

#include "settings/atomic_file.h"

namespace {

void MakeFolders(const std::string& folder) {
    // For /a/b/c this makes /a, /a/b, then the whole path once find gives npos. The results are
    // ignored, since mkdir also fails for folders that already exist.
    for (size_t at = 1; at != std::string::npos;) {
        at = folder.find('/', at + 1);
        ::mkdir(folder.substr(0, at).c_str(), 0700);
    }
}

}  // namespace

std::string RecoveryFolder() {
    const char* state = std::getenv("XDG_STATE_HOME");
    // A relative value is passed over, as it would depend on the working folder.
    if (state && state[0] == '/') return std::string(state) + "/parlance";
    const char* home = std::getenv("HOME");
    return std::string(home && home[0] ? home : "/tmp") + "/.local/state/parlance";
}

std::string RecoveryFilePath() {
    return RecoveryFolder() + "/unsaved-text.txt";
}

bool WriteRecoveryFile(const std::string& text) {
    MakeFolders(RecoveryFolder());
    const std::string path = RecoveryFilePath();
    // Made private before the text goes in: it may be anything the user typed.
    const int fd = ::open(path.c_str(), O_WRONLY | O_CREAT | O_CLOEXEC, 0600);
    if (fd >= 0) ::close(fd);
    return AtomicWriteFile(path, text);
}

bool ReadRecoveryFile(std::string* text) {
    return ReadWholeFile(RecoveryFilePath(), *text);
}

void RemoveRecoveryFile() {
    ::unlink(RecoveryFilePath().c_str());
}
