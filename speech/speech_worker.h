#pragma once

#include <atomic>
#include <condition_variable>
#include <cstdint>
#include <deque>
#include <functional>
#include <map>
#include <memory>
#include <mutex>
#include <future>
#include <optional>
#include <set>
#include <string>
#include <thread>
#include <vector>

#include "platform/audio_output.h"
#include "platform/speech_engine.h"
#include "speech/audio_queue.h"
#include "speech/parallel_export.h"
#include "speech/reading_event.h"
#include "speech/speech_plan.h"

/// Owns the speech engine on a thread of its own and streams its audio to the output through a
/// short queue. Every public function is called from one thread (the GUI thread); `notify` is
/// called from the worker's threads with the generation of the text it concerns.
class SpeechWorker {
  public:
    using Notify = std::function<void(uint64_t generation, ReadingEvent event, int pos, int len)>;

    /// Starts the engine and returns once its voices are known. A long text goes to the engine
    /// in pieces of about `piece_length` characters, ending at a sentence where possible.
    SpeechWorker(std::unique_ptr<SpeechEngine> engine, Notify notify, size_t piece_length = 2000);
    ~SpeechWorker();
    SpeechWorker(const SpeechWorker&) = delete;
    SpeechWorker& operator=(const SpeechWorker&) = delete;

    /// The engine's voices in its own order.
    std::vector<EngineVoice> Voices() const;
    /// Has the engine look again for voices installed or removed (see
    /// SpeechEngine::ReloadVoices); `done` runs on the engine thread with its voices then. While
    /// a text is read that happens between two of its pieces.
    void ReloadVoices(std::function<void(std::vector<EngineVoice>)> done);
    int SampleRate() const { return sample_rate_; }

    /// Whether a speaker tag naming `name` picks one of the engine's voices.
    bool KnowsVoice(const std::u32string& name) const { return !VoiceIdentifierFor(name).empty(); }

    /// Voice and rate for what is spoken next; while speaking, from the next word on.
    void SetVoice(const std::string& identifier);
    void SetWordsPerMinute(int wpm);

    /// Replaces whatever runs by carrying out `plan` aloud; returns the new generation. Words
    /// are notified at their place in the original text the plan was made from.
    uint64_t Speak(SpeechPlan plan);
    uint64_t Speak(std::shared_ptr<const SpeechPlan> plan);
    /// Replaces whatever runs by carrying out `plan` into an audio file at `path` (UTF-8), in
    /// the format its extension names; `flags` may ask for subtitles beside it
    /// (kWriteSubtitles*).
    uint64_t Write(SpeechPlan plan, std::string path, int flags = 0);
    /// The same for a text said exactly as written.
    uint64_t Speak(std::u32string text) { return Speak(PlainSpeechPlan(std::move(text))); }
    uint64_t Write(std::u32string text, std::string path, int flags = 0) {
        return Write(PlainSpeechPlan(std::move(text)), std::move(path), flags);
    }
    /// How a Write ended.
    struct WriteOutcome {
        uint64_t generation = 0;  ///< of the Write; 0 when none has ended
        bool complete = false;    ///< the whole file is in place at `path`
        std::string path;
        std::string error;  ///< why not, in words for the user
        size_t parts = 0;   ///< parts said side by side by other processes; 0: said in one go
    };
    /// Replaces whatever runs by a run of audio files said side by side, each whole by a process
    /// of its own, as many at once as there are export processes; files join it through
    /// AddFile. The end of each file is notified as kind 3 with the file's key as position.
    uint64_t StartFiles(int flags = 0);
    /// Adds a file to the run of files `generation` (nothing once that run is over): `plan`
    /// into an audio file at `path`, as Write would, known by `key`.
    void AddFile(uint64_t generation, int key, SpeechPlan plan, std::string path);
    /// The file `key` of the current run is not wanted any more: it ends at once, leaves no
    /// file and is not notified, unless it was already complete. Returns once it is gone.
    void DropFile(int key);
    /// How the file `key` of the current run of files ended; not complete until it has.
    WriteOutcome FileOutcome(int key) const;
    /// How many processes say a long export side by side: 0 (the default) one for each
    /// processor, 1 the worker alone.
    void SetExportProcesses(int count) { export_processes_ = count; }
    /// The processes a long export is said by now: the count set, else the processors this
    /// process may use.
    int ExportProcessCount() const;
    void Pause();
    void Resume();
    /// Silences at once; nothing of the stopped text is notified afterwards.
    void Stop();
    /// The generation of the current text; notifications of any other one are stale.
    uint64_t Generation() const { return generation_; }

    /// The last Write that ran to its end (its kind-2 notification follows this being set).
    WriteOutcome LastWrite() const;
    /// Why the last reading aloud ended early when its engine failed; empty otherwise.
    /// Cleared as it is taken.
    std::string TakeSpeakFailure();
    /// Whether the engine is getting ready to make its first sound (see SpeechEngine).
    bool EnginePreparing() const { return engine_ && engine_->Preparing(); }

  private:
    // Speed tags scale the user's speed within what the engine can say.
    static constexpr int kSlowestWpm = 60;
    static constexpr int kFastestWpm = 900;

