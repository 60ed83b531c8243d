/*
 * Turns 16-bit mono samples into a whole Ogg Opus file, appended piece by piece to the caller's
 * string. Encode brings the input to the coded rate and queues it in pending_; EncodeFrames takes
 * 20 ms frames off that queue, and Packet hands each result to libogg, which gives back pages as
 * they fill. Finish pads the queue and marks the last packet as the end of the stream. The header
 * pages go out with the first Encode or Finish call. The counters are not reset, so one object
 * makes one file.
 */
#include <ogg/ogg.h>
#include <opus/opus.h>

#include <cstdint>
#include <cstring>
#include <random>
#include <vector>

#include "platform/audio_encoder.h"
#include "platform/opus/speech_opus.h"
#include "platform/rate_converter.h"

namespace {

// Ogg Opus counts its positions at 48 kHz whatever rate is coded.
constexpr int kGranuleRate = 48000;

class OpusFileEncoder : public AudioEncoder {
  public:
    // Owns `opus` from here on and destroys it in the destructor. At a coded rate of 24000,
    // granuleStep_ is 2 and frame_ is 480.
    OpusFileEncoder(OpusEncoder* opus, int inputRate, int codedRate)
        : opus_(opus),
          inputRate_(inputRate),
          codedRate_(codedRate),
          granuleStep_(kGranuleRate / codedRate),
          frame_(codedRate / 50) {
        if (codedRate != inputRate)
            converter_ = std::make_unique<RateConverter>(inputRate, codedRate);
        std::random_device random;
        // The stream's serial number; the mask keeps it from being negative.
        ogg_stream_init(&stream_, static_cast<int>(random() & 0x7FFFFFFF));
        opus_int32 lookahead = 0;
        opus_encoder_ctl(opus_, OPUS_GET_LOOKAHEAD(&lookahead));
        lookahead_ = lookahead;
        // The look-ahead comes in coded samples but the header wants 48 kHz ones: 60 samples at 24
        // kHz become 120.
        preSkip_ = static_cast<unsigned>(lookahead) * granuleStep_;
    }
    ~OpusFileEncoder() override {
        opus_encoder_destroy(opus_);
        ogg_stream_clear(&stream_);
    }

    // Samples that do not fill a frame stay in pending_ for the next call, so `count` may be any
    // size.
    bool Encode(const short* samples, size_t count, std::string* out) override {
        if (!started_) Start(out);
        inputs_ += count;
        if (converter_)
            converter_->Process(samples, count, &pending_);
        else
            pending_.insert(pending_.end(), samples, samples + count);
        return EncodeFrames(false, out);
    }

    bool Finish(std::string* out) override {
        if (!started_) Start(out);
        if (converter_) converter_->Finish(&pending_);
        // The coded samples the file plays: the converted input, without the encoder's delay.
        const uint64_t coded = (inputs_ * codedRate_ + inputRate_ / 2) / inputRate_;
        // Silence after the end carries the last sounds out of the encoder's look-ahead.
        const uint64_t needed = coded + static_cast<uint64_t>(lookahead_);
        // encoded_ is a multiple of frame_, so filling up the queue makes the total whole frames
        // too. With 1000 coded samples at 24 kHz and a look-ahead of 60, 1060 are needed and three
        // frames (1440) are coded.
        const uint64_t have = encoded_ + pending_.size();
        if (have < needed) pending_.resize(pending_.size() + size_t(needed - have), 0);
        if (pending_.size() % size_t(frame_))
            pending_.resize(pending_.size() + size_t(frame_) - pending_.size() % size_t(frame_), 0);
        // In the same example this is 120 + 2000 = 2120, short of the 2880 that three frames span;
        // a decoder drops the padding beyond it.
        finalGranule_ = preSkip_ + coded * granuleStep_;
        return EncodeFrames(true, out);
    }

    std::string Error() const override { return error_; }

