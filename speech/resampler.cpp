/*
 * Steps through output samples and interpolates each from the four input samples around its
 * position. Push stores input and lets Produce run while all four are known, and Flush runs it up
 * to the end of the input. The counters and history carry over from call to call. Flush belongs
 * after the last Push, since it reads silence where later input would go.
 */
#include "speech/resampler.h"

#include <algorithm>
#include <cmath>

Resampler::Resampler(int from_rate, int to_rate)
    : from_(std::max(from_rate, 1)), to_(std::max(to_rate, 1)) {}

long Resampler::OutputIndex(long input) const {
    // Rounds up to the first output at or after the input sample: from rate 2 to 3, input 3 gives
    // (9 + 1) / 2 = 5.
    return static_cast<long>((static_cast<int64_t>(input) * to_ + from_ - 1) / from_);
}

void Resampler::Push(const short* samples, int count, std::vector<short>* out) {
    if (count <= 0) return;
    history_.insert(history_.end(), samples, samples + count);
    input_count_ += count;
    // Output at input position x needs input up to floor(x) + 2.
    Produce(out, input_count_ - 2);
}

void Resampler::Flush(std::vector<short>* out) {
    const int64_t end = input_count_;
    Produce(out, end);
}

void Resampler::Produce(std::vector<short>* out, int64_t available) {
    auto at = [&](int64_t i) -> float {
        if (i < 0 || i >= input_count_) return 0.0f;
        return history_[static_cast<size_t>(i - history_start_)];
    };
    while (true) {
        // Whole-number positions keep rounding errors from building up over a long stream.
        const int64_t scaled = next_output_ * from_;
        const int64_t i = scaled / to_;
        if (i >= available) break;
        const float t = static_cast<float>(scaled % to_) / static_cast<float>(to_);
        const float p0 = at(i - 1), p1 = at(i), p2 = at(i + 1), p3 = at(i + 2);
        // Catmull-Rom: passes through every input sample, smooth between them.
        const float value =
            p1 +
            0.5f * t *
                (p2 - p0 +
                 t * (2.0f * p0 - 5.0f * p1 + 4.0f * p2 - p3 + t * (3.0f * (p1 - p2) + p3 - p0)));
        // The curve can overshoot its inputs, so it is clamped before narrowing.
        out->push_back(static_cast<short>(std::clamp(std::lround(value), -32768L, 32767L)));
        ++next_output_;
    }
    // Keep what the next output still reads.
    const int64_t keep_from = std::max<int64_t>(history_start_, next_output_ * from_ / to_ - 1);
    // Erasing moves everything behind it, so it waits for more than 4096 spent samples.
    if (keep_from > history_start_ + 4096) {
        history_.erase(history_.begin(), history_.begin() + (keep_from - history_start_));
        history_start_ = keep_from;
    }
}
