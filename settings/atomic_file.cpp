#include "settings/atomic_file.h"

#include <cerrno>
#include <climits>
#include <cstdlib>
#include <ctime>
#include <cstring>
#include <dirent.h>
#include <fcntl.h>
#include <memory>
#include <poll.h>
#include <sys/stat.h>
#include <unistd.h>
#include <vector>

#include "settings/private_folder.h"

namespace {

bool WriteAll(int fd, const std::string& bytes) {
    size_t done = 0;
    while (done < bytes.size()) {
        ssize_t n = ::write(fd, bytes.data() + done, bytes.size() - done);
        if (n < 0) {
            if (errno == EINTR) continue;
            return false;
        }
        done += static_cast<size_t>(n);
    }
    return true;
}

// The file a path finally names: links are followed so that the link itself survives.
std::string ResolveTarget(const std::string& path) {
    std::string target = path;
    for (int hops = 0; hops < 40; ++hops) {
        struct stat st;
        if (::lstat(target.c_str(), &st) != 0 || !S_ISLNK(st.st_mode)) return target;
        std::vector<char> buf(PATH_MAX + 1);
        ssize_t n = ::readlink(target.c_str(), buf.data(), PATH_MAX);
        if (n <= 0) return target;
        std::string link(buf.data(), static_cast<size_t>(n));
        if (link[0] == '/') {
            target = link;
        } else {
            size_t slash = target.rfind('/');
            target =
                (slash == std::string::npos ? std::string() : target.substr(0, slash + 1)) + link;
        }
    }
    return target;
}

// Read without changing it: umask(2) would race with other threads creating files.
mode_t CurrentUmask() {
    std::string status;
    if (ReadWholeFile("/proc/self/status", status)) {
        size_t at = status.find("Umask:");
        if (at != std::string::npos)
            return static_cast<mode_t>(std::strtoul(status.c_str() + at + 6, nullptr, 8));
    }
    return 022;
}

// How an in-place rewrite ended: refused before the first byte changed, or broken half-way.
enum class InPlace { Done, Refused, Broken };

// Rewrites the file's bytes where they are, so that every hard link sees them. Room for a longer
// content is reserved first: a full disk then fails before anything is overwritten.
InPlace WriteInPlace(const std::string& path, const std::string& bytes, int& error) {
    int fd = ::open(path.c_str(), O_WRONLY | O_CLOEXEC | O_NOFOLLOW);
    if (fd < 0) {
        error = errno;
        return InPlace::Refused;
    }
    struct stat st;
    if (::fstat(fd, &st) != 0 || !S_ISREG(st.st_mode)) {
        error = kNotRegularFile;
        ::close(fd);
        return InPlace::Refused;
    }
    const off_t oldSize = st.st_size;
    const auto newSize = static_cast<off_t>(bytes.size());
    if (newSize > oldSize) {
        const int reserved = ::posix_fallocate(fd, oldSize, newSize - oldSize);
        if (reserved != 0) {
            error = reserved;
            // The old content is untouched; only blocks past its end may have been added.
            if (::ftruncate(fd, oldSize) != 0) {
            }
            ::close(fd);
            return InPlace::Refused;
        }
    }
    bool ok = true;
    size_t done = 0;
    while (ok && done < bytes.size()) {
        ssize_t n =
            ::pwrite(fd, bytes.data() + done, bytes.size() - done, static_cast<off_t>(done));
        if (n < 0 && errno == EINTR) continue;
        if (n <= 0) {
            error = n < 0 ? errno : EIO;
            ok = false;
        } else {
            done += static_cast<size_t>(n);
        }
    }
    if (ok && ::ftruncate(fd, newSize) != 0) {
        error = errno;
        ok = false;
    }
    if (ok && ::fsync(fd) != 0) {
        error = errno;
        ok = false;
    }
    if (::close(fd) != 0 && ok) {
        error = errno;
        ok = false;
    }
    return ok ? InPlace::Done : InPlace::Broken;
}

// A complete, flushed copy of the content in `folder`, named after the file; the copy's path,
// or empty with `error` set.
std::string WriteCopy(const std::string& folder, const std::string& name, const std::string& bytes,
                      int& error) {
    std::string tmpl = folder + "/" + name + ".XXXXXX";
    std::vector<char> tmp(tmpl.begin(), tmpl.end());
    tmp.push_back('\0');
    int fd = ::mkostemp(tmp.data(), O_CLOEXEC);
    if (fd < 0) {
        error = errno;
        return std::string();
    }
    bool ok = WriteAll(fd, bytes) && ::fsync(fd) == 0;
    if (!ok) error = errno;
    if (::close(fd) != 0 && ok) {
        error = errno;
        ok = false;
    }
    if (!ok) {
        ::unlink(tmp.data());
        return std::string();
    }
    return tmp.data();
}

// Temporaries that killed writes of this target left behind: exactly ".<name>." plus the six
// letters or digits mkstemp fills in, a regular file of this user, unchanged for a minute. A live
// write changes its temporary far more often than that, so only leftovers match.
void RemoveStaleTemporaries(const std::string& folder, const std::string& name) {
    DIR* dir = ::opendir(folder.c_str());
    if (!dir) return;
    const std::string prefix = "." + name + ".";
    const time_t now = ::time(nullptr);
    while (const dirent* entry = ::readdir(dir)) {
        const std::string file = entry->d_name;
        if (file.size() != prefix.size() + 6 || file.compare(0, prefix.size(), prefix) != 0)
            continue;
        bool generated = true;
        for (size_t i = prefix.size(); i < file.size(); ++i) {
            const char c = file[i];
            generated = generated && ((c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') ||
                                      (c >= '0' && c <= '9'));
        }
        struct stat st;
        if (!generated || ::fstatat(::dirfd(dir), file.c_str(), &st, AT_SYMLINK_NOFOLLOW) != 0 ||
            !S_ISREG(st.st_mode) || st.st_uid != ::geteuid() || now - st.st_mtime < 60)
            continue;
        ::unlinkat(::dirfd(dir), file.c_str(), 0);
    }
    ::closedir(dir);
}

}  // namespace

bool AtomicWriteFile(const std::string& path, const std::string& bytes, InPlaceFallback fallback,
                     WriteFailure* failureOut) {
    WriteFailure ignored;
    WriteFailure& failure = failureOut ? *failureOut : ignored;
    failure = WriteFailure();
    if (path.empty()) {
        failure.error = ENOENT;
        return false;
    }
    const std::string target = ResolveTarget(path);
    struct stat st;
    const bool exists = ::stat(target.c_str(), &st) == 0;
    if (exists && !S_ISREG(st.st_mode)) {
        failure.error = S_ISDIR(st.st_mode) ? EISDIR : kNotRegularFile;
        return false;
    }
    const bool mayRewrite = fallback == InPlaceFallback::Allowed && exists;

    size_t slash = target.rfind('/');
    const std::string folder =
        slash == std::string::npos ? std::string() : target.substr(0, slash + 1);
    const std::string name = slash == std::string::npos ? target : target.substr(slash + 1);
    std::string tmpl = folder + "." + name + ".XXXXXX";
    std::vector<char> tmp(tmpl.begin(), tmpl.end());
    tmp.push_back('\0');

    int fd = ::mkostemp(tmp.data(), O_CLOEXEC);
    if (fd < 0) {
        failure.error = errno;
        if (!mayRewrite || (errno != EACCES && errno != EROFS && errno != EPERM) ||
            ::access(target.c_str(), W_OK) != 0)
            return false;
        // The folder takes no new file: the complete copy goes to the state folder first.
        const std::string state = UserStateFolder();
        const std::string copy =
            state.empty() ? std::string() : WriteCopy(state, name, bytes, failure.error);
        if (copy.empty()) return false;
        const InPlace result = WriteInPlace(target, bytes, failure.error);
        if (result == InPlace::Broken)
            failure.keptCopy = copy;
        else
            ::unlink(copy.c_str());
        return result == InPlace::Done;
    }
    mode_t mode = exists ? (st.st_mode & 07777) : (0666 & ~CurrentUmask());
    bool ok = WriteAll(fd, bytes) && ::fchmod(fd, mode) == 0 && ::fsync(fd) == 0;
    if (!ok) failure.error = errno;
    if (::close(fd) != 0 && ok) {
        failure.error = errno;
        ok = false;
    }
    if (!ok) {
        ::unlink(tmp.data());
        return false;
    }
    const std::string tidyFolder = folder.empty() ? "." : folder;
    // Every name of a hard-linked file must see the new text: a rename would give this name a
    // new file and leave the others with the old one. The temporary is the complete copy.
    if (mayRewrite && st.st_nlink > 1) {
        int error = 0;
        const InPlace result = WriteInPlace(target, bytes, error);
        if (result == InPlace::Done) {
            ::unlink(tmp.data());
            RemoveStaleTemporaries(tidyFolder, name);
            return true;
        }
        if (result == InPlace::Broken) {
            failure.error = error;
            failure.keptCopy = tmp.data();
            return false;
        }
        // A file the user may not write (read-only, and Replace anyway was answered) is
        // replaced by the rename below; any other refusal is reported.
        if (error != EACCES && error != EPERM) {
            failure.error = error;
            ::unlink(tmp.data());
            return false;
        }
    }
    if (::rename(tmp.data(), target.c_str()) == 0) {
        RemoveStaleTemporaries(tidyFolder, name);
        return true;
    }
    failure.error = errno;
    ::unlink(tmp.data());
    return false;
}

namespace {

// Reads an open descriptor to its end; `idleMs` < 0 waits for data as long as it takes.
bool ReadToEnd(int fd, std::string& out, int idleMs, int& error) {
    return ReadDescriptorBlocks(
        fd, idleMs, [&out](const char* bytes, size_t n) { out.append(bytes, n); }, &error);
}

bool ReadPath(const std::string& path, std::string& bytes, bool pipes, int idleMs, int* errorOut) {
    int ignored = 0;
    int& error = errorOut ? *errorOut : ignored;
    error = 0;
    // Without O_NONBLOCK, opening a named pipe waits for a writer, for ever if none comes.
    int fd = ::open(path.c_str(), O_RDONLY | O_CLOEXEC | O_NONBLOCK | O_NOCTTY);
    if (fd < 0) {
        error = errno;
        return false;
    }
    struct stat st;
    if (::fstat(fd, &st) != 0) {
        error = errno;
        ::close(fd);
        return false;
    }
    const bool regular = S_ISREG(st.st_mode);
    if (!regular && !(pipes && S_ISFIFO(st.st_mode))) {
        error = S_ISDIR(st.st_mode) ? EISDIR : kNotRegularFile;
        ::close(fd);
        return false;
    }
    std::string out;
    if (regular) {
        out.reserve(static_cast<size_t>(st.st_size));
        ::fcntl(fd, F_SETFL, ::fcntl(fd, F_GETFL) & ~O_NONBLOCK);
    }
    const bool ok = ReadToEnd(fd, out, regular ? -1 : idleMs, error);
    ::close(fd);
    if (ok) bytes.swap(out);
    return ok;
}

}  // namespace

bool ReadWholeFile(const std::string& path, std::string& bytes, int* error) {
    return ReadPath(path, bytes, false, -1, error);
}

bool ReadFileOrPipe(const std::string& path, std::string& bytes, int idleMilliseconds, int* error) {
    return ReadPath(path, bytes, true, idleMilliseconds, error);
}

// Large enough that a long text comes in few blocks.
constexpr size_t kBlockBytes = 1 << 20;

bool ReadDescriptorBlocks(int fd, int idleMs,
                          const std::function<void(const char* bytes, size_t length)>& sink,
                          int* errorOut) {
    int ignored = 0;
    int& error = errorOut ? *errorOut : ignored;
    // Not zeroed: a small file touches only the pages it fills.
    const std::unique_ptr<char[]> buffer(new char[kBlockBytes]);
    for (;;) {
        if (idleMs >= 0) {
            pollfd p{fd, POLLIN, 0};
            const int ready = ::poll(&p, 1, idleMs);
            if (ready < 0) {
                if (errno == EINTR) continue;
                error = errno;
                return false;
            }
            if (ready == 0) {
                error = kNothingCame;
                return false;
            }
        }
        const ssize_t n = ::read(fd, buffer.get(), kBlockBytes);
        if (n < 0) {
            if (errno == EINTR || errno == EAGAIN) continue;
            error = errno;
            return false;
        }
        if (n == 0) return true;
        sink(buffer.get(), static_cast<size_t>(n));
    }
}

std::string DescribeFileError(int error, bool writing) {
    switch (error) {
        case kNotRegularFile:
            return "it is not a regular file";
        case kNothingCame:
            return "nothing came from it";
        case ENOSPC:
            return "the disk is full";
        case EDQUOT:
            return "your disk quota is used up";
        case EACCES:
        case EPERM:
            return writing ? "you do not have permission to write there"
                           : "you do not have permission to read it";
        case EROFS:
            return "the disk is read-only";
        case ENOENT:
            return writing ? "the folder does not exist or cannot hold files"
                           : "the file does not exist";
        case ENOTDIR:
            return "a part of the path is not a folder";
        case EISDIR:
            return "it is a folder";
        case ENAMETOOLONG:
            return "the name is too long";
        case EFBIG:
            return "the file is too large";
        case EIO:
            return "the disk reported an error";
        case ETXTBSY:
        case EBUSY:
            return "the file is in use";
        case ELOOP:
            return "the path has too many symbolic links";
        default:
            return std::strerror(error);
    }
}

std::string UserStateFolder() {
    // Only a folder that nobody else can read or plant files in: it holds the user's text.
    std::vector<std::string> candidates;
    const char* state = std::getenv("XDG_STATE_HOME");
    if (state && state[0] == '/') candidates.push_back(std::string(state) + "/parlance");
    const char* home = std::getenv("HOME");
    if (home && home[0] == '/') candidates.push_back(std::string(home) + "/.local/state/parlance");
    const std::string account = AccountHomeFolder();
    if (!account.empty()) candidates.push_back(account + "/.local/state/parlance");
    candidates.push_back(TemporaryUserFolder("state"));
    return FirstPrivateFolder(candidates);
}
