#pragma once

#include <sys/types.h>

#include <string>

/// A Piper helper that forks the helpers of an export's parts: it loads each voice once, and
/// every part's helper is a copy-on-write fork of it with the voice loaded already. Its socket
/// is inherited by forked copies of this process, which ask it for their helpers.
class PiperForker {
  public:
    PiperForker() = default;
    ~PiperForker();
    PiperForker(const PiperForker&) = delete;
    PiperForker& operator=(const PiperForker&) = delete;

    /// Starts `python script --forker` unless this process's forker still runs; false with
    /// `error` set when it cannot be started.
    bool Start(const std::string& python, const std::string& script, std::string* error);
    /// Started by this process and not ended.
    bool Running();
    /// From this process or a forked copy: a helper with the voice that `request` (JSON:
    /// "model", "aligned") names loaded, as the end of a socket that speaks the helper's frames,
    /// its "V" frame (or the load's "E") first; -1 when there is no forker to ask.
    int Fork(const std::string& request);
    /// Ends the forker this process started (the helpers it forked end with their sockets).
    void Stop();
    pid_t Pid() const { return pid_; }

  private:
    pid_t pid_ = -1;
    pid_t owner_ = 0;
    int fd_ = -1;
};
