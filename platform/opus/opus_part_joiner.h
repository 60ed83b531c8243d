#pragma once

#include <ogg/ogg.h>

#include <cstdint>
#include <string>

#include "platform/audio_encoder.h"

/// The parts of an Ogg Opus file as one logical stream: the header pages once, then every
/// part's packets numbered on, each page's granule position counting every packet before it
/// from the file's start, one pre-skip (the first part's look-ahead), and the last page's
/// position ending the audio where the last part's samples end.
class OpusPartJoiner : public AudioPartJoiner {
  public:
    OpusPartJoiner(int inputRate, int codedRate, int lookahead);
    ~OpusPartJoiner() override;
    OpusPartJoiner(const OpusPartJoiner&) = delete;
    OpusPartJoiner& operator=(const OpusPartJoiner&) = delete;

    std::unique_ptr<AudioPartEncoder> NewPart(bool last, std::string* error) override;
    bool Add(const char* bytes, size_t size, std::string* out) override;
    bool EndPart(int64_t length, std::string* out) override;
    bool Finish(std::string* out) override;
    std::string Error() const override { return error_; }

  private:
    void Start(std::string* out);
    // Puts the packet held back on the stream: the last one of the file once `end`.
    void PutHeld(bool end, uint64_t granule, std::string* out);
    void Packet(const unsigned char* bytes, size_t size, bool first, bool end, uint64_t granule,
                std::string* out);
    void Flush(std::string* out);

    const int input_rate_, coded_rate_;
    const unsigned granule_step_;  // 48 kHz positions for each coded sample
    const int frame_;
    const unsigned pre_skip_;
    ogg_stream_state stream_{};
    bool started_ = false;
    int64_t packet_no_ = 0;
    std::string partial_;  // of a packet not yet whole
    std::string held_;     // the newest packet, kept back until one follows or the file ends
    bool holding_ = false;
    int64_t audio_packets_ = 0;                 // put on the stream or held
    int64_t part_start_ = 0;                    // packets before the part being added
    int64_t last_start_ = 0, last_length_ = 0;  // the part ended last: its first packet, length
    std::string error_;
};
