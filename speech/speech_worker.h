#pragma once

#include <atomic>
#include <condition_variable>
#include <cstdint>
#include <functional>
#include <future>
#include <memory>
#include <mutex>
#include <optional>
#include <string>
#include <thread>
#include <vector>

#include "platform/speech_engine.h"
#include "speech/engine_setup.h"
#include "speech/export_outcome.h"
#include "speech/generation_source.h"
#include "speech/reading_event.h"
#include "speech/speech_plan.h"
#include "speech/worker_generation.h"

class FilesExporter;
class LivePlayer;
class PlanExporter;

/// Owns the speech engine on a thread of its own, the engine thread, which makes every engine
/// call and carries out one job at a time: reading aloud (LivePlayer), one audio file
/// (PlanExporter) or a run of files (FilesExporter). Every public function is called from one
/// thread (the GUI thread); `notify` is called from the worker's threads with the generation of
/// the text it concerns.
class SpeechWorker {
  public:
    using Notify = ReadingNotify;
    using WriteOutcome = ExportOutcome;

    /// Starts the engine and returns once its voices are known. A long text goes to the engine
    /// in pieces of about `piece_length` characters, ending at a sentence where possible. Its
    /// generations come from `generations` (null: a source of its own).
    SpeechWorker(std::unique_ptr<SpeechEngine> engine, Notify notify, size_t piece_length = 2000,
                 std::shared_ptr<GenerationSource> generations = nullptr);
    ~SpeechWorker();
    SpeechWorker(const SpeechWorker&) = delete;
    SpeechWorker& operator=(const SpeechWorker&) = delete;

    /// The engine's voices in its own order.
    std::vector<EngineVoice> Voices() const { return setup_->Voices(); }
    /// Has the engine look again for voices installed or removed (see
    /// SpeechEngine::ReloadVoices); `done` runs on the engine thread with its voices then. While
    /// a text is read that happens between two of its pieces.
    void ReloadVoices(std::function<void(std::vector<EngineVoice>)> done);
    int SampleRate() const { return sample_rate_; }

    /// Whether a speaker tag naming `name` picks one of the engine's voices.
    bool KnowsVoice(const std::u32string& name) const {
        return !setup_->IdentifierFor(name).empty();
    }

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
    /// Replaces whatever runs by a run of audio files said side by side, each whole by a process
    /// of its own that writes it, as many at once as the export processes set (by default twice
    /// the processors); files join it through AddFile. The end of each file is notified as kind 3
    /// with the file's key as position.
    uint64_t StartFiles(int flags = 0);
    /// Adds a file to the run of files `generation` (nothing once that run is over): `plan`
    /// into an audio file at `path`, as Write would, known by `key`.
    void AddFile(uint64_t generation, int key, SpeechPlan plan, std::string path);
    /// The file `key` of the current run is not wanted any more: it ends, leaves no file and
    /// is not notified, unless it was already complete. Returns at once; kind 4 with the key as
    /// position follows once nothing more of the file comes (at once for one not yet started).
    void DropFile(int key);
    /// How the file `key` of the current run of files ended; not complete until it has.
    WriteOutcome FileOutcome(int key) const;
    /// How many processes say a long export side by side: 0 (the default) one for each
    /// processor, 1 the worker alone.
    void SetExportProcesses(int count) { export_processes_ = count; }
    /// The processes a long export is said by now: the count set, else the processors this
    /// process may use.
    int ExportProcessCount() const;
    // Files of a run of files said at once.
    int FileProcessCount() const;
    /// Pauses at the end of the word being heard; a Paused notice follows once its audio has
    /// stopped, with PauseNotice(PauseNumber()) as position.
    void Pause();
    void Resume();
    uint64_t PauseNumber() const;
    /// Silences at once; nothing of the stopped text is notified afterwards.
    void Stop();
    /// The generation of the current text; notifications of any other one are stale.
    uint64_t Generation() const { return generation_.Now(); }

    /// The last Write that ran to its end (its kind-2 notification follows this being set).
    WriteOutcome LastWrite() const;
    /// Why the last reading aloud ended early when its engine failed; empty otherwise.
    /// Cleared as it is taken.
    std::string TakeSpeakFailure();
    /// Whether the engine is getting ready to make its first sound (see SpeechEngine).
    bool EnginePreparing() const { return engine_ && engine_->Preparing(); }

  private:
    struct Job {
        enum class Kind { Speak, Write, Files };
        Kind kind = Kind::Speak;
        uint64_t generation = 0;
        std::shared_ptr<const SpeechPlan> plan;
        std::string path;
        int flags = 0;
    };

    uint64_t Submit(Job job);
    void Run(std::promise<void>* ready);
    // On the engine thread, between two engine calls: carries out the reloads asked for.
    void TakeVoiceReloads();

    std::unique_ptr<SpeechEngine> engine_;
    Notify notify_;
    std::vector<EngineVoice> voices_;  // as the engine started; the setup keeps them after that
    int sample_rate_ = 22050;
    std::atomic<int> export_processes_{0};
    WorkerGeneration generation_;
    // Made once the engine's voices and rate are known, before any job.
    std::unique_ptr<EngineSetup> setup_;
    std::unique_ptr<LivePlayer> player_;
    std::unique_ptr<PlanExporter> exporter_;
    std::unique_ptr<FilesExporter> files_;

    // The job slot: the one job waiting for the engine thread.
    std::mutex jobs_mutex_;
    std::condition_variable jobs_cv_;
    std::optional<Job> pending_;
    std::vector<std::function<void(std::vector<EngineVoice>)>> reloads_;  // asked for, not done
    bool quitting_ = false;                                               // jobs_mutex_ held
    std::thread thread_;
};
