#include "platform/rate_converter.h"

#include <algorithm>
#include <cmath>
#include <numeric>

RateConverter::RateConverter(int from, int to) {
    const int g = std::gcd(from, to);
    up_ = to / g;
    down_ = from / g;
    // Cut off at 90% of the lower rate's Nyquist frequency, in input samples.
    const double cutoff = 0.9 * std::min(1.0, double(to) / from);
    // The window's half width; kTaps is even, so the taps sit at whole offsets around it.
    constexpr double kHalfWidth = kTaps / 2.0;
    filter_.resize(static_cast<size_t>(up_) * kTaps);
    for (int p = 0; p < up_; ++p) {
        double sum = 0;
        for (int k = 0; k < kTaps; ++k) {
            const int tap = k - kTaps / 2 + 1;
            const double x = tap - double(p) / up_;
            const double sinc = x == 0 ? 1.0 : std::sin(M_PI * cutoff * x) / (M_PI * cutoff * x);
            const double window =
                std::fabs(x) < kHalfWidth ? 0.5 + 0.5 * std::cos(M_PI * x / kHalfWidth) : 0.0;
            filter_[p * kTaps + k] = static_cast<float>(sinc * window);
            sum += sinc * window;
        }
        // Each phase passes a constant level unchanged.
        for (int k = 0; k < kTaps; ++k) filter_[p * kTaps + k] /= static_cast<float>(sum);
    }
}

void RateConverter::Process(const short* in, size_t count, std::vector<short>* out) {
    history_.insert(history_.end(), in, in + count);
    inputs_ += count;
    Produce(false, out);
}

void RateConverter::Finish(std::vector<short>* out) {
    Produce(true, out);
}

void RateConverter::Produce(bool last, std::vector<short>* out) {
    const uint64_t total = (inputs_ * up_ + down_ / 2) / down_;
    // Output n lies at input n * down_ / up_: stepped, not divided, per sample.
    uint64_t at = outputs_ * down_ / up_;
    int phase = static_cast<int>(outputs_ * down_ % up_);
    // The outputs this call can make, written in place instead of pushed one by one.
    uint64_t last_out = total;
    if (!last) {
        // The taps reach from at - kTaps/2 + 1 to at + kTaps/2; past the end of the input
        // there is silence, but only once the input has ended.
        if (inputs_ <= uint64_t(kTaps / 2)) return;
        const uint64_t reach = inputs_ - kTaps / 2;  // at must stay below this
        last_out = (reach * up_ + down_ - 1) / down_;
    }
    if (last_out <= outputs_) return;
    const size_t start = out->size();
    out->resize(start + static_cast<size_t>(last_out - outputs_));
    short* dest = out->data() + start;
    for (uint64_t n = outputs_; n < last_out; ++n) {
        const float* taps = &filter_[static_cast<size_t>(phase) * kTaps];
        const int64_t first = int64_t(at) - kTaps / 2 + 1;
        float sum = 0;
        if (first >= int64_t(base_) && first + kTaps <= int64_t(inputs_)) {
            // Every tap on input: four running sums the compiler can keep in vector registers.
            const float* x = &history_[size_t(first - int64_t(base_))];
            float s0 = 0, s1 = 0, s2 = 0, s3 = 0;
            for (int k = 0; k < kTaps; k += 4) {
                s0 += taps[k] * x[k];
                s1 += taps[k + 1] * x[k + 1];
                s2 += taps[k + 2] * x[k + 2];
                s3 += taps[k + 3] * x[k + 3];
            }
            sum = (s0 + s1) + (s2 + s3);
        } else {
            // At the two ends: silence before the first sample and after the last.
            for (int k = 0; k < kTaps; ++k) {
                const int64_t j = first + k;
                if (j < int64_t(base_) || j >= int64_t(inputs_)) continue;
                sum += taps[k] * history_[size_t(j - int64_t(base_))];
            }
        }
        const float clipped = sum < -32768.f ? -32768.f : (sum > 32767.f ? 32767.f : sum);
        *dest++ = static_cast<short>(std::lrint(clipped));
        phase += down_;
        while (phase >= up_) {
            phase -= up_;
            ++at;
        }
    }
    outputs_ = last_out;
    // Keeps only what the next outputs still reach back to.
    const uint64_t next = outputs_ * down_ / up_;
    const uint64_t keep = next + 1 >= uint64_t(kTaps / 2) ? next + 1 - kTaps / 2 : 0;
    if (keep > base_) {
        const size_t drop = static_cast<size_t>(std::min<uint64_t>(keep - base_, history_.size()));
        history_.erase(history_.begin(), history_.begin() + static_cast<long>(drop));
        base_ += drop;
    }
}
