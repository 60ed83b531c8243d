#include "platform/opus/opus_part_encoder.h"

#include <algorithm>
#include <cstdlib>

namespace {

// Below this a sample is silence: about -60 dB.
constexpr int kQuiet = 32;

}  // namespace

OpusPartEncoder::OpusPartEncoder(OpusEncoder* opus, int inputRate, int codedRate, bool last)
    : opus_(opus),
      input_rate_(inputRate),
      coded_rate_(codedRate),
      last_(last),
      frame_(codedRate / 50) {
    if (codedRate != inputRate) converter_ = std::make_unique<RateConverter>(inputRate, codedRate);
    opus_int32 lookahead = 0;
    opus_encoder_ctl(opus_, OPUS_GET_LOOKAHEAD(&lookahead));
    lookahead_ = lookahead;
}

OpusPartEncoder::~OpusPartEncoder() {
    opus_encoder_destroy(opus_);
}

bool OpusPartEncoder::Encode(const short* samples, size_t count, std::string* out) {
    for (size_t i = 0; i < count; ++i) quiet_ = std::abs(samples[i]) <= kQuiet ? quiet_ + 1 : 0;
    inputs_ += static_cast<int64_t>(count);
    const size_t before = pending_.size();
    if (converter_)
        converter_->Process(samples, count, &pending_);
    else
        pending_.insert(pending_.end(), samples, samples + count);
    coded_ += static_cast<int64_t>(pending_.size() - before);
    // However the part ends, it keeps at least the frames its samples fill.
    return EncodeFrames(last_ ? INT64_MAX : coded_ / frame_, out);
}

bool OpusPartEncoder::Finish(std::string* out, int64_t* length) {
    const size_t before = pending_.size();
    if (converter_) converter_->Finish(&pending_);
    coded_ += static_cast<int64_t>(pending_.size() - before);
    int64_t packets = 0;
    if (last_) {
        // Silence after the end carries the last sounds out of the encoder's look-ahead; the
        // last page's position trims it.
        packets = (coded_ + lookahead_ + frame_ - 1) / frame_;
        *length = inputs_;
    } else {
        // No longer than the part's samples, so that the pause at the join grows by nothing;
        // but every sound of the part out of the look-ahead, which the next part overlays.
        const int64_t quiet = quiet_ * coded_rate_ / input_rate_;
        const int64_t sound = coded_ - quiet + lookahead_;
        packets = std::max(coded_ / frame_, (sound + frame_ - 1) / frame_);
        *length = (packets * frame_ * input_rate_ + coded_rate_ / 2) / coded_rate_;
    }
    const int64_t have = static_cast<int64_t>(pending_.size() - at_);
    const int64_t needed = (packets - packets_) * frame_;
    if (have < needed) pending_.resize(pending_.size() + static_cast<size_t>(needed - have), 0);
    return EncodeFrames(packets, out);
}

bool OpusPartEncoder::EncodeFrames(int64_t packets, std::string* out) {
    unsigned char packet[1500];
    while (packets_ < packets && pending_.size() - at_ >= static_cast<size_t>(frame_)) {
        // The part's first frame is coded whole, with nothing predicted from frames before it.
        if (packets_ == 0) opus_encoder_ctl(opus_, OPUS_SET_PREDICTION_DISABLED(1));
        const opus_int32 n =
            opus_encode(opus_, pending_.data() + at_, frame_, packet, sizeof packet);
        if (packets_ == 0) opus_encoder_ctl(opus_, OPUS_SET_PREDICTION_DISABLED(0));
        if (n < 0) {
            error_ = std::string("the Opus encoder failed: ") + opus_strerror(n);
            return false;
        }
        out->push_back(static_cast<char>(n & 0xFF));
        out->push_back(static_cast<char>((n >> 8) & 0xFF));
        out->append(reinterpret_cast<const char*>(packet), static_cast<size_t>(n));
        at_ += static_cast<size_t>(frame_);
        ++packets_;
    }
    if (at_ > 0 && at_ * 2 >= pending_.size()) {
        pending_.erase(pending_.begin(), pending_.begin() + static_cast<long>(at_));
        at_ = 0;
    }
    return true;
}
