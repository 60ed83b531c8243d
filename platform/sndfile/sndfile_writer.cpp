#include <fcntl.h>
#include <sndfile.h>
#include <sys/stat.h>
#include <unistd.h>

#include <atomic>
#include <cerrno>
#include <cstdio>
#include <cstring>
#include <string>

#include "platform/audio_file.h"
#include "platform/encoded_file_writer.h"
#include "platform/export_target.h"

namespace {

// Kept free below a format's limit: the header the library completes at the end and the tags
// the music library hand-off adds to the finished file.
constexpr uint64_t kTrailerReserve = 1 << 20;
// Writeback is started after every this many samples (4 MB of 16-bit audio).
constexpr uint64_t kWritebackSamples = 2 << 20;

std::string SystemError(int error) {
    return error ? std::strerror(error) : "the file could not be written";
}

class SndfileWriter : public AudioFileWriter {
  public:
    SndfileWriter(const AudioFileFormat& format, std::string target, std::string temp)
        : format_(format), target_(std::move(target)), temp_(std::move(temp)) {}
    ~SndfileWriter() override { Discard(); }

    // Opens the temporary file; false with Error() set.
    bool Open(int sampleRate) {
        RegisterPartFile(temp_);
        // O_EXCL: never write through something planted under the temporary name.
        fd_ = ::open(temp_.c_str(), O_RDWR | O_CREAT | O_EXCL | O_CLOEXEC, 0666);
        if (fd_ < 0) {
            error_ = SystemError(errno);
            UnregisterPartFile(temp_);
            temp_.clear();
            return false;
        }
        SF_INFO info{};
        info.samplerate = sampleRate;
        info.channels = 1;
        info.format = format_.libraryFormat;
        errno = 0;
        file_ = sf_open_fd(fd_, SFM_WRITE, &info, SF_FALSE);
        if (!file_) {
            // A full disk fails here, after the empty file was made.
            error_ = errno ? SystemError(errno) : sf_strerror(nullptr);
            Discard();
            return false;
        }
        struct stat st;
        header_ = ::fstat(fd_, &st) == 0 ? static_cast<uint64_t>(st.st_size) : 0;
        return true;
    }

    bool Write(const short* samples, size_t count) override {
        if (!file_ || broken_) return false;
        if (format_.maxFileBytes && format_.bytesPerSample) {
            const uint64_t after =
                header_ + (written_ + count) * static_cast<uint64_t>(format_.bytesPerSample);
            if (after + kTrailerReserve > format_.maxFileBytes) {
                error_ = AudioLimitText(format_);
                broken_ = true;
                return false;
            }
        }
        errno = 0;
        if (sf_write_short(file_, samples, static_cast<sf_count_t>(count)) !=
            static_cast<sf_count_t>(count)) {
            if (error_.empty()) error_ = errno ? SystemError(errno) : sf_strerror(file_);
            broken_ = true;
            return false;
        }
        written_ += count;
        // The disk writes while the rest is made: the fsync that puts the file in place then
        // waits for the last few megabytes only, not for the whole file at once.
        if (written_ - flushed_ >= kWritebackSamples) {
            ::sync_file_range(fd_, 0, 0, SYNC_FILE_RANGE_WRITE);
            flushed_ = written_;
        }
        return true;
    }

    bool Finish() override {
        if (!file_) return false;
        if (broken_) {
            // Samples are missing from it: never put in place.
            Discard();
            return false;
        }
        errno = 0;
        bool ok = sf_close(file_) == 0;
        file_ = nullptr;
        if (!ok) error_ = SystemError(errno);
        ok = CommitPartFile(fd_, temp_, target_, ok, &error_);
        fd_ = -1;
        temp_.clear();
        if (ok) error_.clear();
        return ok;
    }

    void Discard() override {
        if (file_) {
            sf_close(file_);
            file_ = nullptr;
        }
        if (fd_ >= 0) {
            ::close(fd_);
            fd_ = -1;
        }
        if (!temp_.empty()) {
            ::unlink(temp_.c_str());
            UnregisterPartFile(temp_);
        }
        temp_.clear();
    }

    const std::string& Error() const override { return error_; }
    const std::string& Target() const override { return target_; }

  private:
    const AudioFileFormat format_;
    std::string target_;
    std::string temp_;
    std::string error_;
    int fd_ = -1;
    SNDFILE* file_ = nullptr;
    uint64_t header_ = 0;
    uint64_t written_ = 0;  // samples
    uint64_t flushed_ = 0;  // samples when writeback was last started
    bool broken_ = false;   // a write failed: the file is missing sound
};

}  // namespace

std::unique_ptr<AudioFileWriter> CreateAudioFileWriter(const std::string& path, int sampleRate,
                                                       const AudioFileFormat& format,
                                                       std::string* error) {
    static std::atomic<unsigned long> counter{0};
    std::string target;
    if (!ResolveExportTarget(path, &target, error)) return nullptr;
    // Before this export takes room of its own: a killed one may have left gigabytes.
    RemoveStalePartFiles(target);
    // The temporary file sits beside the target so that the final rename stays on one disk.
    const std::string temp = PartFileName(target, ::getpid(), counter++);
    if (format.writer != AudioWriter::Sndfile) {
        const bool opus = format.writer == AudioWriter::Opus;
        std::unique_ptr<AudioEncoder> encoder =
            opus ? CreateOpusEncoder(sampleRate, error) : CreateMp3Encoder(sampleRate, error);
        PartJoinerFactory joiner = [opus, sampleRate](std::string* why) {
            return opus ? CreateOpusPartJoiner(sampleRate, why)
                        : CreateMp3PartJoiner(sampleRate, why);
        };
        return encoder ? CreateEncodedFileWriter(std::move(encoder), std::move(joiner), target,
                                                 temp, error)
                       : nullptr;
    }
    auto writer = std::make_unique<SndfileWriter>(format, target, temp);
    if (!writer->Open(sampleRate)) {
        *error = writer->Error();
        return nullptr;
    }
    return writer;
}

bool IsReadableAudioFile(const std::string& path) {
    SF_INFO info{};
    SNDFILE* file = sf_open(path.c_str(), SFM_READ, &info);
    if (!file) return false;
    sf_close(file);
    return info.frames > 0;
}
