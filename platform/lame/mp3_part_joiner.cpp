/*
 * Joins MP3 audio that was encoded in separate parts into one stream behind a single VBR header
 * frame. CreateMp3PartJoiner encodes a little silence to obtain that frame as a template, and the
 * first Add, EndPart or Finish leaves zeros of its size in the output. Add passes whole frames on
 * and keeps their offsets, byte count and checksum, while EndPart sums the samples. Header turns
 * these totals into the final frame, so it belongs after the last part.
 */
#include "platform/lame/mp3_part_joiner.h"

#include <algorithm>
#include <array>
#include <cstring>

#include "platform/lame/mp3_frames.h"
#include "platform/lame/mp3_part_encoder.h"
#include "platform/lame/speech_lame.h"

namespace {

// LAME's CRC-16 (polynomial 0x8005, bits reflected, starting at 0), over the music and the tag.
unsigned Crc16(unsigned crc, const unsigned char* bytes, size_t size) {
    static const std::array<unsigned, 256> table = [] {
        std::array<unsigned, 256> t{};
        for (unsigned i = 0; i < 256; ++i) {
            unsigned c = i;
            for (int k = 0; k < 8; ++k) c = (c & 1) ? (c >> 1) ^ 0xA001 : c >> 1;
            t[i] = c;
        }
        return t;
    }();
    for (size_t i = 0; i < size; ++i) crc = (crc >> 8) ^ table[(crc ^ bytes[i]) & 0xFF];
    return crc & 0xFFFF;
}

void PutBe32(std::string* s, size_t at, uint32_t v) {
    for (int i = 0; i < 4; ++i) (*s)[at + i] = static_cast<char>((v >> (24 - 8 * i)) & 0xFF);
}
void PutBe16(std::string* s, size_t at, unsigned v) {
    (*s)[at] = static_cast<char>((v >> 8) & 0xFF);
    (*s)[at + 1] = static_cast<char>(v & 0xFF);
}

// Where the Xing tag starts in a header frame; npos when there is none.
size_t XingAt(const std::string& frame) {
    for (const char* name : {"Xing", "Info"}) {
        const size_t at = frame.find(name, 0, 4);
        if (at != std::string::npos && at < 64) return at;
    }
    return std::string::npos;
}

// The tag's fields after "Xing": flags, frames, bytes, the seek table, the quality; then the
// LAME extension, whose delay and padding, music length and two checksums are written here.
constexpr size_t kFrames = 8, kBytes = 12, kToc = 16, kLame = 120;
constexpr size_t kDelayPadding = kLame + 21, kMusicLength = kLame + 28, kMusicCrc = kLame + 32,
                 kTagCrc = kLame + 34;

}  // namespace

Mp3PartJoiner::Mp3PartJoiner(int sampleRate, std::string header, int delay, int frameSamples)
    : sample_rate_(sampleRate),
      header_(std::move(header)),
      delay_(delay),
      frame_samples_(frameSamples) {}

std::unique_ptr<AudioPartEncoder> Mp3PartJoiner::NewPart(bool last, std::string* error) {
    // No VBR tag here: a header frame from each part would land in the middle of the joined
    // stream.
    lame_global_flags* lame = NewSpeechLame(sample_rate_, false, error);
    return lame ? std::make_unique<Mp3PartEncoder>(lame, last) : nullptr;
}

void Mp3PartJoiner::Start(std::string* out) {
    if (started_) return;
    started_ = true;
    // Room for the header frame, filled in at the end.
    out->append(header_.size(), '\0');
}

bool Mp3PartJoiner::Add(const char* bytes, size_t size, std::string* out) {
    Start(out);
    partial_.append(bytes, size);
    size_t at = 0;
    while (partial_.size() - at >= 4) {
        const auto* frame = reinterpret_cast<const unsigned char*>(partial_.data() + at);
        const size_t length = Mp3FrameLength(frame);
        if (length == 0) {
            error_ = "the MP3 parts do not join";
            return false;
        }
        // An incomplete frame stays in partial_ for the next call: of a 400-byte frame with 300
        // bytes here, nothing is passed on yet.
        if (partial_.size() - at < length) break;
        // Taken before bytes_ grows, so the first frame has offset 0, and the header frame's size
        // is not included.
        offsets_.push_back(bytes_);
        bytes_ += static_cast<uint32_t>(length);
        music_crc_ = Crc16(music_crc_, frame, length);
        at += length;
    }
    out->append(partial_, 0, at);
    partial_.erase(0, at);
    return true;
}

