#pragma once

#include <memory>
#include <mutex>

#include "platform/audio_output.h"
#include "speech/audio_queue.h"

/// Where reading aloud is heard: the sound server through PortAudio, else the silent sink, which
/// keeps time as a sound card would. Both pull from `queue` on the output's own thread. The
/// engine thread opens it at the first reading and tries the sound server again at each later
/// one while the silent sink stands in; the heard-marks watcher hands over to the silent sink
/// when the sound server goes away; the GUI thread closes it. Its mutex guards the output.
class LiveOutput {
  public:
    LiveOutput(AudioQueue& queue, int sample_rate) : queue_(queue), sample_rate_(sample_rate) {}
    ~LiveOutput() { Close(); }
    LiveOutput(const LiveOutput&) = delete;
    LiveOutput& operator=(const LiveOutput&) = delete;

    /// Opens the output, or tries the sound server again when only the silent sink took over.
    void Ensure();
    /// The sound server stalled: reading goes on through the silent sink.
    void FallBackToSilence();
    /// Stops pulling for good.
    void Close();

  private:
    bool StartReal();  // mutex_ held
    void StartSilent();

    AudioQueue& queue_;
    const int sample_rate_;
    std::mutex mutex_;
    std::unique_ptr<AudioOutput> output_;
    bool started_ = false;
    bool on_silent_fallback_ = false;  // silent only because the real output failed
};
