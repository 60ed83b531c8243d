#include "speech/audio_queue.h"

#include <algorithm>
#include <chrono>

AudioQueue::AudioQueue(size_t capacity) : ring_(capacity) {}

// The stream goes on from read_ instead of 0, so the heard index need not go back. Waiting
// producers are woken to find their generation outdated and return short.
void AudioQueue::Reset(uint64_t generation) {
    std::lock_guard<std::mutex> lock(mutex_);
    generation_ = generation;
    write_ = read_;
    marks_.clear();
    pausing_ = false;
    pause_at_ = -1;
    space_.notify_all();
}

size_t AudioQueue::Push(uint64_t generation, const short* samples, size_t count,
                        const std::function<bool()>& interrupt) {
    const int64_t capacity = static_cast<int64_t>(ring_.size());
    size_t taken = 0;
    while (count > 0) {
        if (interrupt && interrupt()) break;
        int64_t at = 0;
        size_t n = 0;
        {
            std::unique_lock<std::mutex> lock(mutex_);
            if (generation != generation_) break;
            const int64_t room = capacity - (write_ - read_);
            if (room <= 0) {
                space_.wait_for(lock, std::chrono::milliseconds(50));
                continue;
            }
            at = write_;
            n = static_cast<size_t>(std::min<int64_t>(room, static_cast<int64_t>(count)));
        }
        // The room past write_ is the producer's alone (there is one producer): the copy goes
        // without the lock, which the output's callback takes.
        for (size_t i = 0; i < n; ++i)
            ring_[static_cast<size_t>((at + static_cast<int64_t>(i)) % capacity)] = samples[i];
        {
            std::lock_guard<std::mutex> lock(mutex_);
            // A Reset meanwhile refused what was copied.
            if (generation != generation_ || write_ != at) break;
            write_ += static_cast<int64_t>(n);
        }
        samples += n;
        count -= n;
        taken += n;
    }
    return taken;
}

void AudioQueue::AddMark(uint64_t generation, const AudioMark& mark) {
    std::lock_guard<std::mutex> lock(mutex_);
    if (generation != generation_) return;
    marks_.push_back(mark);
    if (DueLocked()) due_.notify_all();
}

int64_t AudioQueue::WriteIndex() const {
    std::lock_guard<std::mutex> lock(mutex_);
    return write_;
}

bool AudioQueue::CutAtNextWord(uint64_t generation, AudioMark* word) {
    std::lock_guard<std::mutex> lock(mutex_);
    if (generation != generation_) return false;
    auto it = std::find_if(marks_.begin(), marks_.end(), [&](const AudioMark& m) {
        return m.kind == AudioMark::Kind::Word && m.at > read_;
    });
    // A word whose audio is not queued yet cannot be cut at; the caller tries again later.
    if (it == marks_.end() || it->at > write_) return false;
    *word = *it;
    write_ = it->at;
    marks_.erase(it, marks_.end());
    if (pause_at_ > write_) pause_at_ = -1;
    space_.notify_all();
    return true;
}

void AudioQueue::Pause() {
    std::lock_guard<std::mutex> lock(mutex_);
    if (pausing_) return;
    pausing_ = true;
    ++pauses_;
    pause_from_ = read_;
    pause_at_ = -1;
}

uint64_t AudioQueue::Pauses() const {
    std::lock_guard<std::mutex> lock(mutex_);
    return pauses_;
}

uint64_t AudioQueue::HeldPause(uint64_t* generation) {
    std::lock_guard<std::mutex> lock(mutex_);
    *generation = generation_;
    if (!pausing_ || pause_at_ < 0 || read_ < pause_at_) return 0;
    // What was pulled last is heard one latency later.
    if (HeardIndexLocked() < pause_at_ || DueLocked()) return 0;
    return pauses_;
}

void AudioQueue::Resume() {
    std::lock_guard<std::mutex> lock(mutex_);
    pausing_ = false;
    pause_at_ = -1;
}

