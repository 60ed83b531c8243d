#pragma once

#include <cstddef>
#include <memory>
#include <string>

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

/// A 16-bit PCM mono AIFF file at `path` (UTF-8); null when it cannot be created.
std::unique_ptr<AudioFileWriter> CreateAiffWriter(const std::string& path, int sampleRate);
