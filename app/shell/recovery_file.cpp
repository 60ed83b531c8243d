#include "app/shell/recovery_file.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <vector>

#include "settings/atomic_file.h"

namespace {

const char kName[] = "unsaved-text.txt";

bool WriteAll(int fd, const std::string& bytes) {
    size_t done = 0;
    while (done < bytes.size()) {
        const ssize_t n = ::write(fd, bytes.data() + done, bytes.size() - done);
        if (n < 0 && errno == EINTR) continue;
        if (n <= 0) return false;
        done += static_cast<size_t>(n);
    }
    return true;
}

}  // namespace

std::string RecoveryFolder() {
    return UserStateFolder();
}

std::string RecoveryFilePath() {
    const std::string folder = RecoveryFolder();
    return folder.empty() ? std::string() : folder + "/" + kName;
}

bool WriteRecoveryFile(const std::string& text) {
    const std::string folder = RecoveryFolder();
    if (folder.empty()) return false;
    // A new file of our own (mkostemp makes it 0600), flushed, then renamed over the old one: a
    // kill or a power cut leaves the former text or the new one, and whatever stood at the name
    // before (its mode, a link) is replaced rather than written through.
    std::string tmpl = folder + "/." + kName + ".XXXXXX";
    std::vector<char> tmp(tmpl.begin(), tmpl.end());
    tmp.push_back('\0');
    const int fd = ::mkostemp(tmp.data(), O_CLOEXEC);
    if (fd < 0) return false;
    bool ok = ::fchmod(fd, 0600) == 0 && WriteAll(fd, text) && ::fsync(fd) == 0;
    ok = ::close(fd) == 0 && ok;
    ok = ok && ::rename(tmp.data(), (folder + "/" + kName).c_str()) == 0;
    if (!ok) {
        ::unlink(tmp.data());
        return false;
    }
    // The rename itself reaches the disk only with the folder.
    const int dir = ::open(folder.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
    if (dir >= 0) {
        ::fsync(dir);
        ::close(dir);
    }
    return true;
}

bool ReadRecoveryFile(std::string* text) {
    const std::string path = RecoveryFilePath();
    if (path.empty()) return false;
    // Only a file this user wrote: never one that another user could have put there.
    const int fd = ::open(path.c_str(), O_RDONLY | O_CLOEXEC | O_NOFOLLOW | O_NONBLOCK);
    if (fd < 0) return false;
    struct stat st;
    const bool own = ::fstat(fd, &st) == 0 && S_ISREG(st.st_mode) && st.st_uid == ::geteuid();
    const bool read =
        own &&
        ReadDescriptorBlocks(
            fd, -1, [text](const char* bytes, size_t n) { text->append(bytes, n); }, nullptr);
    ::close(fd);
    return read;
}

void RemoveRecoveryFile() {
    const std::string path = RecoveryFilePath();
    if (!path.empty()) ::unlink(path.c_str());
}
