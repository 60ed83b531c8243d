#pragma once

#include <cstddef>
#include <cstdint>
#include <memory>
#include <string>

#include "platform/audio_encoder.h"
#include "platform/audio_format.h"

/// An audio file written into a hidden temporary file beside its path and renamed onto the
/// path only when complete, so the path never holds a partial file. Every failure removes the
/// temporary file and leaves whatever stood at the path as it was.
class AudioFileWriter {
  public:
    virtual ~AudioFileWriter() = default;
    /// False when the samples could not be written, the disk is full, or they would take the
    /// file past its format's limit; the file is then unusable.
    virtual bool Write(const short* samples, size_t count) = 0;
    /// Closes the file and renames it onto its path; false (and no file) on failure.
    virtual bool Finish() = 0;
    /// Removes the temporary file; also done by the destructor when Finish was not called.
    virtual void Discard() = 0;
    /// Why the last call failed, in words for the user; empty after success.
    virtual const std::string& Error() const = 0;
    /// The file the export really replaces (a symbolic link is followed to its target).
    virtual const std::string& Target() const = 0;

    /// Whether a file said in parts can have each part encoded where it is said (MP3, Opus):
    /// then, instead of Write, each part's encoder comes from NewPartEncoder, and its bytes go
    /// to WritePart and its end to EndPart, part after part in order.
    virtual bool TakesParts() const { return false; }
    /// The next part's encoder (`last` for the file's last part); null, with `error` set, when
    /// it cannot start or the file takes no parts.
    virtual std::unique_ptr<AudioPartEncoder> NewPartEncoder(bool last, std::string* error) {
        (void)last;
        *error = "this format is not encoded in parts";
        return nullptr;
    }
    /// A part's bytes as its encoder made them; false as Write.
    virtual bool WritePart(const char* bytes, size_t size) {
        (void)bytes;
        (void)size;
        return false;
    }
    /// The end of a part that takes `length` samples, as its encoder's Finish said.
    virtual bool EndPart(int64_t length) {
        (void)length;
        return false;
    }
};

/// A mono file of 16-bit samples at `path` (UTF-8) in `format`, by the format's writer. Opus audio
/// is converted to the next rate Opus codes (24 kHz for the engine's 22,050 Hz). Only a regular
/// file or a new name is written (a link is followed); null, with `error` set, when it cannot be
/// created.
std::unique_ptr<AudioFileWriter> CreateAudioFileWriter(const std::string& path, int sampleRate,
                                                       const AudioFileFormat& format,
                                                       std::string* error);

/// The file opens as audio with at least one frame (a whole file of any format written here).
bool IsReadableAudioFile(const std::string& path);
