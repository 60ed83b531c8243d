/*
 * Encodes 16-bit samples to MP3 through LAME. Encode and Finish let LAME write into one shared
 * buffer, and Append then moves the bytes to the caller's string or records the failure. Finish
 * comes after the last Encode, and Header after Finish, since LAME completes the header's totals
 * only once it is flushed.
 */
#include <lame/lame.h>

#include <vector>

#include "platform/audio_encoder.h"
#include "platform/lame/speech_lame.h"

namespace {

class Mp3Encoder : public AudioEncoder {
  public:
    // Takes ownership of the handle; the destructor closes it.
    explicit Mp3Encoder(lame_global_flags* lame) : lame_(lame) {}
    ~Mp3Encoder() override { lame_close(lame_); }

    bool Encode(const short* samples, size_t count, std::string* out) override {
        // The size LAME asks for: 1.25 times the samples plus 7,200 bytes.
        buffer_.resize(count + count / 4 + 7200);
        // LAME returns the bytes written, which may be 0 while it gathers samples for a whole
        // frame.
        const int n = lame_encode_buffer(lame_, samples, nullptr, static_cast<int>(count),
                                         buffer_.data(), static_cast<int>(buffer_.size()));
        return Append(n, out);
    }

    bool Finish(std::string* out) override {
        buffer_.resize(7200);
        return Append(lame_encode_flush(lame_, buffer_.data(), static_cast<int>(buffer_.size())),
                      out);
    }

    std::string Header() override {
        // The VBR header frame, first in the file: players take the duration from it.
        std::vector<unsigned char> frame(2880);
        const size_t n = lame_get_lametag_frame(lame_, frame.data(), frame.size());
        // A result above the buffer's size is the size LAME would need, with nothing copied, so it
        // yields an empty header, as 0 does.
        return n > frame.size() ? std::string()
                                : std::string(reinterpret_cast<char*>(frame.data()), n);
    }

    std::string Error() const override { return error_; }

  private:
    // Negative counts are LAME error codes and must be caught before the cast to size_t, which
    // would turn them into huge lengths.
    bool Append(int n, std::string* out) {
        if (n < 0) {
            error_ = "the MP3 encoder failed (" + std::to_string(n) + ")";
            return false;
        }
        out->append(reinterpret_cast<char*>(buffer_.data()), static_cast<size_t>(n));
        return true;
    }

    lame_global_flags* lame_;
    std::vector<unsigned char> buffer_;
    std::string error_;
};

}  // namespace

std::unique_ptr<AudioEncoder> CreateMp3Encoder(int sampleRate, std::string* error) {
    lame_global_flags* lame = NewSpeechLame(sampleRate, true, error);
    return lame ? std::make_unique<Mp3Encoder>(lame) : nullptr;
}
