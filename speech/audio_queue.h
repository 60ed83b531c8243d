#pragma once

#include <atomic>
#include <chrono>
#include <condition_variable>
#include <cstdint>
#include <deque>
#include <functional>
#include <mutex>
#include <vector>

/// Something that becomes due when the audio before it has been heard: a word at its first
/// sample, the end of a text, or the start of a silence, where a pause stops as it would before a
/// word.
struct AudioMark {
    enum class Kind {
        Word,
        End,
        PausePoint,  ///< never notified
    };
    int64_t at = 0;  ///< sample index in the queue's stream
    Kind kind = Kind::Word;
    int pos = 0;  ///< a word: its place in the text the reader sees
    int len = 0;
    int step = 0;  ///< a word: the plan step and the offset in its said text, to speak on from
    int said = 0;
};

/// The audio between the synthesiser and the output: a bounded ring of samples that the
/// synthesiser fills (waiting while it is full) and the output drains, with the marks that fall
/// due as the output plays. Samples are counted along one stream from 0 that never goes back.
/// Everything belongs to one generation; Reset starts a new one and refuses the old one's data.
class AudioQueue {
  public:
    explicit AudioQueue(size_t capacity);

    /// Starts generation `generation` with nothing queued.
    void Reset(uint64_t generation);
    /// Appends samples, waiting while the queue is full; returns how many it took, fewer when
    /// the generation is no longer current or `interrupt` says so (checked while waiting, never
    /// with the queue's lock held). One thread pushes.
    size_t Push(uint64_t generation, const short* samples, size_t count,
                const std::function<bool()>& interrupt);
    /// Adds a mark of the current generation (ignored otherwise); marks come in order of `at`.
    void AddMark(uint64_t generation, const AudioMark& mark);
    /// The index the next pushed sample gets.
    int64_t WriteIndex() const;
    /// Drops the queued audio from the first word that is not yet playing on; gives that word.
    bool CutAtNextWord(uint64_t generation, AudioMark* word);

    /// Pauses at the next word or silence not yet playing (or, when none is queued yet, the next
    /// to come). Each pause that starts gets the next number from 1.
    void Pause();
    void Resume();
    /// The number of the last pause that started.
    uint64_t Pauses() const;
    /// The number of the pause in place now, 0 for none: everything before the place where it
    /// stops has been heard and its marks taken, and nothing after it plays. Gives the
    /// generation it belongs to.
    uint64_t HeldPause(uint64_t* generation);

    /// Output side: fills up to `frames` samples and returns how many were given. Never waits
    /// for another thread.
    size_t Pull(short* out, size_t frames);
    /// How many times Pull gave silence because the queue was busy at that moment.
    uint64_t Underruns() const { return underruns_.load(std::memory_order_relaxed); }
    /// The output's delay from pulling to hearing.
    void SetLatencyFrames(int64_t frames);
    /// Removes and returns the marks whose audio has been heard, with their generation.
    std::vector<AudioMark> TakeHeard(uint64_t* generation);
    /// Whether marks wait while the output has pulled nothing for `seconds`: a stalled output.
    bool Stalled(double seconds) const;
    /// As TakeHeard, but waits up to `ms` for a mark to fall due.
    std::vector<AudioMark> WaitHeard(uint64_t* generation, int ms);
    /// Wakes a producer waiting in Push to look at its interrupt again.
    void Wake();

  private:
    int64_t HeardIndexLocked();
    bool DueLocked();
    std::vector<AudioMark> TakeHeardLocked(uint64_t* generation);

    static constexpr int kLockTries = 1000;
    std::atomic<uint64_t> underruns_{0};
    mutable std::mutex mutex_;
    std::condition_variable space_;
    std::condition_variable due_;
    std::vector<short> ring_;
    uint64_t generation_ = 0;
    int64_t read_ = 0;
    int64_t write_ = 0;
    int64_t heard_ = 0;
    int64_t silence_ = 0;  // silent frames handed out since the last real one
    int64_t latency_ = 0;
    std::chrono::steady_clock::time_point last_pull_ = std::chrono::steady_clock::now();
    bool pausing_ = false;
    uint64_t pauses_ = 0;
    int64_t pause_from_ = 0;
    int64_t pause_at_ = -1;
    std::deque<AudioMark> marks_;
};
