#include "app/shell/instance_lock.h"

#include <fcntl.h>
#include <poll.h>
#include <sys/file.h>
#include <sys/socket.h>
#include <sys/stat.h>
#include <sys/un.h>
#include <unistd.h>

#include <algorithm>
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
// A launch sends its whole message at once: one that takes longer is dropped.
constexpr auto kClientTime = std::chrono::seconds(2);
// Launches read side by side; more wait in the listening queue.
constexpr size_t kMaxClients = 16;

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
        // Wakes the listening thread.
        if (wake_[1] >= 0 && ::write(wake_[1], "x", 1) < 0) {
        }
        if (thread_.joinable()) thread_.join();
        ::close(listen_);
        ::unlink(socket_.c_str());
        ::rmdir(socket_.substr(0, socket_.rfind('/')).c_str());
    }
    for (int fd : wake_)
        if (fd >= 0) ::close(fd);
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
    if (::pipe2(wake_, O_CLOEXEC) != 0) {
        ::close(listen_);
        listen_ = -1;
        return;
    }
    handler_ = std::move(handler);
    thread_ = std::thread([this] { Serve(); });
}

namespace {

// One launch being read: a slow or silent one is dropped at its deadline, however many bytes
// it dribbles, and never holds back the others.
struct Client {
    int fd;
    std::chrono::steady_clock::time_point deadline;
    std::string bytes;
};

// The arguments of a whole message (the greeting, arguments each ended, within the bound);
// false for anything else.
bool ParseMessage(const std::string& bytes, std::vector<std::string>* args) {
    const size_t greeting = sizeof kGreeting - 1;
    if (bytes.size() > kMaxMessage || bytes.compare(0, greeting, kGreeting) != 0) return false;
    if (bytes.size() > greeting && bytes.back() != '\0') return false;
    for (size_t at = greeting; at < bytes.size();) {
        const size_t end = bytes.find('\0', at);
        args->push_back(bytes.substr(at, end - at));
        at = end + 1;
    }
    return true;
}

}  // namespace

void InstanceLock::Serve() {
    std::vector<Client> clients;
    for (;;) {
        const auto now = std::chrono::steady_clock::now();
        // Clients past their deadline go before anything else is read.
        for (auto c = clients.begin(); c != clients.end();) {
            if (now < c->deadline) {
                ++c;
                continue;
            }
            ::close(c->fd);
            c = clients.erase(c);
        }
        int wait = -1;
        for (const Client& c : clients) {
            const auto left =
                std::chrono::duration_cast<std::chrono::milliseconds>(c.deadline - now).count();
            wait = wait < 0 ? static_cast<int>(left) : std::min(wait, static_cast<int>(left));
        }
        std::vector<pollfd> fds;
        fds.push_back({wake_[0], POLLIN, 0});
        fds.push_back({listen_, static_cast<short>(clients.size() < kMaxClients ? POLLIN : 0), 0});
        for (const Client& c : clients) fds.push_back({c.fd, POLLIN, 0});
        if (::poll(fds.data(), fds.size(), wait + (wait >= 0 ? 1 : 0)) < 0) {
            if (errno == EINTR) continue;
            break;
        }
        if (fds[0].revents) break;  // shut down
        // Read what each client has sent now; the message counts once it is closed.
        std::vector<std::vector<std::string>> ready;
        for (size_t i = 2; i < fds.size(); ++i) {
            if (!fds[i].revents) continue;
            Client& c = clients[i - 2];
            char buf[4096];
            const ssize_t n = ::recv(c.fd, buf, sizeof buf, MSG_DONTWAIT);
            if (n < 0 && (errno == EINTR || errno == EAGAIN)) continue;
            if (n > 0) c.bytes.append(buf, static_cast<size_t>(n));
            if (n > 0 && c.bytes.size() <= kMaxMessage) continue;
            std::vector<std::string> args;
            if (n == 0 && ParseMessage(c.bytes, &args)) ready.push_back(std::move(args));
            ::close(c.fd);
            c.fd = -1;
        }
        clients.erase(std::remove_if(clients.begin(), clients.end(),
                                     [](const Client& c) { return c.fd < 0; }),
                      clients.end());
        for (const auto& args : ready) handler_(args);
        if (!(fds[1].revents & POLLIN)) continue;
        const int client = ::accept4(listen_, nullptr, nullptr, SOCK_CLOEXEC | SOCK_NONBLOCK);
        if (client < 0) {
            if (errno == EINTR || errno == ECONNABORTED || errno == EAGAIN) continue;
            break;
        }
        // Only the same user may bring this window up.
        if (!SameUser(client)) {
            ::close(client);
            continue;
        }
        clients.push_back({client, std::chrono::steady_clock::now() + kClientTime, {}});
    }
    for (const Client& c : clients) ::close(c.fd);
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
