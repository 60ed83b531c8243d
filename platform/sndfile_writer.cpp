/*
 * Writes mono 16-bit samples through libsndfile into a temporary file and renames it over the
 * target only once it is complete. CreateAudioFileWriter resolves the target and opens the writer;
 * Write then adds samples until a call fails, after which broken_ refuses the rest. Finish closes,
 * syncs and renames, or throws the file away if sound is missing. Discard, which the destructor
 * also runs, clears up what is left of an unfinished export.
 */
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
#include "platform/export_target.h"

namespace {

// Kept free below a format's limit: the header the library completes at the end and the tags
// the music library hand-off adds to the finished file.
constexpr uint64_t kTrailerReserve = 1 << 20;

std::string SystemError(int error) {
    return error ? std::strerror(error) : "the file could not be written";
}

// Rounds the limit down to whole GiB, or to MiB when it is below 1 GiB. AIFF's 4,294,967,303 bytes
// shifted right by 30 give 4, so the text says 4 GiB.
std::string LimitText(const AudioFileFormat& format) {
    const uint64_t gib = format.maxFileBytes >> 30;
    const std::string size =
        gib ? std::to_string(gib) + " GiB" : std::to_string(format.maxFileBytes >> 20) + " MiB";
    return "the audio would pass the " + size + " limit of an " + format.name + " file";
}

class SndfileWriter : public AudioFileWriter {
  public:
    SndfileWriter(const AudioFileFormat& format, std::string target, std::string temp)
        : format_(format), target_(std::move(target)), temp_(std::move(temp)) {}
    // After Finish there is no handle, descriptor or name left, so Discard does nothing here; a
    // writer dropped earlier takes its temporary file with it.
    ~SndfileWriter() override { Discard(); }

    // Opens the temporary file; false with Error() set.
    bool Open(int sampleRate) {
        RegisterPartFile(temp_);
        // O_EXCL: never write through something planted under the temporary name.
        fd_ = ::open(temp_.c_str(), O_RDWR | O_CREAT | O_EXCL | O_CLOEXEC, 0666);
        if (fd_ < 0) {
            error_ = SystemError(errno);
            UnregisterPartFile(temp_);
            // With the name forgotten, Discard cannot unlink a file that was already there and
            // made O_EXCL fail.
            temp_.clear();
            return false;
        }
        SF_INFO info{};
        info.samplerate = sampleRate;
        info.channels = 1;
        info.format = format_.libraryFormat;
        errno = 0;
        // SF_FALSE makes sf_close leave the descriptor open, because Finish still has to sync it
        // and closes it itself.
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
            // Refused before anything is written. With header_ at 54 and 2-byte samples,
            // 2,146,959,336 samples bring the sum to 4,294,967,302, just within AIFF's
            // 4,294,967,303; one more gives 4,294,967,304 and fails.
            if (after + kTrailerReserve > format_.maxFileBytes) {
                error_ = LimitText(format_);
                broken_ = true;
                return false;
            }
        }
        errno = 0;
        const sf_count_t done = sf_write_short(file_, samples, static_cast<sf_count_t>(count));
        if (done != static_cast<sf_count_t>(count)) {
            error_ = errno ? SystemError(errno) : sf_strerror(file_);
            broken_ = true;
            return false;
        }
        written_ += count;
        return true;
    }

    // The sync comes before the rename so that the target's name is not given to data still
    // waiting to reach the disk. A failed step skips the later ones that depend on it, keeps its
    // own error and leaves the target as it was.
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
        // The finished file keeps the permissions of the one it replaces.
        struct stat old;
        if (ok && ::stat(target_.c_str(), &old) == 0) ::fchmod(fd_, old.st_mode & 07777);
        if (ok && ::fsync(fd_) != 0) {
            ok = false;
            error_ = SystemError(errno);
        }
        if (::close(fd_) != 0 && ok) {
            ok = false;
            error_ = SystemError(errno);
        }
        fd_ = -1;
        if (ok && std::rename(temp_.c_str(), target_.c_str()) != 0) {
            ok = false;
            error_ = SystemError(errno);
        }
        if (!ok) ::unlink(temp_.c_str());
        UnregisterPartFile(temp_);
        temp_.clear();
        if (ok) {
            error_.clear();
            RemoveStalePartFiles(target_);
        }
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
    bool broken_ = false;   // a write failed: the file is missing sound
};

}  // namespace

const AudioFileFormat& AiffFormat() {
    // AIFF's outer chunk keeps its size in 32 bits and leaves out its own 8 header bytes, hence
    // the 8 on top.
    static const AudioFileFormat aiff{"AIFF", SF_FORMAT_AIFF | SF_FORMAT_PCM_16, 2,
                                      0xFFFFFFFFull + 8};
    return aiff;
}

// The path plays no part: its extension does not change the format.
const AudioFileFormat& AudioFileFormatForPath(const std::string&) {
    return AiffFormat();
}

std::unique_ptr<AudioFileWriter> CreateAudioFileWriter(const std::string& path, int sampleRate,
                                                       const AudioFileFormat& format,
                                                       std::string* error) {
    // Together with the process id this gives exports running at once, even two for the same
    // target, different temporary names.
    static std::atomic<unsigned long> counter{0};
    std::string target;
    if (!ResolveExportTarget(path, &target, error)) return nullptr;
    // The temporary file sits beside the target so that the final rename stays on one disk.
    auto writer = std::make_unique<SndfileWriter>(format, target,
                                                  PartFileName(target, ::getpid(), counter++));
    if (!writer->Open(sampleRate)) {
        *error = writer->Error();
        return nullptr;
    }
    return writer;
}
