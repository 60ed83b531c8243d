#include "platform/export_target.h"

#include <dirent.h>
#include <fcntl.h>
#include <signal.h>
#include <sys/stat.h>
#include <unistd.h>

#include <atomic>
#include <cerrno>
#include <climits>
#include <cstdio>
#include <cstring>
#include <vector>

namespace {

// Room kept for ".", ".", the largest pid, "-", the largest counter and ".part"; a fixed
// figure, so that a later run finds the leftovers of an earlier one under the same prefix.
constexpr size_t kNameMax = 255;
constexpr size_t kPartOverhead = 1 + 1 + 10 + 1 + 20 + 5;

// Keeps the trailing slash, so a name can be appended directly. A path without a slash gives an
// empty string, which has to become "." before a system call.
std::string FolderOf(const std::string& path) {
    const size_t slash = path.rfind('/');
    return slash == std::string::npos ? std::string() : path.substr(0, slash + 1);
}

std::string NameOf(const std::string& path) {
    const size_t slash = path.rfind('/');
    return slash == std::string::npos ? path : path.substr(slash + 1);
}

// The target's name as it appears in its part files: cut to fit, never inside a UTF-8 sequence.
std::string PartPrefix(const std::string& name) {
    // 255 - 38 leaves 217 bytes, counted in bytes and not in characters.
    const size_t budget = kNameMax - kPartOverhead;
    if (name.size() <= budget) return "." + name + ".";
    // name[cut] is the first byte dropped. A two-byte character at bytes 216 and 217 has its
    // second byte there, so the cut moves back to 216 and the character goes whole.
    size_t cut = budget;
    while (cut > 0 && (static_cast<unsigned char>(name[cut]) & 0xC0) == 0x80) --cut;
    return "." + name.substr(0, cut) + ".";
}

std::string KindOf(mode_t mode) {
    if (S_ISDIR(mode)) return "it is a folder";
    if (S_ISFIFO(mode)) return "it is a pipe";
    if (S_ISCHR(mode) || S_ISBLK(mode)) return "it is a device";
    if (S_ISSOCK(mode)) return "it is a socket";
    return "it is not a regular file";
}

bool AllDigits(const std::string& s, size_t from, size_t to) {
    if (from >= to) return false;
    for (size_t i = from; i < to; ++i)
        if (s[i] < '0' || s[i] > '9') return false;
    return true;
}

// Only the thread that moved `state` to 1 may write `path`. The storage is static, so the signal
// handler needs neither a lock nor the heap.
struct Slot {
    std::atomic<int> state{0};  // 0 free, 1 being changed, 2 holds a path
    char path[PATH_MAX];
};
Slot g_slots[32];

void OnTerminationSignal(int signal) {
    // The signal may have interrupted code that is about to read errno, and unlink can change it.
    const int saved = errno;
    RemovePartFilesNow();
    errno = saved;
    // The handler was reset on entry: the signal now ends the process as it would have.
    ::raise(signal);
}

}  // namespace

bool ResolveExportTarget(const std::string& path, std::string* target, std::string* reason) {
    if (path.empty()) {
        *reason = "no file name";
        return false;
    }
    std::string at = path;
    struct stat st;
    // The limit ends cycles such as a -> b -> a; the name reached after 40 links is refused
    // unexamined.
    for (int hops = 0;; ++hops) {
        if (hops == 40) {
            *reason = "too many symbolic links";
            return false;
        }
        // Not an error yet: a missing path is a new file, and the folder check after the loop
        // decides.
        if (::lstat(at.c_str(), &st) != 0) break;
        if (!S_ISLNK(st.st_mode)) {
            if (!S_ISREG(st.st_mode)) {
                *reason = KindOf(st.st_mode);
                return false;
            }
            *target = at;
            return true;
        }
        std::vector<char> buf(PATH_MAX + 1);
        // readlink writes no terminator, so the returned length alone marks the end of the text.
        const ssize_t n = ::readlink(at.c_str(), buf.data(), PATH_MAX);
        if (n <= 0) break;
        const std::string link(buf.data(), static_cast<size_t>(n));
        // A relative link counts from the folder that holds it: /a/b pointing to ../c/d becomes
        // /a/../c/d.
        at = link[0] == '/' ? link : FolderOf(at) + link;
    }
    // A new name (or a link to one): its folder must exist.
    const std::string folder = FolderOf(at);
    if (::stat(folder.empty() ? "." : folder.c_str(), &st) != 0 || !S_ISDIR(st.st_mode)) {
        *reason = "its folder does not exist";
        return false;
    }
    *target = at;
    return true;
}