  private:
    // The two header packets, each on a page of its own.
    void Start(std::string* out) {
        started_ = true;
        Packet(OpusHeadPacket(preSkip_, inputRate_), true, false, 0, out);
        Flush(out);
        Packet(OpusTagsPacket(), false, false, 0, out);
        // Without this flush libogg could keep the small packet waiting and put audio on its page.
        Flush(out);
    }

    bool EncodeFrames(bool last, std::string* out) {
        unsigned char packet[1500];
        size_t at = 0;
        // `at` walks through the queue so that the front is erased once after the loop, not for
        // each frame.
        while (pending_.size() - at >= size_t(frame_)) {
            const opus_int32 n =
                opus_encode(opus_, pending_.data() + at, frame_, packet, sizeof packet);
            if (n < 0) {
                error_ = std::string("the Opus encoder failed: ") + opus_strerror(n);
                return false;
            }
            at += size_t(frame_);
            encoded_ += uint64_t(frame_);
            // True for the final whole frame alone. Finish has padded the queue to whole frames,
            // so nothing is left behind it.
            const bool end = last && pending_.size() - at < size_t(frame_);
            // A packet's position is where its samples end, pre-skip included: the third frame at
            // 24 kHz gets 1440 * 2 = 2880.
            const uint64_t granule = end ? finalGranule_ : encoded_ * granuleStep_;
            Packet(std::string(reinterpret_cast<char*>(packet), size_t(n)), false, end, granule,
                   out);
        }
        pending_.erase(pending_.begin(), pending_.begin() + static_cast<long>(at));
        if (last) Flush(out);
        return true;
    }

    void Packet(const std::string& bytes, bool first, bool end, uint64_t granule,
                std::string* out) {
        ogg_packet p{};
        // libogg's field is not const, but packetin only copies the bytes, so a temporary string
        // is enough.
        p.packet = reinterpret_cast<unsigned char*>(const_cast<char*>(bytes.data()));
        p.bytes = static_cast<long>(bytes.size());
        p.b_o_s = first;
        p.e_o_s = end;
        p.granulepos = static_cast<ogg_int64_t>(granule);
        p.packetno = packetNo_++;
        ogg_stream_packetin(&stream_, &p);
        ogg_page page;
        while (ogg_stream_pageout(&stream_, &page)) Append(page, out);
    }

    void Flush(std::string* out) {
        ogg_page page;
        while (ogg_stream_flush(&stream_, &page)) Append(page, out);
    }

    // A page points into the stream's own buffers, so it is copied out before the next call on the
    // stream.
    static void Append(const ogg_page& page, std::string* out) {
        out->append(reinterpret_cast<const char*>(page.header), size_t(page.header_len));
        out->append(reinterpret_cast<const char*>(page.body), size_t(page.body_len));
    }

    OpusEncoder* opus_;
    const int inputRate_, codedRate_;
    // 48 kHz positions for each coded sample; exact, since each rate OpusRateFor returns divides
    // 48000.
    const unsigned granuleStep_;
    const int frame_;  // 20 ms
    std::unique_ptr<RateConverter> converter_;
    ogg_stream_state stream_{};
    int lookahead_ = 0;
    unsigned preSkip_ = 0;
    bool started_ = false;
    int64_t packetNo_ = 0;
    uint64_t inputs_ = 0;   // input samples taken in
    uint64_t encoded_ = 0;  // coded-rate samples encoded
    uint64_t finalGranule_ = 0;
    std::vector<short> pending_;
    std::string error_;
};

}  // namespace

// Input at 22050 Hz is coded at 24000; above 48000 Hz it is converted down to 48000. Returns null
// when the encoder cannot start, with `error` set by NewSpeechOpus.
std::unique_ptr<AudioEncoder> CreateOpusEncoder(int sampleRate, std::string* error) {
    const int coded = OpusRateFor(sampleRate);
    OpusEncoder* opus = NewSpeechOpus(coded, error);
    return opus ? std::make_unique<OpusFileEncoder>(opus, sampleRate, coded) : nullptr;
}
