#pragma once

#include <cstddef>
#include <cstdint>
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

/// Encodes one part of a file that is said in parts side by side, in the process that says the
/// part; an AudioPartJoiner puts the parts together. A part that is not the file's last ends on a
/// whole frame within its closing pause, never longer than its samples and never cutting sound
/// short, so that the next part's encoder delay falls in that pause and the join is seamless.
class AudioPartEncoder {
  public:
    virtual ~AudioPartEncoder() = default;
    /// Appends the bytes of `count` more samples that are ready, whole frames only.
    virtual bool Encode(const short* samples, size_t count, std::string* out) = 0;
    /// Appends the rest; `*length` is the samples the part takes in the joined file.
    virtual bool Finish(std::string* out, int64_t* length) = 0;
    /// Why the last call failed, in words.
    virtual std::string Error() const = 0;
};

/// Joins the parts of one file, in order, into the file's bytes.
class AudioPartJoiner {
  public:
    virtual ~AudioPartJoiner() = default;
    /// The encoder of the next part; `last` for the file's last part. Null, with `error` set,
    /// when the encoder cannot start.
    virtual std::unique_ptr<AudioPartEncoder> NewPart(bool last, std::string* error) = 0;
    /// Appends to `out` the file's bytes for more of a part's bytes.
    virtual bool Add(const char* bytes, size_t size, std::string* out) = 0;
    /// The end of a part of `length` samples, as its encoder's Finish gave them.
    virtual bool EndPart(int64_t length, std::string* out) = 0;
    /// Appends what remains once every part is in.
    virtual bool Finish(std::string* out) = 0;
    /// Bytes that replace the start of the finished file (MP3's VBR header frame), else empty.
    virtual std::string Header() { return std::string(); }
    /// Why the last call failed, in words.
    virtual std::string Error() const = 0;
};

/// MP3 parts: each part's frames as LAME makes them standalone (no frame reaches back into the
/// part before it), one VBR header frame for the whole file with its delay and padding.
std::unique_ptr<AudioPartJoiner> CreateMp3PartJoiner(int sampleRate, std::string* error);

/// Ogg Opus parts: one logical stream of every part's packets, numbered on, with one pre-skip
/// and granule positions that run on from part to part.
std::unique_ptr<AudioPartJoiner> CreateOpusPartJoiner(int sampleRate, std::string* error);
