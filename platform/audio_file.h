#pragma once

#include <cstddef>
#include <memory>
#include <string>

#include "platform/audio_format.h"

/// An audio file written into a temporary file beside its path and moved onto the path only
/// when complete, so the path never holds a partial file.
class AudioFileWriter {
  public:
    virtual ~AudioFileWriter() = default;
    virtual bool Write(const short* samples, size_t count) = 0;
    /// Closes the file and moves it onto its path; false (and no file) on failure.
    virtual bool Finish() = 0;
    /// Removes the temporary file; also done by the destructor when Finish was not called.
    virtual void Discard() = 0;
};

/// A mono file of `format` at `path` (UTF-8) from 16-bit samples at `sampleRate`; null when it
/// cannot be created. AIFF, WAV and FLAC hold 16-bit PCM; Opus audio is converted to the next
/// rate Opus codes (24 kHz for the engine's 22,050 Hz).
std::unique_ptr<AudioFileWriter> CreateAudioFileWriter(const std::string& path, AudioFormat format,
                                                       int sampleRate);

/// The same, in the format the path's extension names (AIFF when it names none).
std::unique_ptr<AudioFileWriter> CreateAudioFileWriter(const std::string& path, int sampleRate);

/// A 16-bit PCM mono AIFF file at `path` (UTF-8); null when it cannot be created.
std::unique_ptr<AudioFileWriter> CreateAiffWriter(const std::string& path, int sampleRate);

/// The file opens as audio with at least one frame (a whole file of any format written here).
bool IsReadableAudioFile(const std::string& path);
