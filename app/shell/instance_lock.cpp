#include "app/shell/instance_lock.h"

#include <fcntl.h>
#include <sys/file.h>
#include <sys/socket.h>
#include <sys/stat.h>
#include <sys/un.h>
#include <unistd.h>

#include <cerrno>
#include <chrono>
#include <cstdlib>
#include <cstring>

#include "settings/private_folder.h"

namespace {

// What a launch sends: this line, then each argument ended by a NUL byte.
const char kGreeting[] = "parlance-launch 1\n";
// A few file names at most; a longer message is dropped whole rather than cut.
constexpr size_t kMaxMessage = 64 * 1024;

// The socket lies in a folder of its own that only this user may enter, whatever the folder of
// the lock allows: nobody else can connect, nor put a socket of theirs in its place.
std::string SocketFolder(const std::string& folder, const std::string& name) {
    return folder + "/" + name + ".d";
}

std::string SocketPath(const std::string& folder, const std::string& name) {
    return SocketFolder(folder, name) + "/socket";
}

bool MakeSocketFolder(const std::string& folder) {
    if (::mkdir(folder.c_str(), 0700) != 0 && errno != EEXIST) return false;
    struct stat st;
    if (::lstat(folder.c_str(), &st) != 0 || !S_ISDIR(st.st_mode) || st.st_uid != ::geteuid())
        return false;
    return (st.st_mode & 0077) == 0 || ::chmod(folder.c_str(), 0700) == 0;
}

bool SameUser(int fd) {
    ucred peer{};
    socklen_t length = sizeof peer;
    return ::getsockopt(fd, SOL_SOCKET, SO_PEERCRED, &peer, &length) == 0 &&
           peer.uid == ::geteuid();
}

bool FillAddress(const std::string& path, sockaddr_un* address) {
    std::memset(address, 0, sizeof *address);
    address->sun_family = AF_UNIX;
    if (path.size() >= sizeof address->sun_path) return false;
    std::memcpy(address->sun_path, path.c_str(), path.size() + 1);
    return true;
}

bool SendAll(int fd, const std::string& bytes) {
    size_t done = 0;
    while (done < bytes.size()) {
        const ssize_t n = ::send(fd, bytes.data() + done, bytes.size() - done, MSG_NOSIGNAL);
        if (n < 0 && errno == EINTR) continue;
        if (n <= 0) return false;
        done += static_cast<size_t>(n);
    }
    return true;
}

// The lock file, this user's own regular file. Another user's file or a link planted in its
// place (the folder is private, so only a former run or root could) is removed and made anew:
// a link would make us create or lock a file where it points, another user's held lock would
// keep us from starting.
int OpenOwnLockFile(const std::string& path) {
    for (int attempt = 0; attempt < 3; ++attempt) {
        const int fd = ::open(
            path.c_str(), O_RDWR | O_CREAT | O_CLOEXEC | O_NOFOLLOW | O_NOCTTY | O_NONBLOCK, 0600);
        struct stat st;
        if (fd >= 0 && ::fstat(fd, &st) == 0 && S_ISREG(st.st_mode) && st.st_uid == ::geteuid())
            return fd;
        if (fd < 0 && errno != ELOOP && errno != ENXIO && errno != EISDIR) return -1;
        if (fd >= 0) ::close(fd);
        if (::unlink(path.c_str()) != 0 && ::rmdir(path.c_str()) != 0) return -1;
    }
    return -1;
}

}  // namespace

InstanceLock::~InstanceLock() {
    if (listen_ >= 0) {
        // Wakes the accept call of the listening thread.
        ::shutdown(listen_, SHUT_RDWR);
        if (thread_.joinable()) thread_.join();
        ::close(listen_);
        ::unlink(socket_.c_str());
        ::rmdir(socket_.substr(0, socket_.rfind('/')).c_str());
    }
    if (fd_ >= 0) ::close(fd_);  // releases the lock
}

std::string InstanceLock::DefaultFolder() {
    // A folder that others can write to would let them plant the lock or the socket's folder.
    std::vector<std::string> candidates;
    for (const char* variable : {"XDG_RUNTIME_DIR", "XDG_CACHE_HOME"})
        if (const char* value = std::getenv(variable)) candidates.push_back(value);
    if (const char* home = std::getenv("HOME"); home && home[0] == '/')
        candidates.push_back(std::string(home) + "/.cache");
    const std::string account = AccountHomeFolder();
    if (!account.empty()) candidates.push_back(account + "/.cache");
    candidates.push_back(TemporaryUserFolder("runtime"));
    return FirstPrivateFolder(candidates);
}

