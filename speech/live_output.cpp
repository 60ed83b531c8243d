#include "speech/live_output.h"

#include <cstdlib>
#include <cstring>

namespace {

// The user asked for silence (PARLANCE_AUDIO=null): no device is ever tried.
bool IsSilentChoice() {
    const char* choice = std::getenv("PARLANCE_AUDIO");
    return choice && std::strcmp(choice, "null") == 0;
}

}  // namespace

bool LiveOutput::StartReal() {
    if (IsSilentChoice()) return false;
    output_ = CreatePortAudioOutput();
    if (output_->Start(sample_rate_,
                       [this](short* out, size_t frames) { return queue_.Pull(out, frames); }))
        return true;
    output_.reset();
    return false;
}

void LiveOutput::StartSilent() {
    output_ = CreateNullAudioOutput();
    output_->Start(sample_rate_,
                   [this](short* out, size_t frames) { return queue_.Pull(out, frames); });
}

void LiveOutput::Ensure() {
    std::lock_guard<std::mutex> lock(mutex_);
    if (!started_) {
        started_ = true;
        // No device is no error: the silent sink keeps time as a sound card would.
        on_silent_fallback_ = !StartReal() && !IsSilentChoice();
        if (!output_) StartSilent();
        queue_.SetLatencyFrames(static_cast<int64_t>(output_->LatencySeconds() * sample_rate_));
        return;
    }
    if (!on_silent_fallback_ || !output_) return;
    // The sound server may be back (restarted, or started after the program): each reading
    // tries it again rather than staying silent for good.
    std::unique_ptr<AudioOutput> silent = std::move(output_);
    silent->Close();
    if (StartReal()) {
        on_silent_fallback_ = false;
    } else {
        output_ = std::move(silent);
        output_->Start(sample_rate_,
                       [this](short* out, size_t frames) { return queue_.Pull(out, frames); });
    }
    queue_.SetLatencyFrames(static_cast<int64_t>(output_->LatencySeconds() * sample_rate_));
}

void LiveOutput::FallBackToSilence() {
    std::lock_guard<std::mutex> lock(mutex_);
    if (!output_) return;
    output_->Close();
    StartSilent();
    on_silent_fallback_ = !IsSilentChoice();
    queue_.SetLatencyFrames(0);
}

void LiveOutput::Close() {
    std::lock_guard<std::mutex> lock(mutex_);
    if (output_) output_->Close();
    output_.reset();
}
