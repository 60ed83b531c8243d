#pragma once

#include <opus/opus.h>

#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "platform/audio_encoder.h"
#include "platform/rate_converter.h"

/// One part of an Ogg Opus file: its packets, each behind its length (two bytes, low first),
/// for the joiner to put on the file's pages. The part's first packet leans on nothing before
/// it (no prediction, no pitch filter), since the decoder comes to it from another encoder's
/// packets. A part that is not the last ends on a whole frame within its closing pause.
class OpusPartEncoder : public AudioPartEncoder {
  public:
    /// Takes `opus`, coding at `codedRate`.
    OpusPartEncoder(OpusEncoder* opus, int inputRate, int codedRate, bool last);
    ~OpusPartEncoder() override;
    OpusPartEncoder(const OpusPartEncoder&) = delete;
    OpusPartEncoder& operator=(const OpusPartEncoder&) = delete;

    bool Encode(const short* samples, size_t count, std::string* out) override;
    bool Finish(std::string* out, int64_t* length) override;
    std::string Error() const override { return error_; }

  private:
    // Encodes the waiting samples into packets while fewer than `packets` were made.
    bool EncodeFrames(int64_t packets, std::string* out);

    OpusEncoder* opus_;
    const int input_rate_, coded_rate_;
    const bool last_;
    const int frame_;  // 20 ms
    int lookahead_ = 0;
    std::unique_ptr<RateConverter> converter_;
    std::vector<short> pending_;
    size_t at_ = 0;  // of pending_, encoded already
    int64_t inputs_ = 0;
    int64_t quiet_ = 0;  // input samples of silence at the end so far
    int64_t coded_ = 0;  // coded-rate samples taken in
    int64_t packets_ = 0;
    std::string error_;
};
