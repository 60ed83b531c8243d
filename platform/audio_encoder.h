#pragma once

#include <cstddef>
#include <memory>
#include <string>

/// Turns 16-bit mono samples into the bytes of a compressed file, front to back. `Header`
/// bytes, when a format has them, are written over the start of the file at the end.
class AudioEncoder {
  public:
    virtual ~AudioEncoder() = default;
    /// Appends the encoded bytes of `count` samples to `out`; false on failure.
    virtual bool Encode(const short* samples, size_t count, std::string* out) = 0;
    /// Appends what remains once all samples are in; false on failure.
    virtual bool Finish(std::string* out) = 0;
    /// Bytes that replace the start of the finished file (MP3's VBR header frame), else empty.
    virtual std::string Header() { return std::string(); }
    /// Why the last call failed, in words.
    virtual std::string Error() const = 0;
};

/// MP3 through LAME: variable bit rate for speech, the encoder's faster quality setting.
std::unique_ptr<AudioEncoder> CreateMp3Encoder(int sampleRate, std::string* error);

/// Ogg Opus through libopus, at the next rate Opus codes (24 kHz for 22,050 Hz): speech
/// settings at a low encoder complexity.
std::unique_ptr<AudioEncoder> CreateOpusEncoder(int sampleRate, std::string* error);
