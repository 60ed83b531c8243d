#pragma once

#include <sys/types.h>

#include <functional>
#include <mutex>
#include <string>
#include <vector>

/// Runs a program and hands each line it writes (standard output and error together) to a
/// function, as the lines come. Cancel, from any thread, kills the program at once. The program
/// dies with the process that started it, so no download or install outlives Parlance.
class ChildLines {
  public:
    /// How the program ended.
    struct Result {
        bool started = false;    ///< false: it could not be run at all (`error` says why)
        bool cancelled = false;  ///< Cancel killed it
        int exitCode = -1;       ///< its exit status; -1 when a signal ended it
        int signal = 0;          ///< the signal that ended it, 0 when it exited
        std::string error;
    };
    using LineFunction = std::function<void(const std::string& line)>;

    /// Runs `argv` (argv[0] a path) with the current environment plus `extraEnv`
    /// ("NAME=value") and waits for its end; standard input is /dev/null.
    Result Run(const std::vector<std::string>& argv, const LineFunction& line,
               const std::vector<std::string>& extraEnv = {});
    /// Kills the running program, if any, and every later one until Reset: each ends (or does
    /// not start) with `cancelled` set.
    void Cancel();
    /// Lets programs run again after Cancel.
    void Reset();
    /// The running program's process id, 0 when none runs.
    pid_t Pid() const;

  private:
    mutable std::mutex m_lock;
    pid_t m_pid = 0;
    bool m_cancelled = false;
};
