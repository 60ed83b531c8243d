#pragma once

#include <cstddef>
#include <cstdint>
#include <functional>
#include <memory>
#include <mutex>
#include <string>

#include "platform/speech_engine.h"
#include "speech/audio_queue.h"
#include "speech/engine_setup.h"
#include "speech/heard_watcher.h"
#include "speech/live_output.h"
#include "speech/reading_event.h"
#include "speech/speech_plan.h"
#include "speech/worker_generation.h"

class WordSnapper;

/// Reads a plan aloud: the engine's audio goes through a short queue to the output, and each
/// word is notified when it is heard. A new voice or speed cuts the queue at the next word not
/// yet playing and says on from there. Play runs on the engine thread; Reset, Wake, Pause,
/// Resume and TakeFailure come from the GUI thread; the output pulls on its own thread and the
/// heard-marks watcher notifies from its own. Destroyed after the engine thread has ended.
class LivePlayer {
  public:
    /// A long said text goes to the engine in pieces of about `piece_length` characters;
    /// `between_pieces` runs on the engine thread after each piece (the worker's voice reloads).
    LivePlayer(SpeechEngine& engine, EngineSetup& setup, const WorkerGeneration& generation,
               ReadingNotify notify, int sample_rate, size_t piece_length,
               std::function<void()> between_pieces = nullptr);
    ~LivePlayer();
    LivePlayer(const LivePlayer&) = delete;
    LivePlayer& operator=(const LivePlayer&) = delete;

    /// Whatever is queued goes; what comes next belongs to `generation`.
    void Reset(uint64_t generation) { queue_.Reset(generation); }
    /// The user's voice or speed changed: a reading waiting for room in the queue looks again.
    void Wake() { queue_.Wake(); }
    void Pause() { queue_.Pause(); }
    void Resume() { queue_.Resume(); }
    /// The number of the last Pause; its Paused notice carries it as PauseNotice gives it.
    uint64_t Pauses() const { return queue_.Pauses(); }
    /// Why the last reading ended early when its engine failed; empty otherwise. Cleared.
    std::string TakeFailure();

    /// Says `plan` aloud until it ends or `generation` is no longer current.
    void Play(uint64_t generation, const SpeechPlan& plan);

  private:
    struct Reading;
    // Where to say on from after the queue was cut.
    struct Restart {
        bool due = false;
        size_t step = 0;
        int said = 0;
    };

    bool Say(Reading& reading, size_t step, bool closing);
    bool SayPiece(Reading& reading, size_t step, size_t end, bool closing);
    bool TryCut(uint64_t generation, Restart* restart);
    bool QueueSilence(uint64_t generation, int milliseconds, Restart* restart);
    bool Current(uint64_t generation) const { return generation_.Current(generation); }

    SpeechEngine& engine_;
    EngineSetup& setup_;
    const WorkerGeneration& generation_;
    const int sample_rate_;
    const size_t piece_length_;
    const std::function<void()> between_pieces_;
    AudioQueue queue_;
    LiveOutput output_;
    HeardWatcher watcher_;
    std::mutex failure_mutex_;
    std::string failure_;
};
