/*
 * Joins separately encoded parts into one Ogg Opus file. NewPart makes the encoder for a part; Add
 * takes the parts' output in file order and splits it back into packets by the length before each;
 * EndPart must follow each part's bytes, and Finish comes last. The newest packet is held back,
 * because only what follows tells whether it must carry the end mark and the trimmed end position.
 */
#include "platform/opus/opus_part_joiner.h"

#include <opus/opus.h>

#include <cstring>
#include <random>

#include "platform/opus/opus_part_encoder.h"
#include "platform/opus/speech_opus.h"

namespace {

// Ogg Opus counts its positions at 48 kHz whatever rate is coded.
constexpr int kGranuleRate = 48000;

void Append(const ogg_page& page, std::string* out) {
    out->append(reinterpret_cast<const char*>(page.header), static_cast<size_t>(page.header_len));
    out->append(reinterpret_cast<const char*>(page.body), static_cast<size_t>(page.body_len));
}

}  // namespace

// pre_skip_ is computed from granule_step_, so that member must stay declared before it.
OpusPartJoiner::OpusPartJoiner(int inputRate, int codedRate, int lookahead)
    : input_rate_(inputRate),
      coded_rate_(codedRate),
      granule_step_(static_cast<unsigned>(kGranuleRate / codedRate)),
      frame_(codedRate / 50),
      pre_skip_(static_cast<unsigned>(lookahead) * granule_step_) {
    std::random_device random;
    ogg_stream_init(&stream_, static_cast<int>(random() & 0x7FFFFFFF));
}

OpusPartJoiner::~OpusPartJoiner() {
    ogg_stream_clear(&stream_);
}

// Reads only the two rates, so the part's encoder shares no state with the joiner. The caller owns
// it.
std::unique_ptr<AudioPartEncoder> OpusPartJoiner::NewPart(bool last, std::string* error) {
    OpusEncoder* opus = NewSpeechOpus(coded_rate_, error);
    return opus ? std::make_unique<OpusPartEncoder>(opus, input_rate_, coded_rate_, last) : nullptr;
}

void OpusPartJoiner::Start(std::string* out) {
    // Add, EndPart and Finish all call this first, so even a file without packets gets its
    // headers, and gets them once.
    if (started_) return;
    started_ = true;
    const std::string head = OpusHeadPacket(pre_skip_, input_rate_);
    Packet(reinterpret_cast<const unsigned char*>(head.data()), head.size(), true, false, 0, out);
    Flush(out);
    const std::string tags = OpusTagsPacket();
    Packet(reinterpret_cast<const unsigned char*>(tags.data()), tags.size(), false, false, 0, out);
    Flush(out);
}

// The bytes may be cut anywhere, even between the two length bytes; an unfinished packet waits in
// partial_ for the next call.
bool OpusPartJoiner::Add(const char* bytes, size_t size, std::string* out) {
    Start(out);
    partial_.append(bytes, size);
    size_t at = 0;
    while (partial_.size() - at >= 2) {
        const size_t length =
            static_cast<unsigned char>(partial_[at]) |
            (static_cast<size_t>(static_cast<unsigned char>(partial_[at + 1])) << 8);
        // OpusPartEncoder writes from a 1500-byte buffer, so a greater length means the bytes are
        // not its packets.
        if (length == 0 || length > 1500) {
            error_ = "the Opus parts do not join";
            return false;
        }
        if (partial_.size() - at - 2 < length) break;
        // The packet before this one ends where every packet so far ends.
        if (holding_)
            PutHeld(false, static_cast<uint64_t>(audio_packets_) * frame_ * granule_step_, out);
        // The held packet had to go out before this: audio_packets_ still counted only up to it.
        // With three packets so far at 24 kHz, its position is 3 * 480 * 2 = 2880.
        held_.assign(partial_, at + 2, length);
        holding_ = true;
        ++audio_packets_;
        at += 2 + length;
    }
    partial_.erase(0, at);
    return true;
}

// `length` is in input samples, as the part encoder's Finish reports it. After parts of 50 and 30
// packets, last_start_ is 50 and part_start_ is 80.
bool OpusPartJoiner::EndPart(int64_t length, std::string* out) {
    Start(out);
    if (!partial_.empty()) {
        error_ = "an Opus part ended within a packet";
        return false;
    }
    last_start_ = part_start_;
    last_length_ = length;
    part_start_ = audio_packets_;
    return true;
}

bool OpusPartJoiner::Finish(std::string* out) {
    Start(out);
    if (!partial_.empty()) {
        error_ = "an Opus part ended within a packet";
        return false;
    }
    // The audio ends where the last part's samples end, within its last packets.
    const int64_t coded =
        last_start_ * frame_ + (last_length_ * coded_rate_ + input_rate_ / 2) / input_rate_;
    // With 50 packets before the last part, 11025 samples in it at 22050 Hz, coding at 24 kHz and
    // a look-ahead of 60, coded is 24000 + 12000 = 36000 and the position 120 + 72000 = 72120.
    if (holding_) PutHeld(true, pre_skip_ + static_cast<uint64_t>(coded) * granule_step_, out);
    Flush(out);
    return true;
}

// Leaves the bytes in held_; holding_ alone tells whether they are still to be written.
void OpusPartJoiner::PutHeld(bool end, uint64_t granule, std::string* out) {
    Packet(reinterpret_cast<const unsigned char*>(held_.data()), held_.size(), false, end, granule,
           out);
    holding_ = false;
}

void OpusPartJoiner::Packet(const unsigned char* bytes, size_t size, bool first, bool end,
                            uint64_t granule, std::string* out) {
    ogg_packet p{};
    p.packet = const_cast<unsigned char*>(bytes);
    p.bytes = static_cast<long>(size);
    p.b_o_s = first;
    p.e_o_s = end;
    p.granulepos = static_cast<ogg_int64_t>(granule);
    p.packetno = packet_no_++;
    // libogg copies the bytes here, so held_ can be overwritten afterwards.
    ogg_stream_packetin(&stream_, &p);
    ogg_page page;
    while (ogg_stream_pageout(&stream_, &page)) Append(page, out);
}

void OpusPartJoiner::Flush(std::string* out) {
    ogg_page page;
    while (ogg_stream_flush(&stream_, &page)) Append(page, out);
}

// The pre-skip stands in the first header, before any part is coded, so an encoder is made just to
// ask for its look-ahead. The parts' encoders are set up by the same function at the same rate.
std::unique_ptr<AudioPartJoiner> CreateOpusPartJoiner(int sampleRate, std::string* error) {
    const int coded = OpusRateFor(sampleRate);
    OpusEncoder* opus = NewSpeechOpus(coded, error);
    if (!opus) return nullptr;
    opus_int32 lookahead = 0;
    opus_encoder_ctl(opus, OPUS_GET_LOOKAHEAD(&lookahead));
    opus_encoder_destroy(opus);
    return std::make_unique<OpusPartJoiner>(sampleRate, coded, lookahead);
}