    struct Job {
        uint64_t generation = 0;
        std::shared_ptr<const SpeechPlan> plan;
        std::string path;
        bool write = false;
        bool files = false;  // a run of files said side by side
        int flags = 0;
    };
    struct FileJob {
        int key = 0;
        std::shared_ptr<const SpeechPlan> plan;
        std::string path;
    };
    struct Settings {
        std::string voice;
        int wpm = 0;
    };
    // What the plan being carried out has asked for so far (worker thread only).
    struct PlanState {
        size_t step = 0;
        int percent = 100;
        std::string voice;          // engine identifier; empty: the user's voice
        long user_voice_from = -1;  // the step where the user last chose a voice
        std::string user_voice_seen;
    };
    // Where to speak on from after the queue was cut.
    struct Restart {
        bool due = false;
        size_t step = 0;
        int said = 0;
    };

    struct PieceSettings {
        int percent = 100;
        std::string voice;
    };

    uint64_t Submit(Job job);
    void Run(std::promise<void>* ready);
    void RunSpeak(const Job& job);
    void RunWrite(const Job& job);
    void RunFiles(const Job& job);
    // Hands `milliseconds` of silence to `chunk`; false when it stopped taking them.
    bool Silence(int milliseconds, const SpeechEngine::ChunkFunction& chunk) const;
    // Says a whole plan from the user's settings on; words at their place in the Say steps'
    // texts joined (`said_at`) and samples from the plan's start.
    bool SayWholePlan(const SpeechPlan& plan, const Settings& user, const std::vector<int>& said_at,
                      const SpeechEngine::ChunkFunction& chunk);
    void Wake();
    // Cuts a long plan into pieces said side by side; false when it is better said in one go.
    bool PlanWritePieces(const SpeechPlan& plan, const Settings& user,
                         const std::vector<int>& said_at, int processes,
                         std::vector<ExportPiece>* pieces, std::vector<PieceSettings>* settings,
                         std::vector<int>* piece_at);
    uint64_t ApplySettings();
    void ApplyToEngine(const Settings& user);
    void TakeSettingStep(const SpeechStep& step, const Settings& user);
    void BeginPlan();
    void RestorePlanState(const SpeechPlan& plan, size_t step);
    std::string VoiceIdentifierFor(const std::u32string& name) const;
    bool TryCut(uint64_t generation, Restart* restart);
    bool QueueSilence(uint64_t generation, int milliseconds, Restart* restart);
    void EnsureOutput();
    bool StartRealOutput();  // output_mutex_ held
    void StartSilentOutput();
    void WatchHeard();
    bool Current(uint64_t generation) const { return generation == generation_; }
    // On the engine thread, between two engine calls: carries out the reloads asked for.
    void TakeVoiceReloads();

    std::unique_ptr<SpeechEngine> engine_;
    Notify notify_;
    mutable std::mutex voices_mutex_;  // voices_ changes on the engine thread when reloaded
    std::vector<EngineVoice> voices_;
    int sample_rate_ = 22050;
    size_t piece_length_;
    std::unique_ptr<AudioQueue> queue_;  // sized once the engine's rate is known

    std::atomic<uint64_t> generation_{0};
    std::atomic<bool> quitting_{false};
    std::atomic<int> export_processes_{0};

    std::mutex settings_mutex_;
    Settings wanted_;
    std::atomic<uint64_t> settings_version_{0};
    Settings applied_;  // what the engine has now; worker thread only
    Settings user_;     // what the user asked for when last applied; worker thread only
    uint64_t applied_version_ = 0;
    PlanState plan_;  // worker thread only

    mutable std::mutex outcome_mutex_;
    WriteOutcome last_write_;
    std::string speak_failure_;

    std::mutex jobs_mutex_;
    // Held while a finished file is renamed into place, so a Stop either comes first (no file)
    // or after the file is complete.
    std::mutex finish_mutex_;
    std::condition_variable jobs_cv_;
    std::optional<Job> pending_;
    std::vector<std::function<void(std::vector<EngineVoice>)>> reloads_;  // asked for, not done
    std::deque<FileJob> files_waiting_;  // of the run of files files_generation_
    uint64_t files_generation_ = 0;
    // Keys of the current run of files (finish_mutex_ held): not wanted, gone after that, ended.
    std::set<int> files_dropped_, files_gone_, files_ended_;
    bool files_over_ = true;                     // no run of files takes DropFile now
    std::condition_variable files_cv_;           // a dropped file is gone
    std::map<int, WriteOutcome> file_outcomes_;  // outcome_mutex_ held
    int wake_fd_ = -1;                           // an eventfd that wakes a run of files

    // Opened by the worker at the first Speak; replaced by the watcher when the sound server
    // goes away, and by the worker when a later Speak finds it back.
    std::mutex output_mutex_;
    std::unique_ptr<AudioOutput> output_;
    bool output_started_ = false;
    bool on_silent_fallback_ = false;  // silent only because the real output failed
    std::thread watcher_;
    std::thread thread_;
};
