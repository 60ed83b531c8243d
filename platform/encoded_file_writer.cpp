#include "platform/encoded_file_writer.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <condition_variable>
#include <cstdio>
#include <cstring>
#include <deque>
#include <mutex>
#include <thread>
#include <vector>

#include "platform/export_target.h"

namespace {

// Samples that may wait for the encoder: about six seconds at 22,050 Hz.
constexpr size_t kMaxWaiting = 1 << 17;
// Samples handed to the encoding thread at a time, about three quarters of a second: a hand-off
// for each of the engine's small chunks cost a wake-up and two context switches each.
constexpr size_t kBatch = 1 << 14;

std::string SystemError(int error) {
    return error ? std::strerror(error) : "the file could not be written";
}

class EncodedFileWriter : public AudioFileWriter {
  public:
    EncodedFileWriter(std::unique_ptr<AudioEncoder> encoder, PartJoinerFactory joiner,
                      std::string target, std::string temp)
        : encoder_(std::move(encoder)),
          make_joiner_(std::move(joiner)),
          target_(std::move(target)),
          temp_(std::move(temp)) {}
    ~EncodedFileWriter() override { Discard(); }

    bool Open() {
        // Registered before the file is created, so there is no moment when it exists
        // unregistered.
        RegisterPartFile(temp_);
        // O_EXCL: never write through something planted under the temporary name.
        fd_ = ::open(temp_.c_str(), O_RDWR | O_CREAT | O_EXCL | O_CLOEXEC, 0666);
        if (fd_ < 0) {
            error_ = SystemError(errno);
            UnregisterPartFile(temp_);
            temp_.clear();
            return false;
        }
        // The thread starts last because it uses fd_ straight away.
        thread_ = std::thread([this] { Run(); });
        return true;
    }

    bool Write(const short* samples, size_t count) override {
        if (fd_ < 0) return false;
        batch_.insert(batch_.end(), samples, samples + count);
        return batch_.size() < kBatch || HandOver();
    }

    bool Finish() override {
        if (fd_ < 0) return false;
        if (!batch_.empty()) HandOver();
        Stop(false);
        if (joiner_ && !failed_) FinishParts();
        if (failed_) {
            // Samples are missing from it: never put in place.
            Discard();
            return false;
        }
        const bool ok = CommitPartFile(fd_, temp_, target_, true, &error_);
        fd_ = -1;
        temp_.clear();
        if (ok) error_.clear();
        return ok;
    }