bool Mp3PartJoiner::EndPart(int64_t length, std::string* out) {
    Start(out);
    // Leftover bytes would be read as the start of the next part's first frame and shift the
    // boundaries after it.
    if (!partial_.empty()) {
        error_ = "an MP3 part ended within a frame";
        return false;
    }
    length_ += length;
    return true;
}

bool Mp3PartJoiner::Finish(std::string* out) {
    Start(out);
    if (partial_.empty()) return true;
    error_ = "an MP3 part ended within a frame";
    return false;
}

std::string Mp3PartJoiner::Header() {
    const size_t x = XingAt(header_);
    // The tag checksum ends at x + 156; a shorter frame or one without a tag is returned as it
    // was, which keeps the writes below in range.
    if (x == std::string::npos || header_.size() < x + kTagCrc + 2) return header_;
    std::string h = header_;
    const uint32_t frames = static_cast<uint32_t>(offsets_.size());
    const uint32_t total = bytes_ + static_cast<uint32_t>(h.size());
    PutBe32(&h, x + kFrames, frames);
    PutBe32(&h, x + kBytes, total);
    // The seek table: where each hundredth of the frames starts, in 256ths of the file.
    for (int i = 0; i < 100; ++i) {
        // With no frames, size() - 1 wraps to the largest value and min picks 0; the next line
        // then avoids the lookup. With 200 frames of 400 bytes, entry 50 takes frame 100 at 40,000
        // and stores 256 * 40,000 / 80,000 = 128.
        const size_t frame = std::min<size_t>(offsets_.size() * i / 100, offsets_.size() - 1);
        const uint64_t at = offsets_.empty() ? 0 : offsets_[frame];
        h[x + kToc + i] =
            static_cast<char>(std::min<uint64_t>(255, bytes_ ? 256 * at / bytes_ : 0));
    }
    const int64_t decoded = static_cast<int64_t>(frames) * frame_samples_;
    // What the frames hold beyond the delay and the real samples: 100 frames of 576 with delay 576
    // and 56,000 samples leave 1,024. The field has 12 bits, hence the limit of 4095. Packed
    // below, 576 and 1,024 become the bytes 0x24, 0x04, 0x00.
    const int padding = static_cast<int>(std::clamp<int64_t>(decoded - delay_ - length_, 0, 4095));
    h[x + kDelayPadding] = static_cast<char>(delay_ >> 4);
    h[x + kDelayPadding + 1] = static_cast<char>(((delay_ & 0xF) << 4) | (padding >> 8));
    h[x + kDelayPadding + 2] = static_cast<char>(padding & 0xFF);
    PutBe32(&h, x + kMusicLength, total);
    PutBe16(&h, x + kMusicCrc, music_crc_);
    // Must come last, since it covers every byte of the frame before the checksum itself.
    PutBe16(&h, x + kTagCrc,
            Crc16(0, reinterpret_cast<const unsigned char*>(h.data()), x + kTagCrc));
    return h;
}

std::unique_ptr<AudioPartJoiner> CreateMp3PartJoiner(int sampleRate, std::string* error) {
    // A header frame of LAME's own for these settings: a moment of silence encoded with it.
    lame_global_flags* lame = NewSpeechLame(sampleRate, true, error);
    if (!lame) return nullptr;
    std::vector<short> silence(static_cast<size_t>(lame_get_framesize(lame)) * 4, 0);
    std::vector<unsigned char> bytes(silence.size() * 2 + 7200);
    int n = lame_encode_buffer(lame, silence.data(), nullptr, static_cast<int>(silence.size()),
                               bytes.data(), static_cast<int>(bytes.size()));
    // The encoded silence is overwritten and dropped; only the tag frame is wanted.
    if (n >= 0) n = lame_encode_flush(lame, bytes.data(), static_cast<int>(bytes.size()));
    std::vector<unsigned char> frame(2880);
    const size_t size = n >= 0 ? lame_get_lametag_frame(lame, frame.data(), frame.size()) : 0;
    const int delay = lame_get_encoder_delay(lame);
    const int frame_samples = lame_get_framesize(lame);
    lame_close(lame);
    // LAME returns 0 for no tag and the needed size when the buffer is too small, in which case
    // nothing was copied.
    if (size == 0 || size > frame.size()) {
        *error = "the MP3 encoder made no header frame";
        return nullptr;
    }
    return std::make_unique<Mp3PartJoiner>(
        sampleRate, std::string(reinterpret_cast<char*>(frame.data()), size), delay, frame_samples);
}
