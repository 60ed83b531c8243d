#pragma once

#include <sys/types.h>

#include <string>

#include "tests/support/temp_dir.h"

/// A speech-dispatcher of the test's own: its configuration copied from the system's with the
/// espeak-ng and Flite output modules, its socket and a PulseAudio null sink (the audio it
/// plays goes nowhere) under a temporary runtime folder. Both are stopped when it goes.
/// Start() points SPEECHD_ADDRESS of this process at it; Stop() puts the old one back.
class PrivateSpeechDispatcher {
  public:
    PrivateSpeechDispatcher() = default;
    ~PrivateSpeechDispatcher();
    PrivateSpeechDispatcher(const PrivateSpeechDispatcher&) = delete;
    PrivateSpeechDispatcher& operator=(const PrivateSpeechDispatcher&) = delete;

    /// Starts the sound server, then the service; false (with `error`) when either does not
    /// come up.
    bool Start(std::string* error);
    /// Stops both and waits for them to end.
    void Stop();

    /// "unix_socket:<path>", as SPEECHD_ADDRESS takes it.
    std::string Address() const { return "unix_socket:" + Socket(); }
    std::string Socket() const { return m_dir.File("run/speechd.sock"); }
    std::string RuntimeDir() const { return m_dir.File("run"); }
    /// Whether a process of either server is still there.
    bool AnyRunning() const;

  private:
    TempDir m_dir;
    pid_t m_pulse = -1;
    pid_t m_speechd = -1;
    bool m_addressSet = false;
    std::string m_oldAddress;  // SPEECHD_ADDRESS before Start, put back by Stop
};
