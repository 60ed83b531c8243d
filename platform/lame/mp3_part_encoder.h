#pragma once

#include <lame/lame.h>

#include <cstdint>
#include <string>

#include "platform/audio_encoder.h"

/// One part of an MP3 file, encoded standalone by LAME without a header frame: every frame's
/// data lies in the part, so the parts' frames can follow one another. A part that is not the
/// last keeps the frames that fit in its own length, and enough of them to carry its sound out
/// of the encoder's delay.
class Mp3PartEncoder : public AudioPartEncoder {
  public:
    /// Takes `lame`, set up without a VBR header frame.
    Mp3PartEncoder(lame_global_flags* lame, bool last);
    ~Mp3PartEncoder() override;
    Mp3PartEncoder(const Mp3PartEncoder&) = delete;
    Mp3PartEncoder& operator=(const Mp3PartEncoder&) = delete;

    bool Encode(const short* samples, size_t count, std::string* out) override;
    bool Finish(std::string* out, int64_t* length) override;
    std::string Error() const override { return error_; }

  private:
    bool Take(int n);
    // Moves whole frames from what LAME made to `out` while fewer than `frames` went out.
    bool Release(int64_t frames, std::string* out);

    lame_global_flags* lame_;
    const bool last_;
    const int frame_samples_;
    const int delay_;
    std::string made_;  // LAME's bytes not yet handed out
    size_t at_ = 0;     // of them, handed out already
    std::basic_string<unsigned char> buffer_;
    int64_t inputs_ = 0;
    int64_t quiet_ = 0;  // samples of silence at the end of the input so far
    int64_t frames_out_ = 0;
    std::string error_;
};
