#include "platform/piper/piper_helper.h"

#include <fcntl.h>
#include <signal.h>
#include <sys/socket.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cerrno>
#include <cstdint>
#include <cstring>

#include "platform/piper/piper_spawn.h"

namespace {

// Far more than any sentence's audio: a larger length is a broken helper, not a frame.
constexpr uint32_t kLargestFrame = 256u << 20;

}  // namespace

PiperHelper::~PiperHelper() {
    Stop();
}

bool PiperHelper::Start(const std::string& python, const std::string& script, std::string* error) {
    Stop();
    // A socket rather than pipes: sending to a helper that died must fail, not raise SIGPIPE.
    pid_t pid = -1;
    int fd = -1;
    if (!SpawnPiperProgram(python, script, nullptr, SOCK_STREAM, true, &pid, &fd, error))
        return false;
    pid_ = pid;
    owner_ = getpid();
    fd_ = fd;
    return true;
}

void PiperHelper::Adopt(int fd) {
    Stop();
    pid_ = -1;
    owner_ = getpid();
    fd_ = fd;
}

bool PiperHelper::Running() const {
    return fd_ >= 0 && owner_ == getpid();
}

bool PiperHelper::Send(char kind, const std::string& payload) {
    if (!Running()) return false;
    std::string frame(5, '\0');
    const uint32_t length = static_cast<uint32_t>(payload.size() + 1);
    for (int i = 0; i < 4; ++i) frame[i] = static_cast<char>((length >> (8 * i)) & 0xff);
    frame[4] = kind;
    frame += payload;
    size_t sent = 0;
    while (sent < frame.size()) {
        const ssize_t n = send(fd_, frame.data() + sent, frame.size() - sent, MSG_NOSIGNAL);
        if (n < 0 && errno == EINTR) continue;
        if (n <= 0) {
            Reap(false);
            return false;
        }
        sent += static_cast<size_t>(n);
    }
    return true;
}

bool PiperHelper::ReadAll(char* to, size_t count) {
    size_t got = 0;
    while (got < count) {
        const ssize_t n = read(fd_, to + got, count - got);
        if (n < 0 && errno == EINTR) continue;
        if (n <= 0) return false;
        got += static_cast<size_t>(n);
    }
    return true;
}

bool PiperHelper::Read(char* kind, std::string* payload) {
    if (!Running()) return false;
    unsigned char head[4];
    if (!ReadAll(reinterpret_cast<char*>(head), 4)) {
        Reap(true);
        return false;
    }
    const uint32_t length =
        head[0] | (head[1] << 8) | (head[2] << 16) | (static_cast<uint32_t>(head[3]) << 24);
    if (length == 0 || length > kLargestFrame) {
        Stop();
        return false;
    }
    payload->resize(length - 1);
    if (!ReadAll(kind, 1) || (length > 1 && !ReadAll(payload->data(), length - 1))) {
        Reap(true);
        return false;
    }
    return true;
}

void PiperHelper::Reap(bool wait) {
    if (fd_ >= 0) close(fd_);
    fd_ = -1;
    if (pid_ <= 0 || owner_ != getpid()) {
        pid_ = -1;
        return;
    }
    // A helper whose end of the socket closed is ending; one that is only stuck is killed.
    int status = 0;
    pid_t done = 0;
    if (wait) {
        while ((done = waitpid(pid_, &status, 0)) < 0 && errno == EINTR) {
        }
    } else {
        done = waitpid(pid_, &status, WNOHANG);
        if (done == 0) {
            kill(pid_, SIGKILL);
            while (waitpid(pid_, &status, 0) < 0 && errno == EINTR) {
            }
        }
    }
    pid_ = -1;
}

void PiperHelper::Stop() {
    if (pid_ > 0 && owner_ == getpid()) {
        // Its input ends with the socket; the kill is for a helper that is in the middle of a
        // long sentence.
        kill(pid_, SIGKILL);
        Reap(true);
    } else {
        Abandon();
    }
}

void PiperHelper::Abandon() {
    if (fd_ >= 0) close(fd_);
    fd_ = -1;
    pid_ = -1;
    owner_ = 0;
}