bool IsSameFile(const std::string& a, const std::string& b) {
    struct stat sa, sb;
    // Inode numbers are unique only within one device, so both must agree. A path that cannot be
    // examined gives false.
    return ::stat(a.c_str(), &sa) == 0 && ::stat(b.c_str(), &sb) == 0 && sa.st_dev == sb.st_dev &&
           sa.st_ino == sb.st_ino;
}

bool IsSameFileAsDescriptor(const std::string& path, int fd) {
    struct stat sa, sb;
    return ::stat(path.c_str(), &sa) == 0 && ::fstat(fd, &sb) == 0 && sa.st_dev == sb.st_dev &&
           sa.st_ino == sb.st_ino;
}

// Target /m/a.wav with pid 812 and counter 3 gives /m/.a.wav.812-3.part. RemoveStalePartFiles
// parses this form, so the two must change together.
std::string PartFileName(const std::string& target, pid_t pid, unsigned long counter) {
    return FolderOf(target) + PartPrefix(NameOf(target)) + std::to_string(pid) + "-" +
           std::to_string(counter) + ".part";
}

namespace {

std::string ExeName(const std::string& link) {
    std::vector<char> buf(PATH_MAX + 1);
    const ssize_t n = ::readlink(link.c_str(), buf.data(), PATH_MAX);
    if (n <= 0) return std::string();
    std::string path(buf.data(), static_cast<size_t>(n));
    // A program file replaced while it runs (a new build) is still the same program.
    const std::string deleted = " (deleted)";
    if (path.size() > deleted.size() &&
        path.compare(path.size() - deleted.size(), deleted.size(), deleted) == 0)
        path.resize(path.size() - deleted.size());
    // The launcher, the command line and the window program are one program in three files.
    const std::string name = NameOf(path);
    return name == "parlance-window" || name == "parlance-cli" ? std::string("parlance") : name;
}

// A process of this user running this program: a writer that may still be at work. Anything
// else under that number (none, another user's, another program that took the number over)
// has left its part file for good.
bool IsLiveProcessOfOurs(pid_t pid) {
    if (pid == ::getpid()) return true;
    if (::kill(pid, 0) != 0 && errno != EPERM) return false;
    const std::string proc = "/proc/" + std::to_string(pid);
    struct stat st;
    if (::stat(proc.c_str(), &st) != 0) return errno != ENOENT;  // no /proc: keep the file
    if (st.st_uid != ::geteuid()) return false;
    struct stat theirs, ours;
    if (::stat((proc + "/exe").c_str(), &theirs) == 0 && ::stat("/proc/self/exe", &ours) == 0 &&
        theirs.st_dev == ours.st_dev && theirs.st_ino == ours.st_ino)
        return true;
    const std::string name = ExeName(proc + "/exe");
    // A zombie has no program left; one we may not look into is kept.
    if (name.empty()) return errno != ENOENT;
    return name == ExeName("/proc/self/exe");
}

// Removes the part files in `folder` whose writer is gone: ".NAME.PID-N.part", regular, this
// user's own, NAME's part equal to `prefix` when one is given.
void SweepPartFiles(const std::string& folder, const std::string& prefix) {
    DIR* dir = ::opendir(folder.empty() ? "." : folder.c_str());
    if (!dir) return;
    const std::string suffix = ".part";
    while (const dirent* entry = ::readdir(dir)) {
        const std::string file = entry->d_name;
        if (file.size() <= suffix.size() + 4 || file[0] != '.' ||
            file.compare(file.size() - suffix.size(), suffix.size(), suffix) != 0)
            continue;
        const size_t end = file.size() - suffix.size();
        const size_t dot = file.rfind('.', end - 1);
        if (dot == std::string::npos || dot < 2) continue;
        if (!prefix.empty() && file.compare(0, dot + 1, prefix) != 0) continue;
        const size_t dash = file.find('-', dot + 1);
        if (dash == std::string::npos || dash > end || !AllDigits(file, dot + 1, dash) ||
            !AllDigits(file, dash + 1, end) || dash - dot - 1 > 10)
            continue;
        const long number = std::stol(file.substr(dot + 1, dash - dot - 1));
        if (number <= 0 || number > INT_MAX || IsLiveProcessOfOurs(static_cast<pid_t>(number)))
            continue;
        struct stat st;
        if (::fstatat(::dirfd(dir), file.c_str(), &st, AT_SYMLINK_NOFOLLOW) != 0 ||
            !S_ISREG(st.st_mode) || st.st_uid != ::geteuid())
            continue;
        ::unlinkat(::dirfd(dir), file.c_str(), 0);
    }
    ::closedir(dir);
}

}  // namespace

