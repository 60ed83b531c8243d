#pragma once

#include <string>
#include <vector>

#include "tests/support/temp_dir.h"

/// A private PulseAudio server with one null sink (22,050 Hz, mono) whose monitor is recorded
/// to a file from Start until StopRecording: what a listener would hear, for the heard-speech
/// tests. The program's audio reaches it through XDG_RUNTIME_DIR, which Start points at the
/// server; the server ends with the object.
class NullSinkRecording {
  public:
    static constexpr int kRate = 22050;

    NullSinkRecording() = default;
    ~NullSinkRecording();
    NullSinkRecording(const NullSinkRecording&) = delete;
    NullSinkRecording& operator=(const NullSinkRecording&) = delete;

    /// Starts the server and the recording; false with the reason when this machine cannot.
    bool Start(std::string* why);
    /// The recording so far, in samples from -1 to 1.
    std::vector<float> Samples() const;
    /// Bytes recorded so far (the sink's clock, read as it plays).
    double RecordedSamples() const;
    void StopRecording();
    const std::string& RawPath() const { return m_raw; }

  private:
    TempDir m_dir;
    std::string m_raw;
    std::string m_serverPid;
    std::string m_recorderPid;
};