size_t AudioQueue::Pull(short* out, size_t frames) {
    // The output's callback never waits for another thread: the lock is only ever held for a
    // moment, and should it be taken just now, this round is silence.
    std::unique_lock<std::mutex> lock(mutex_, std::defer_lock);
    for (int tries = 0; !lock.try_lock(); ++tries) {
        if (tries < kLockTries) continue;
        underruns_.fetch_add(1, std::memory_order_relaxed);
        return 0;
    }
    last_pull_ = std::chrono::steady_clock::now();
    int64_t limit = write_;
    if (pausing_) {
        if (pause_at_ < 0) {
            for (const AudioMark& m : marks_)
                if ((m.kind == AudioMark::Kind::Word || m.kind == AudioMark::Kind::PausePoint) &&
                    m.at > pause_from_) {
                    pause_at_ = m.at;
                    break;
                }
        }
        // Until the next word is known, the current one plays on.
        if (pause_at_ >= 0) limit = std::min(limit, pause_at_);
    }
    const int64_t capacity = static_cast<int64_t>(ring_.size());
    size_t n = static_cast<size_t>(std::max<int64_t>(0, std::min<int64_t>(limit - read_, frames)));
    for (size_t i = 0; i < n; ++i) out[i] = ring_[static_cast<size_t>((read_ + i) % capacity)];
    read_ += n;
    if (n == frames)
        silence_ = 0;
    else if (n > 0)
        silence_ = static_cast<int64_t>(frames - n);
    else
        silence_ += static_cast<int64_t>(frames);
    if (n > 0) space_.notify_all();
    if (DueLocked()) due_.notify_all();
    return n;
}

void AudioQueue::SetLatencyFrames(int64_t frames) {
    std::lock_guard<std::mutex> lock(mutex_);
    latency_ = frames;
}

int64_t AudioQueue::HeardIndexLocked() {
    // What was pulled reaches the ear one latency later; silence handed out after the last
    // real sample pushes that sample through.
    int64_t heard = read_ - std::max<int64_t>(0, latency_ - silence_);
    // With read_ 1000 and latency_ 300, heard is 700, or 800 after 100 silent frames. A full pull
    // sets silence_ back to 0, which could lower the result; the maximum prevents that.
    heard_ = std::max(heard_, std::min(heard, read_));
    return heard_;
}

bool AudioQueue::DueLocked() {
    if (marks_.empty()) return false;
    // A word is due once its first sample is heard; the end once everything before it is.
    int64_t heard = HeardIndexLocked();
    return marks_.front().kind == AudioMark::Kind::Word ? marks_.front().at < heard
                                                        : marks_.front().at <= heard;
}

std::vector<AudioMark> AudioQueue::TakeHeardLocked(uint64_t* generation) {
    *generation = generation_;
    std::vector<AudioMark> due;
    while (DueLocked()) {
        due.push_back(marks_.front());
        marks_.pop_front();
    }
    return due;
}

std::vector<AudioMark> AudioQueue::TakeHeard(uint64_t* generation) {
    std::lock_guard<std::mutex> lock(mutex_);
    return TakeHeardLocked(generation);
}

std::vector<AudioMark> AudioQueue::WaitHeard(uint64_t* generation, int ms) {
    std::unique_lock<std::mutex> lock(mutex_);
    due_.wait_for(lock, std::chrono::milliseconds(ms), [&] { return DueLocked(); });
    return TakeHeardLocked(generation);
}

bool AudioQueue::Stalled(double seconds) const {
    std::lock_guard<std::mutex> lock(mutex_);
    // An empty Pull counts too, so a paused output that keeps asking is not stalled.
    return !marks_.empty() &&
           std::chrono::steady_clock::now() - last_pull_ > std::chrono::duration<double>(seconds);
}

void AudioQueue::Wake() {
    std::lock_guard<std::mutex> lock(mutex_);
    space_.notify_all();
}
