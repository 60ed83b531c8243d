#pragma once

#include <cstddef>
#include <functional>
#include <memory>

/// Fills `out` with up to `frames` 16-bit mono samples and returns how many it gave; the output
/// plays silence for the rest. Called on the output's own thread.
using AudioPullFunction = std::function<size_t(short* out, size_t frames)>;

/// A running audio stream that pulls its samples.
class AudioOutput {
  public:
    virtual ~AudioOutput() = default;
    /// Starts pulling; false when no stream could be opened.
    virtual bool Start(int sampleRate, AudioPullFunction pull) = 0;
    /// Stops pulling; `pull` is not called after this returns.
    virtual void Close() = 0;
    /// Time from a sample being pulled to its being heard.
    virtual double LatencySeconds() const = 0;
};

/// The default device through PortAudio.
std::unique_ptr<AudioOutput> CreatePortAudioOutput();
/// A silent sink that consumes audio at real-time pace from a steady clock.
std::unique_ptr<AudioOutput> CreateNullAudioOutput();