    void Discard() override {
        // The thread must be gone before the descriptor is closed, as it may be in the middle of a
        // write.
        Stop(true);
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

    bool TakesParts() const override { return make_joiner_ != nullptr; }

    std::unique_ptr<AudioPartEncoder> NewPartEncoder(bool last, std::string* error) override {
        if (!make_joiner_) return AudioFileWriter::NewPartEncoder(last, error);
        if (!joiner_) {
            std::lock_guard<std::mutex> lock(mutex_);
            if (written_ > 0 || !batch_.empty()) {
                *error = "samples were written already";
                return nullptr;
            }
            joiner_ = make_joiner_(error);
            if (!joiner_) return nullptr;
            // The encoding thread has nothing to do now but end.
            parts_ = true;
        }
        std::unique_ptr<AudioPartEncoder> encoder = joiner_->NewPart(last, error);
        return encoder;
    }

    bool WritePart(const char* bytes, size_t size) override {
        if (!joiner_ || fd_ < 0 || failed_) return false;
        std::string out;
        if (!joiner_->Add(bytes, size, &out)) return FailPart();
        return Put(out) || FailPart();
    }

    bool EndPart(int64_t length) override {
        if (!joiner_ || fd_ < 0 || failed_) return false;
        std::string out;
        if (!joiner_->EndPart(length, &out)) return FailPart();
        return Put(out) || FailPart();
    }

  private:
    // Queues the batch for the encoding thread; false once the file has failed.
    bool HandOver() {
        std::unique_lock<std::mutex> lock(mutex_);
        if (failed_ || ended_) return false;
        // Back pressure: synthesis waits while the encoder is far behind.
        roomy_.wait(lock, [&] { return waiting_ < kMaxWaiting || failed_ || ended_; });
        if (failed_ || ended_) return false;
        waiting_ += batch_.size();
        written_ += batch_.size();
        queue_.emplace_back();
        queue_.back().swap(batch_);
        batch_.reserve(kBatch + 4096);
        work_.notify_one();
        return true;
    }

    bool FailPart() {
        std::lock_guard<std::mutex> lock(mutex_);
        error_ = writeError_ ? SystemError(writeError_) : joiner_->Error();
        failed_ = true;
        return false;
    }

    // The parts' end: what the joiner still holds, then its header over the file's start.
    void FinishParts() {
        std::string bytes;
        if (!joiner_->Finish(&bytes) || !Put(bytes)) {
            FailPart();
            return;
        }
        const std::string header = joiner_->Header();
        if (!header.empty() &&
            ::pwrite(fd_, header.data(), header.size(), 0) != static_cast<ssize_t>(header.size()))
            FailPart();
    }

    // Ends the encoding thread: after the queue is drained and the encoder finished, or at
    // once when `abandon`.
    void Stop(bool abandon) {
        {
            // The flags are set under the lock so that a thread about to wait cannot miss the
            // wake-up. The lock is released before joining, because Run needs it to finish.
            // Calling Stop again is harmless: the thread is no longer joinable.
            std::lock_guard<std::mutex> lock(mutex_);
            ended_ = true;
            abandoned_ = abandon;
            work_.notify_one();
            roomy_.notify_all();
        }
        if (thread_.joinable()) thread_.join();
    }

    void Run() {
        std::string bytes;
        for (;;) {
            std::vector<short> chunk;
            {
                std::unique_lock<std::mutex> lock(mutex_);
                work_.wait(lock, [&] { return !queue_.empty() || ended_; });
                if (abandoned_ || parts_) return;
                if (queue_.empty()) break;  // ended, and all of it encoded
                chunk.swap(queue_.front());
                queue_.pop_front();
            }
            bytes.clear();
            const bool ok = encoder_->Encode(chunk.data(), chunk.size(), &bytes) && Put(bytes);
            {
                std::lock_guard<std::mutex> lock(mutex_);
                waiting_ -= chunk.size();
                roomy_.notify_one();
            }
            if (!ok) return Fail();
        }
        bytes.clear();
        if (!encoder_->Finish(&bytes) || !Put(bytes)) return Fail();
        const std::string header = encoder_->Header();
        if (!header.empty() &&
            ::pwrite(fd_, header.data(), header.size(), 0) != static_cast<ssize_t>(header.size()))
            return Fail();
    }

    bool Put(const std::string& bytes) {
        size_t done = 0;
        while (done < bytes.size()) {
            // Cleared so that a write returning 0 without an error can be told apart; it is then
            // reported as a full disk.
            errno = 0;
            const ssize_t n = ::write(fd_, bytes.data() + done, bytes.size() - done);
            if (n < 0 && errno == EINTR) continue;
            if (n <= 0) {
                writeError_ = errno ? errno : ENOSPC;
                return false;
            }
            // write may accept only part of the data, so the loop carries on from the first byte
            // not yet written.
            done += static_cast<size_t>(n);
        }
        return true;
    }

    void Fail() {
        std::lock_guard<std::mutex> lock(mutex_);
        // A system error explains the failure better than the encoder, which is asked only when no
        // write went wrong.
        error_ = writeError_ ? SystemError(writeError_) : encoder_->Error();
        failed_ = true;
        roomy_.notify_all();
    }

    std::unique_ptr<AudioEncoder> encoder_;
    PartJoinerFactory make_joiner_;
    std::unique_ptr<AudioPartJoiner> joiner_;  // once the file is written in parts
    std::string target_;
    std::string temp_;
    std::string error_;
    int fd_ = -1;
    int writeError_ = 0;  // written by the encoding thread only

    std::thread thread_;
    std::mutex mutex_;
    std::condition_variable work_, roomy_;
    std::deque<std::vector<short>> queue_;
    std::vector<short> batch_;  // samples not yet handed over, the caller's own
    size_t waiting_ = 0;
    size_t written_ = 0;  // samples taken by Write
    bool ended_ = false, abandoned_ = false, failed_ = false;
    bool parts_ = false;  // written in parts: the encoding thread only ends
};

}  // namespace

std::unique_ptr<AudioFileWriter> CreateEncodedFileWriter(std::unique_ptr<AudioEncoder> encoder,
                                                         PartJoinerFactory joiner,
                                                         const std::string& target,
                                                         const std::string& temp,
                                                         std::string* error) {
    auto writer =
        std::make_unique<EncodedFileWriter>(std::move(encoder), std::move(joiner), target, temp);
    if (!writer->Open()) {
        *error = writer->Error();
        return nullptr;
    }
    return writer;
}
