#pragma once

#include <sys/types.h>

#include <string>
#include <vector>

/// The Python program that runs Piper, as a child process spoken to in frames over a socket:
/// a 4-byte little-endian length, then a kind byte and its payload.
class PiperHelper {
  public:
    PiperHelper() = default;
    ~PiperHelper();
    PiperHelper(const PiperHelper&) = delete;
    PiperHelper& operator=(const PiperHelper&) = delete;

    /// Starts `python script` (no shell); false with `error` set when it cannot be started.
    bool Start(const std::string& python, const std::string& script, std::string* error);
    /// Speaks over `fd`, the socket of a helper that is not this process's child (one a
    /// PiperForker forked): it ends when the socket closes.
    void Adopt(int fd);
    /// Started (or adopted) by this process and not known to have ended.
    bool Running() const;
    /// Sends one frame of `kind`; false when the helper is gone.
    bool Send(char kind, const std::string& payload);
    /// Waits for the next frame; false when the helper has ended (it is then reaped).
    bool Read(char* kind, std::string* payload);
    /// Ends the helper (its input closes, then it is killed) and reaps it.
    void Stop();
    /// In a forked copy of the process: lets go of the parent's helper without touching it.
    void Abandon();
    /// The process that started the helper (0: none).
    pid_t Owner() const { return owner_; }
    pid_t Pid() const { return pid_; }

  private:
    void Reap(bool wait);
    bool ReadAll(char* to, size_t count);

    pid_t pid_ = -1;
    pid_t owner_ = 0;
    int fd_ = -1;
};
