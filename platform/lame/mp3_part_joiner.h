#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "platform/audio_encoder.h"

/// The parts of an MP3 file, frame after frame, behind one VBR header frame (Xing and LAME
/// tag) that counts every part's frames and bytes, has a seek table over the whole file, and
/// holds the first part's encoder delay and the last part's padding: players trim those two
/// and nothing between the parts.
class Mp3PartJoiner : public AudioPartJoiner {
  public:
    /// `header` is a VBR header frame LAME made for these settings: the layout to fill in.
    Mp3PartJoiner(int sampleRate, std::string header, int delay, int frameSamples);

    std::unique_ptr<AudioPartEncoder> NewPart(bool last, std::string* error) override;
    bool Add(const char* bytes, size_t size, std::string* out) override;
    bool EndPart(int64_t length, std::string* out) override;
    bool Finish(std::string* out) override;
    std::string Header() override;
    std::string Error() const override { return error_; }

  private:
    void Start(std::string* out);

    const int sample_rate_;
    std::string header_;
    const int delay_;  // LAME's encoder delay, which the header frame states
    const int frame_samples_;
    bool started_ = false;
    std::string partial_;            // a frame not yet complete
    std::vector<uint32_t> offsets_;  // of each frame, from the first after the header frame
    uint32_t bytes_ = 0;             // of the frames after the header frame
    unsigned music_crc_ = 0;
    int64_t length_ = 0;  // samples the parts take
    std::string error_;
};
