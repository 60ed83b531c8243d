#include "documents/child_import.h"

#include <cerrno>
#include <chrono>
#include <cstdint>
#include <cstring>
#include <string>
#include <vector>

#include <fcntl.h>
#include <poll.h>
#include <signal.h>
#include <spawn.h>
#include <sys/resource.h>
#include <sys/wait.h>
#include <unistd.h>

#include "documents/import_protocol.h"
#include "documents/importers.h"
#include "platform/program_module.h"

extern char** environ;

namespace {

using Clock = std::chrono::steady_clock;

ImportResult Failed(ImportStatus status) {
    ImportResult r;
    r.status = status;
    return r;
}

// The child's end of the pipe becomes its report descriptor; everything else the program holds
// open (the display, the lock, sound) stays out of it.
pid_t Spawn(const std::vector<std::string>& args, int reportFd) {
    std::vector<char*> argv;
    argv.reserve(args.size() + 1);
    for (const std::string& a : args) argv.push_back(const_cast<char*>(a.c_str()));
    argv.push_back(nullptr);
    posix_spawn_file_actions_t actions;
    posix_spawn_file_actions_init(&actions);
    posix_spawn_file_actions_addopen(&actions, 0, "/dev/null", O_RDONLY, 0);
    posix_spawn_file_actions_adddup2(&actions, reportFd, import_protocol::kReportFd);
    posix_spawn_file_actions_addclosefrom_np(&actions, import_protocol::kReportFd + 1);
    posix_spawnattr_t attr;
    posix_spawnattr_init(&attr);
    sigset_t all, none;
    sigfillset(&all);
    sigemptyset(&none);
    // The export ignores or catches some signals; the child starts with none of that.
    posix_spawnattr_setsigdefault(&attr, &all);
    posix_spawnattr_setsigmask(&attr, &none);
    posix_spawnattr_setflags(&attr, POSIX_SPAWN_SETSIGDEF | POSIX_SPAWN_SETSIGMASK);
    pid_t pid = -1;
    if (posix_spawn(&pid, argv[0], &actions, &attr, argv.data(), environ) != 0) pid = -1;
    posix_spawnattr_destroy(&attr);
    posix_spawn_file_actions_destroy(&actions);
    return pid;
}

int WaitFor(pid_t pid, rusage* usage) {
    int status = 0;
    while (::wait4(pid, &status, 0, usage) < 0 && errno == EINTR) {
    }
    return status;
}

// Reads the records of one child as they come.
class ReportReader {
  public:
    // False once the bytes cannot be a report (then the child is not to be believed).
    bool Take(const char* data, size_t n) {
        buffer_.append(data, n);
        while (!done_) {
            if (buffer_.size() < consumed_ + 1) break;
            const char tag = buffer_[consumed_];
            if (tag == import_protocol::kProgress) {
                if (buffer_.size() < consumed_ + 9) break;
                std::memcpy(&done, &buffer_[consumed_ + 1], 4);
                std::memcpy(&total, &buffer_[consumed_ + 5], 4);
                consumed_ += 9;
            } else if (tag == import_protocol::kResult) {
                if (buffer_.size() < consumed_ + 13) break;
                int32_t status;
                uint64_t length;
                std::memcpy(&status, &buffer_[consumed_ + 1], 4);
                std::memcpy(&length, &buffer_[consumed_ + 5], 8);
                if (status < 0 || status > static_cast<int32_t>(ImportStatus::OutOfMemory) ||
                    length > kMaxDocumentText)
                    return false;
                if (buffer_.size() < consumed_ + 13 + length) {
                    // The text is kept in the buffer as it arrives: one copy of it, no more.
                    if (buffer_.capacity() < consumed_ + 13 + length)
                        buffer_.reserve(consumed_ + 13 + length);
                    break;
                }
                // Nothing may follow the result.
                if (buffer_.size() > consumed_ + 13 + length) return false;
                result.status = static_cast<ImportStatus>(status);
                buffer_.erase(0, consumed_ + 13);
                result.text = std::move(buffer_);
                buffer_.clear();
                consumed_ = 0;
                done_ = true;
            } else {
                return false;
            }
            if (!done_ && consumed_ > 4096 && consumed_ == buffer_.size()) {
                buffer_.clear();
                consumed_ = 0;
            }
        }
        return !(done_ && !buffer_.empty());
    }
    bool Finished() const { return done_; }

