/*
 * Runs a program and hands its standard output and error, merged, to a callback line by line. Run
 * blocks until the output ends and the program has exited; meanwhile another thread may call
 * Cancel or Pid, which share m_pid and m_cancelled with it under m_lock. A cancel sticks: later
 * runs return at once as cancelled until Reset is called.
 */
#include "platform/piper/child_lines.h"

#include <fcntl.h>
#include <poll.h>
#include <signal.h>
#include <sys/prctl.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>

extern char** environ;

// `line` is called on the calling thread, without the lock held. When the program could not be
// run, `started` keeps its default and `error` says why. argv[0] must be a path, as execve does
// not search PATH.
ChildLines::Result ChildLines::Run(const std::vector<std::string>& argv, const LineFunction& line,
                                   const std::vector<std::string>& extraEnv) {
    Result result;
    if (argv.empty()) {
        result.error = "nothing to run";
        return result;
    }
    // Everything is prepared before fork: the child only calls async-signal-safe functions.
    std::vector<char*> args;
    args.reserve(argv.size() + 1);
    for (const std::string& a : argv) args.push_back(const_cast<char*>(a.c_str()));
    args.push_back(nullptr);
    std::vector<std::string> envStrings;
    for (char** e = environ; e && *e; ++e) {
        const std::string entry = *e;
        bool replaced = false;
        // The name is compared with its '=', so an extra "PATH=/bin" replaces "PATH=/usr/bin" but
        // not "PATHX=1".
        for (const std::string& extra : extraEnv)
            if (entry.compare(0, extra.find('=') + 1, extra, 0, extra.find('=') + 1) == 0)
                replaced = true;
        if (!replaced) envStrings.push_back(entry);
    }
    for (const std::string& extra : extraEnv) envStrings.push_back(extra);
    std::vector<char*> env;
    env.reserve(envStrings.size() + 1);
    // Pointers are taken only once envStrings is complete, since growing it could move the
    // strings.
    for (const std::string& e : envStrings) env.push_back(const_cast<char*>(e.c_str()));
    env.push_back(nullptr);

    int pipeFds[2];
    if (::pipe2(pipeFds, O_CLOEXEC) != 0) {
        result.error = std::strerror(errno);
        return result;
    }
    int errorPipe[2];  // carries errno when exec fails
    if (::pipe2(errorPipe, O_CLOEXEC) != 0) {
        result.error = std::strerror(errno);
        ::close(pipeFds[0]);
        ::close(pipeFds[1]);
        return result;
    }
    const pid_t parent = ::getpid();
    // Held from the check of m_cancelled until m_pid is set, so a Cancel either prevents the fork
    // or finds a process to kill.
    std::unique_lock<std::mutex> hold(m_lock);
    if (m_cancelled) {
        ::close(pipeFds[0]);
        ::close(pipeFds[1]);
        ::close(errorPipe[0]);
        ::close(errorPipe[1]);
        result.started = true;
        result.cancelled = true;
        return result;
    }
    const pid_t pid = ::fork();
    if (pid == 0) {
        ::prctl(PR_SET_PDEATHSIG, SIGKILL);
        // If the parent died before prctl took effect, no death signal would come, so the child
        // leaves by itself.
        if (::getppid() != parent) ::_exit(127);
        // A process group of its own: a kill reaches the program's own children too.
        ::setpgid(0, 0);
        const int null = ::open("/dev/null", O_RDONLY);
        if (null >= 0) ::dup2(null, 0);
        ::dup2(pipeFds[1], 1);
        ::dup2(pipeFds[1], 2);
        ::execve(args[0], args.data(), env.data());
        // Saved first, because write may change errno.
        const int code = errno;
        ssize_t ignored = ::write(errorPipe[1], &code, sizeof code);
        (void)ignored;
        ::_exit(127);
    }
    ::close(pipeFds[1]);
    ::close(errorPipe[1]);
    if (pid < 0) {
        result.error = std::strerror(errno);
        ::close(pipeFds[0]);
        ::close(errorPipe[0]);
        return result;
    }
    m_pid = pid;
    hold.unlock();

    int execErrno = 0;
    // Blocks until exec is decided: success closes the child's end of the pipe and the read
    // returns 0, failure delivers the errno.
    const bool execFailed = ::read(errorPipe[0], &execErrno, sizeof execErrno) ==
                            static_cast<ssize_t>(sizeof execErrno);
    ::close(errorPipe[0]);

    std::string pending;
    char buffer[4096];
    // Ends when every copy of the write end is closed, so a process the program leaves behind with
    // its output open keeps this loop going.
    for (;;) {
        const ssize_t n = ::read(pipeFds[0], buffer, sizeof buffer);
        if (n < 0 && errno == EINTR) continue;
        if (n <= 0) break;
        pending.append(buffer, static_cast<size_t>(n));
        size_t start = 0;
        // After "ab\ncd", "ab" is handed on and "cd" waits for the rest of its line.
        for (size_t end; (end = pending.find('\n', start)) != std::string::npos; start = end + 1)
            if (line) line(pending.substr(start, end - start));
        pending.erase(0, start);
    }
    // A last line without a newline still counts.
    if (!pending.empty() && line) line(pending);
    ::close(pipeFds[0]);

    // Waited for without reaping first, so that Cancel never signals a reused process id.
    siginfo_t info{};
    while (::waitid(P_PID, static_cast<id_t>(pid), &info, WEXITED | WNOWAIT) < 0 &&
           errno == EINTR) {
    }
    hold.lock();
    // The exited process still holds its id here; it is freed by the waitpid below, when Cancel
    // can no longer see it.
    m_pid = 0;
    result.cancelled = m_cancelled;
    hold.unlock();
    int status = 0;
    while (::waitpid(pid, &status, 0) < 0 && errno == EINTR) {
    }
    // Checked only now, so that the child whose exec failed is reaped as well.
    if (execFailed) {
        result.error = std::string("cannot run ") + argv[0] + ": " + std::strerror(execErrno);
        return result;
    }
    result.started = true;
    if (WIFEXITED(status)) result.exitCode = WEXITSTATUS(status);
    if (WIFSIGNALED(status)) result.signal = WTERMSIG(status);
    return result;
}

void ChildLines::Cancel() {
    std::lock_guard<std::mutex> hold(m_lock);
    m_cancelled = true;
    // Zero must not get through: kill would then signal the caller's own process group. The
    // negative id reaches the child's group, the plain one the child itself if it has not yet made
    // that group.
    if (m_pid > 0) {
        ::kill(-m_pid, SIGKILL);
        ::kill(m_pid, SIGKILL);
    }
}

// Gives 0 once a run has ended. The id can go stale as soon as the lock is released.
pid_t ChildLines::Pid() const {
    std::lock_guard<std::mutex> hold(m_lock);
    return m_pid;
}

// Needed before the next Run after a Cancel; calling it during a run would make that run report no
// cancel.
void ChildLines::Reset() {
    std::lock_guard<std::mutex> hold(m_lock);
    m_cancelled = false;
}
