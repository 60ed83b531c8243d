#pragma once

#include <atomic>
#include <thread>

#include "speech/audio_queue.h"
#include "speech/live_output.h"
#include "speech/reading_event.h"

/// A pause's number as its Paused notice carries it.
inline int PauseNotice(uint64_t pause) {
    return static_cast<int>(pause & 0x7fffffff);
}

/// The thread that reports words as they are heard: it waits for the queue's marks to fall due
/// and notifies them from its own thread, then a pause once its audio has stopped, and hands the
/// output over to the silent sink when the sound server stalls. Started by the engine thread at the
/// first reading; stopped and joined by the GUI thread after the engine thread has ended.
class HeardWatcher {
  public:
    HeardWatcher(AudioQueue& queue, LiveOutput& output, ReadingNotify notify)
        : queue_(queue), output_(output), notify_(std::move(notify)) {}
    ~HeardWatcher() { Stop(); }
    HeardWatcher(const HeardWatcher&) = delete;
    HeardWatcher& operator=(const HeardWatcher&) = delete;

    /// Starts the thread; nothing once it runs.
    void Start();
    void Stop();

  private:
    void Run();

    AudioQueue& queue_;
    LiveOutput& output_;
    ReadingNotify notify_;
    std::atomic<bool> quitting_{false};
    std::thread thread_;
};
