/*
 * Forks a child that writes without end and reports over a pipe: 's' once, then 'w' after each
 * finished write. The parent reads one byte per wait, so its waits have to follow that order:
 * WaitStarted first, then WaitWriteDone. MeasureChildWrites uses the same steps to time the
 * writes.
 */
#include "tests/support/writing_child.h"

#include <algorithm>
#include <cerrno>
#include <csignal>

#include <poll.h>
#include <sys/wait.h>
#include <unistd.h>

namespace {

// Only a hang: a child that reports nothing in this time is stuck, not slow.
constexpr int kHangMs = 120000;

void Tell(int fd, char what) {
    while (::write(fd, &what, 1) < 0 && errno == EINTR) {
    }
}

}  // namespace

WritingChild::WritingChild(const std::function<void(int version)>& write, int first) {
    int fds[2];
    if (::pipe(fds) != 0) return;
    m_pid = ::fork();
    if (m_pid == 0) {
        ::close(fds[0]);
        Tell(fds[1], 's');
        // With `first` 0 the versions run 0, 1, 0, 1. The loop has no end, so the child never
        // returns into the test's code.
        for (int version = first;; version = 1 - version) {
            write(version);
            Tell(fds[1], 'w');
        }
    }
    ::close(fds[1]);
    m_fd = fds[0];
    // Without a child the pipe is given up, and the waits return false at once.
    if (m_pid < 0) {
        ::close(m_fd);
        m_fd = -1;
    }
}

WritingChild::~WritingChild() {
    Kill();
    if (m_fd >= 0) ::close(m_fd);
}

bool WritingChild::WaitByte(char expected) {
    if (m_fd < 0) return false;
    pollfd p{m_fd, POLLIN, 0};
    int ready;
    while ((ready = ::poll(&p, 1, kHangMs)) < 0 && errno == EINTR) {
    }
    if (ready <= 0) return false;
    char got = 0;
    ssize_t n;
    while ((n = ::read(m_fd, &got, 1)) < 0 && errno == EINTR) {
    }
    // The parent closed its writing end, so a dead child shows up as end of file (n is 0) instead
    // of a hang.
    return n == 1 && got == expected;
}

bool WritingChild::WaitStarted() {
    return WaitByte('s');
}

// Reports queue in the pipe: after a pause this takes the oldest unread one, which may be of a
// write long finished.
bool WritingChild::WaitWriteDone() {
    return WaitByte('w');
}

bool WritingChild::Kill() {
    // Makes a second call harmless, such as the destructor's after an explicit Kill.
    if (m_pid <= 0) return false;
    ::kill(m_pid, SIGKILL);
    int status = 0;
    pid_t r;
    while ((r = ::waitpid(m_pid, &status, 0)) < 0 && errno == EINTR) {
    }
    m_pid = -1;
    return r > 0 && WIFSIGNALED(status) && WTERMSIG(status) == SIGKILL;
}

bool MeasureChildWrites(const std::function<void(int version)>& write, WriteTimes* times) {
    using Clock = std::chrono::steady_clock;
    using std::chrono::duration_cast;
    using std::chrono::microseconds;
    // The shortest of a few children: the figure is how long a write needs, not how long the
    // machine happened to be busy elsewhere.
    microseconds first = microseconds::max(), later = microseconds::max();
    for (int sample = 0; sample < 3; ++sample) {
        WritingChild child(write, sample % 2);
        if (!child.Ok() || !child.WaitStarted()) return false;
        const auto started = Clock::now();
        if (!child.WaitWriteDone()) return false;
        const auto firstDone = Clock::now();
        if (!child.WaitWriteDone()) return false;
        const auto secondDone = Clock::now();
        first = std::min(first, duration_cast<microseconds>(firstDone - started));
        later = std::min(later, duration_cast<microseconds>(secondDone - firstDone));
    }
    times->first = first;
    times->later = later;
    return true;
}