    int32_t done = 0, total = 0;
    ImportResult result;

  private:
    std::string buffer_;
    size_t consumed_ = 0;
    bool done_ = false;
};

}  // namespace

ChildImportLimits DefaultChildImportLimits() {
    ChildImportLimits limits;
    // Address space, of which the libraries map much they never touch. Set when a document's
    // text could reach 1 GiB, and kept: no document that opened then is refused now.
    limits.memoryBytes = (size_t(3) << 30) + (size_t(256) << 20);
    limits.cpuSeconds = 300;
    limits.wallSeconds = 600;
    return limits;
}

std::string ChildImportProgram() {
    char exe[4096];
    const ssize_t n = ::readlink("/proc/self/exe", exe, sizeof exe - 1);
    const std::string executable = n > 0 ? std::string(exe, static_cast<size_t>(n)) : std::string();
    // Found where the modules are: beside the program in a build, in lib/parlance installed.
    const std::vector<std::string> folders = ProgramModuleFolders(executable);
    for (const std::string& folder : folders) {
        const std::string path = folder + "parlance-import";
        if (::access(path.c_str(), X_OK) == 0) return path;
    }
    // Never a bare name: it would be looked for in the current folder.
    return folders.empty() ? std::string() : folders.front() + "parlance-import";
}

ImportResult ImportDocumentInChild(const std::string& path, DocumentKind kind,
                                   const ImportProgress& progress,
                                   const ChildImportLimits& limits) {
    int fds[2];
    if (::pipe2(fds, O_CLOEXEC) != 0) return Failed(ImportStatus::Failed);
    const pid_t pid = Spawn({ChildImportProgram(), std::to_string(static_cast<int>(kind)), path,
                             std::to_string(limits.memoryBytes), std::to_string(limits.cpuSeconds)},
                            fds[1]);
    ::close(fds[1]);
    if (pid < 0) {
        ::close(fds[0]);
        return Failed(ImportStatus::Failed);
    }

    const Clock::time_point deadline = Clock::now() + std::chrono::seconds(limits.wallSeconds);
    ReportReader report;
    bool believable = true, cancelled = false, late = false;
    std::vector<char> chunk(1 << 16);
    for (;;) {
        if (progress && !progress(report.done, report.total)) {
            cancelled = true;
            break;
        }
        if (Clock::now() >= deadline) {
            late = true;
            break;
        }
        pollfd p{fds[0], POLLIN, 0};
        const int ready = ::poll(&p, 1, 50);
        if (ready < 0 && errno != EINTR) break;
        if (ready <= 0) continue;
        const ssize_t got = ::read(fds[0], chunk.data(), chunk.size());
        if (got < 0 && (errno == EINTR || errno == EAGAIN)) continue;
        if (got <= 0) break;  // the child has closed its end: it ended
        if (!report.Take(chunk.data(), static_cast<size_t>(got))) {
            believable = false;
            break;
        }
    }
    ::close(fds[0]);
    if (cancelled || late || !believable) ::kill(pid, SIGKILL);
    rusage usage{};
    const int status = WaitFor(pid, &usage);
    if (cancelled) return Failed(ImportStatus::Cancelled);
    if (late) return Failed(ImportStatus::TimedOut);
    if (WIFSIGNALED(status)) {
        // Past the processor limit the kernel sends SIGXCPU, and SIGKILL a second later.
        const int sig = WTERMSIG(status);
        if (sig == SIGXCPU ||
            (sig == SIGKILL && usage.ru_utime.tv_sec + usage.ru_stime.tv_sec >= limits.cpuSeconds))
            return Failed(ImportStatus::TimedOut);
        return Failed(ImportStatus::Failed);
    }
    if (!believable || !report.Finished() || !WIFEXITED(status) || WEXITSTATUS(status) != 0)
        return Failed(ImportStatus::Failed);
    return std::move(report.result);
}