bool InstanceLock::Acquire(const std::string& folder, const std::string& name) {
    if (!MakePrivateFolder(folder)) return true;
    path_ = folder + "/" + name;
    socket_ = SocketPath(folder, name);
    fd_ = OpenOwnLockFile(path_);
    if (fd_ < 0) return true;
    while (::flock(fd_, LOCK_EX | LOCK_NB) != 0) {
        if (errno == EINTR) continue;
        if (errno == EWOULDBLOCK) {
            ::close(fd_);
            fd_ = -1;
            return false;
        }
        return true;  // a folder without locking: run rather than refuse
    }
    return true;
}

void InstanceLock::Listen(std::function<void(const std::vector<std::string>&)> handler) {
    sockaddr_un address;
    if (fd_ < 0 || !FillAddress(socket_, &address)) return;
    if (!MakeSocketFolder(socket_.substr(0, socket_.rfind('/')))) return;
    // A socket left by an instance that was killed; the lock says none runs now.
    ::unlink(socket_.c_str());
    listen_ = ::socket(AF_UNIX, SOCK_STREAM | SOCK_CLOEXEC, 0);
    if (listen_ < 0) return;
    const bool bound = ::bind(listen_, reinterpret_cast<sockaddr*>(&address), sizeof address) == 0;
    if (bound) ::chmod(socket_.c_str(), 0600);
    if (!bound || ::listen(listen_, 8) != 0) {
        ::close(listen_);
        listen_ = -1;
        return;
    }
    handler_ = std::move(handler);
    thread_ = std::thread([this] { Serve(); });
}

void InstanceLock::Serve() {
    for (;;) {
        const int client = ::accept4(listen_, nullptr, nullptr, SOCK_CLOEXEC);
        if (client < 0) {
            if (errno == EINTR || errno == ECONNABORTED) continue;
            return;  // shut down
        }
        // Only the same user may bring this window up, and a silent client cannot hold the
        // listener for long.
        const timeval wait{2, 0};
        ::setsockopt(client, SOL_SOCKET, SO_RCVTIMEO, &wait, sizeof wait);
        std::string bytes;
        bool complete = false;
        if (SameUser(client)) {
            char buf[4096];
            for (;;) {
                const ssize_t n = ::recv(client, buf, sizeof buf, 0);
                if (n < 0 && errno == EINTR) continue;
                if (n == 0) complete = true;
                if (n <= 0) break;
                bytes.append(buf, static_cast<size_t>(n));
                if (bytes.size() > kMaxMessage) break;
            }
        }
        ::close(client);
        // Only a whole message counts: the greeting, arguments each ended, within the bound.
        const size_t greeting = sizeof kGreeting - 1;
        if (!complete || bytes.size() > kMaxMessage || bytes.compare(0, greeting, kGreeting) != 0)
            continue;
        if (bytes.size() > greeting && bytes.back() != '\0') continue;
        std::vector<std::string> args;
        size_t at = greeting;
        while (at < bytes.size()) {
            const size_t end = bytes.find('\0', at);
            if (end == std::string::npos) break;
            args.push_back(bytes.substr(at, end - at));
            at = end + 1;
        }
        handler_(args);
    }
}

bool InstanceLock::HandOver(const std::string& folder, const std::string& name,
                            const std::vector<std::string>& args) {
    sockaddr_un address;
    if (!FillAddress(SocketPath(folder, name), &address)) return false;
    std::string message = kGreeting;
    for (const std::string& a : args) message += a + '\0';
    // The running instance may have taken the lock a moment ago and not be listening yet.
    const auto end = std::chrono::steady_clock::now() + std::chrono::seconds(5);
    do {
        const int fd = ::socket(AF_UNIX, SOCK_STREAM | SOCK_CLOEXEC, 0);
        if (fd < 0) return false;
        if (::connect(fd, reinterpret_cast<sockaddr*>(&address), sizeof address) == 0) {
            // The file names go only to a listener of this user.
            const bool sent = SameUser(fd) && SendAll(fd, message);
            ::close(fd);
            return sent;
        }
        ::close(fd);
        ::usleep(50 * 1000);
    } while (std::chrono::steady_clock::now() < end);
    return false;
}
