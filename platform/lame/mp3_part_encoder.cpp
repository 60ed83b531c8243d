#include "platform/lame/mp3_part_encoder.h"

#include <algorithm>
#include <cstdlib>

#include "platform/lame/mp3_frames.h"
#include "platform/lame/speech_lame.h"

namespace {

// Below this a sample is silence: about -60 dB.
constexpr int kQuiet = 32;

}  // namespace

Mp3PartEncoder::Mp3PartEncoder(lame_global_flags* lame, bool last)
    : lame_(lame),
      last_(last),
      frame_samples_(lame_get_framesize(lame)),
      delay_(Mp3DecodedDelay(lame)) {}

Mp3PartEncoder::~Mp3PartEncoder() {
    lame_close(lame_);
}

bool Mp3PartEncoder::Encode(const short* samples, size_t count, std::string* out) {
    for (size_t i = 0; i < count; ++i) quiet_ = std::abs(samples[i]) <= kQuiet ? quiet_ + 1 : 0;
    inputs_ += static_cast<int64_t>(count);
    // The size LAME asks for: 1.25 times the samples plus 7,200 bytes.
    buffer_.resize(count + count / 4 + 7200);
    if (!Take(lame_encode_buffer(lame_, samples, nullptr, static_cast<int>(count), buffer_.data(),
                                 static_cast<int>(buffer_.size()))))
        return false;
    // However the part ends, it keeps at least the frames its samples fill.
    return Release(last_ ? INT64_MAX : inputs_ / frame_samples_, out);
}

bool Mp3PartEncoder::Finish(std::string* out, int64_t* length) {
    buffer_.resize(7200);
    if (!Take(lame_encode_flush(lame_, buffer_.data(), static_cast<int>(buffer_.size()))))
        return false;
    if (last_) {
        // The file's header frame trims the padding after the last part.
        *length = inputs_;
        return Release(INT64_MAX, out);
    }
    // No longer than the part's samples, so that the pause at the join grows by nothing; but
    // every sound of the part carried out of the delay, which the next part's start overlays.
    const int64_t fit = inputs_ / frame_samples_;
    const int64_t sound = inputs_ - quiet_ + delay_;
    const int64_t frames = std::max(fit, (sound + frame_samples_ - 1) / frame_samples_);
    if (!Release(frames, out)) return false;
    *length = frames_out_ * frame_samples_;
    return true;
}

bool Mp3PartEncoder::Take(int n) {
    if (n < 0) {
        error_ = "the MP3 encoder failed (" + std::to_string(n) + ")";
        return false;
    }
    made_.append(reinterpret_cast<const char*>(buffer_.data()), static_cast<size_t>(n));
    return true;
}

bool Mp3PartEncoder::Release(int64_t frames, std::string* out) {
    while (frames_out_ < frames && made_.size() - at_ >= 4) {
        const size_t size = Mp3FrameLength(reinterpret_cast<const unsigned char*>(&made_[at_]));
        if (size == 0) {
            error_ = "the MP3 encoder made a broken frame";
            return false;
        }
        if (made_.size() - at_ < size) break;
        out->append(made_, at_, size);
        at_ += size;
        ++frames_out_;
    }
    if (at_ > 0 && at_ * 2 >= made_.size()) {
        made_.erase(0, at_);
        at_ = 0;
    }
    return true;
}