void RemoveStalePartFiles(const std::string& target) {
    SweepPartFiles(FolderOf(target), PartPrefix(NameOf(target)));
}

void RemoveStalePartFilesIn(const std::string& folder) {
    SweepPartFiles(folder.empty() || folder.back() == '/' ? folder : folder + "/", std::string());
}

bool RegisterPartFile(const std::string& path) {
    // The terminator needs a byte too, so a path of exactly PATH_MAX bytes does not fit.
    if (path.size() >= PATH_MAX) return false;
    for (Slot& slot : g_slots) {
        // A failed exchange overwrites `free` with the state it found, so it must start at 0 again
        // for each slot.
        int free = 0;
        if (!slot.state.compare_exchange_strong(free, 1)) continue;
        std::memcpy(slot.path, path.c_str(), path.size() + 1);
        // Stored last: until then the handler sees 1 and passes over the half-written path.
        slot.state = 2;
        return true;
    }
    return false;
}

void UnregisterPartFile(const std::string& path) {
    for (Slot& slot : g_slots) {
        int held = 2;
        // The slot is claimed for the comparison, so no other thread can rewrite the path
        // meanwhile.
        if (!slot.state.compare_exchange_strong(held, 1)) continue;
        const bool match = path == slot.path;
        slot.state = match ? 0 : 2;
        if (match) return;
    }
}

void RemovePartFilesNow() {
    for (Slot& slot : g_slots)
        if (slot.state.load() == 2) ::unlink(slot.path);
}

void RemovePartFilesOnTerminationSignals() {
    struct sigaction action;
    std::memset(&action, 0, sizeof action);
    action.sa_handler = OnTerminationSignal;
    // Without SA_NODEFER the signal raised in the handler would stay blocked until the handler
    // returned.
    action.sa_flags = SA_RESETHAND | SA_NODEFER;
    sigemptyset(&action.sa_mask);
    for (int signal : {SIGINT, SIGTERM, SIGHUP}) ::sigaction(signal, &action, nullptr);
}

bool CommitPartFile(int fd, const std::string& temp, const std::string& target, bool ok,
                    std::string* error) {
    // Must run right after the failing call, while errno is still its own. Clearing `ok` skips the
    // later steps, so the first reason is the one reported.
    const auto fail = [&] {
        ok = false;
        *error = errno ? std::strerror(errno) : "the file could not be written";
    };
    // The finished file keeps the permissions of the one it replaces.
    struct stat old;
    // Done through the descriptor, hence before close, so the file already has its permissions
    // when it appears under the target's name.
    if (ok && ::stat(target.c_str(), &old) == 0) ::fchmod(fd, old.st_mode & 07777);
    // The data must reach the disk before the rename, or a crash could leave the target's name on
    // an incomplete file.
    if (ok && ::fsync(fd) != 0) fail();
    // close comes first in the condition so that it runs even after a failure; its own error
    // counts only if nothing failed earlier.
    if (::close(fd) != 0 && ok) fail();
    if (ok && std::rename(temp.c_str(), target.c_str()) != 0) fail();
    // Unlinked before it is unregistered, so a signal between the two steps still finds the entry.
    if (!ok) ::unlink(temp.c_str());
    UnregisterPartFile(temp);
    if (ok) RemoveStalePartFiles(target);
    return ok;
}
