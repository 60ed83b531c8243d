#include <sndfile.h>
#include <unistd.h>

#include <atomic>
#include <cstdio>
#include <string>

#include "platform/audio_file.h"

namespace {

class AiffWriter : public AudioFileWriter {
  public:
    AiffWriter(std::string path, std::string temp, SNDFILE* file)
        : path_(std::move(path)), temp_(std::move(temp)), file_(file) {}
    ~AiffWriter() override { Discard(); }

    bool Write(const short* samples, size_t count) override {
        if (!file_) return false;
        return sf_write_short(file_, samples, static_cast<sf_count_t>(count)) ==
               static_cast<sf_count_t>(count);
    }

    bool Finish() override {
        if (!file_) return false;
        bool ok = sf_close(file_) == 0;
        file_ = nullptr;
        if (ok) ok = std::rename(temp_.c_str(), path_.c_str()) == 0;
        if (!ok) unlink(temp_.c_str());
        temp_.clear();
        return ok;
    }

    void Discard() override {
        if (file_) {
            sf_close(file_);
            file_ = nullptr;
        }
        if (!temp_.empty()) unlink(temp_.c_str());
        temp_.clear();
    }

  private:
    std::string path_;
    std::string temp_;
    SNDFILE* file_;
};

}  // namespace

std::unique_ptr<AudioFileWriter> CreateAiffWriter(const std::string& path, int sampleRate) {
    static std::atomic<int> counter{0};
    // The temporary file sits in the target folder so that the final rename stays on one disk.
    std::string::size_type slash = path.rfind('/');
    std::string folder = slash == std::string::npos ? std::string() : path.substr(0, slash + 1);
    std::string name = slash == std::string::npos ? path : path.substr(slash + 1);
    std::string temp = folder + "." + name + "." + std::to_string(getpid()) + "-" +
                       std::to_string(counter++) + ".part";
    SF_INFO info{};
    info.samplerate = sampleRate;
    info.channels = 1;
    info.format = SF_FORMAT_AIFF | SF_FORMAT_PCM_16;
    SNDFILE* file = sf_open(temp.c_str(), SFM_WRITE, &info);
    if (!file) return nullptr;
    return std::make_unique<AiffWriter>(path, temp, file);
}
