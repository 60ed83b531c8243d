#include "platform/piper/piper_forker.h"

#include <fcntl.h>
#include <signal.h>
#include <sys/socket.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>
#include <vector>

#include "platform/piper/piper_spawn.h"

PiperForker::~PiperForker() {
    Stop();
}

bool PiperForker::Start(const std::string& python, const std::string& script, std::string* error) {
    if (Running()) return true;
    Stop();
    // Datagrams: the parts ask side by side, and each request arrives whole with its socket.
    pid_t pid = -1;
    int fd = -1;
    if (!SpawnPiperProgram(python, script, "--forker", SOCK_SEQPACKET, false, &pid, &fd, error))
        return false;
    pid_ = pid;
    owner_ = getpid();
    fd_ = fd;
    return true;
}

bool PiperForker::Running() {
    if (pid_ <= 0 || owner_ != getpid()) return false;
    int status = 0;
    // It ends by itself when it has been idle a while.
    if (waitpid(pid_, &status, WNOHANG) == 0) return true;
    pid_ = -1;
    if (fd_ >= 0) close(fd_);
    fd_ = -1;
    return false;
}

int PiperForker::Fork(const std::string& request) {
    if (fd_ < 0) return -1;
    int fds[2];
    if (socketpair(AF_UNIX, SOCK_STREAM | SOCK_CLOEXEC, 0, fds) != 0) return -1;
    iovec data{const_cast<char*>(request.data()), request.size()};
    alignas(cmsghdr) char control[CMSG_SPACE(sizeof(int))] = {};
    msghdr message{};
    message.msg_iov = &data;
    message.msg_iovlen = 1;
    message.msg_control = control;
    message.msg_controllen = sizeof control;
    cmsghdr* passed = CMSG_FIRSTHDR(&message);
    passed->cmsg_level = SOL_SOCKET;
    passed->cmsg_type = SCM_RIGHTS;
    passed->cmsg_len = CMSG_LEN(sizeof(int));
    std::memcpy(CMSG_DATA(passed), &fds[1], sizeof(int));
    ssize_t sent = -1;
    while ((sent = sendmsg(fd_, &message, MSG_NOSIGNAL)) < 0 && errno == EINTR) {
    }
    close(fds[1]);
    if (sent < 0) {
        close(fds[0]);
        return -1;
    }
    return fds[0];
}

void PiperForker::Stop() {
    if (fd_ >= 0) close(fd_);
    fd_ = -1;
    if (pid_ > 0 && owner_ == getpid()) {
        // Its input ends with the socket; the kill is for one in the middle of a load.
        kill(pid_, SIGKILL);
        while (waitpid(pid_, nullptr, 0) < 0 && errno == EINTR) {
        }
    }
    pid_ = -1;
    owner_ = 0;
}
