/*
 * Plays 16-bit mono sound on the default output device, pulling samples as the device needs them.
 * Once Start has the stream running, PortAudio calls OnAudio on its own, which asks pull_ for each
 * buffer until Close. Close undoes as much of Start as succeeded, so the failure paths and the
 * destructor share it.
 */
#include <fcntl.h>
#include <portaudio.h>
#include <unistd.h>

#include <algorithm>
#include <cstdio>

#include "platform/audio_output.h"

namespace {

// ALSA reports every device it probes on stderr; the user has nothing to do with those lines.
class QuietStderr {
  public:
    QuietStderr() {
        // Text still buffered must go out before the descriptor is switched, or it would land in
        // /dev/null.
        fflush(stderr);
        saved_ = dup(STDERR_FILENO);
        int null = open("/dev/null", O_WRONLY);
        if (null >= 0) {
            dup2(null, STDERR_FILENO);
            close(null);
        }
    }
    ~QuietStderr() {
        if (saved_ < 0) return;
        dup2(saved_, STDERR_FILENO);
        close(saved_);
    }

  private:
    int saved_ = -1;
};

class PortAudioOutput : public AudioOutput {
  public:
    ~PortAudioOutput() override { Close(); }

    bool Start(int sampleRate, AudioPullFunction pull) override {
        // A running stream must stop before pull_ is replaced, because OnAudio may be calling it.
        Close();
        pull_ = std::move(pull);
        QuietStderr quiet;
        if (Pa_Initialize() != paNoError) return false;
        initialized_ = true;
        if (Pa_GetDeviceCount() <= 0 || Pa_GetDefaultOutputDevice() == paNoDevice) {
            Close();
            return false;
        }
        if (Pa_OpenDefaultStream(&stream_, 0, 1, paInt16, sampleRate, paFramesPerBufferUnspecified,
                                 &PortAudioOutput::OnAudio, this) != paNoError) {
            // With stream_ null, Close skips stopping and closing and only terminates the library.
            stream_ = nullptr;
            Close();
            return false;
        }
        if (const PaStreamInfo* info = Pa_GetStreamInfo(stream_)) latency_ = info->outputLatency;
        if (Pa_StartStream(stream_) != paNoError) {
            Close();
            return false;
        }
        return true;
    }

    void Close() override {
        if (stream_) {
            Pa_StopStream(stream_);
            Pa_CloseStream(stream_);
            stream_ = nullptr;
        }
        if (initialized_) {
            QuietStderr quiet;
            Pa_Terminate();
            initialized_ = false;
        }
    }

    double LatencySeconds() const override { return latency_; }

  private:
    static int OnAudio(const void*, void* output, unsigned long frames,
                       const PaStreamCallbackTimeInfo*, PaStreamCallbackFlags, void* self) {
        auto* out = static_cast<short*>(output);
        size_t given = static_cast<PortAudioOutput*>(self)->pull_(out, frames);
        // A short pull is filled up with silence: for 256 frames asked and 200 given, samples 200
        // to 255 become zero. The stream keeps running either way.
        std::fill(out + std::min<size_t>(given, frames), out + frames, short(0));
        return paContinue;
    }

    AudioPullFunction pull_;
    PaStream* stream_ = nullptr;
    bool initialized_ = false;
    double latency_ = 0.0;
};

}  // namespace

std::unique_ptr<AudioOutput> CreatePortAudioOutput() {
    return std::make_unique<PortAudioOutput>();
}
