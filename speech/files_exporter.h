#pragma once

#include <cstdint>
#include <deque>
#include <map>
#include <memory>
#include <mutex>
#include <set>
#include <string>
#include <vector>

#include "platform/speech_engine.h"
#include "speech/engine_setup.h"
#include "speech/export_outcome.h"
#include "speech/reading_event.h"
#include "speech/speech_plan.h"
#include "speech/worker_generation.h"

/// A run of audio files said side by side, each whole by a forked copy of the process. Open,
/// Add, Drop, Outcome, Wake and Clear come from the GUI thread and never wait for the engine
/// thread; Run runs on the engine thread (the one thread that forks) and notifies the end of
/// each file, and of each dropped one, from there. The files waiting and the keys taken, dropped
/// and concluded are under `files_mutex_`, the outcomes under their own.
class FilesExporter {
  public:
    FilesExporter(SpeechEngine& engine, EngineSetup& setup, WorkerGeneration& generation,
                  ReadingNotify notify, int sample_rate);
    ~FilesExporter();
    FilesExporter(const FilesExporter&) = delete;
    FilesExporter& operator=(const FilesExporter&) = delete;

    /// No file waits any more (a new job or a Stop replaces the run).
    void Clear();
    /// Files for the run `generation` are taken from now on.
    void Open(uint64_t generation);
    /// Adds a file to the run `generation` (nothing once that run is over).
    void Add(uint64_t generation, int key, SpeechPlan plan, std::string path);
    /// See SpeechWorker::DropFile.
    void Drop(int key);
    ExportOutcome Outcome(int key) const;
    /// Wakes a run waiting for its children: there is news (a file, a drop, a stop).
    void Wake();

    /// Says the files of the run `generation` as they come, with the subtitles `flags` ask for,
    /// `processes` at a time, until the run is no longer current.
    void Run(uint64_t generation, int flags, int processes);

  private:
    struct Waiting {
        int key = 0;
        std::shared_ptr<const SpeechPlan> plan;
        std::string path;
    };
    struct File;
    class Runner;

    SpeechEngine& engine_;
    EngineSetup& setup_;
    WorkerGeneration& generation_;
    ReadingNotify notify_;
    const int sample_rate_;
    int wake_fd_ = -1;  // an eventfd

    std::mutex files_mutex_;
    std::deque<Waiting> waiting_;  // of the run open_
    uint64_t open_ = 0;
    // Keys of the current run: started, not wanted, concluded (ended, or gone when dropped).
    std::set<int> taken_, dropped_, concluded_;
    bool over_ = true;  // no run takes Drop now
    mutable std::mutex outcome_mutex_;
    std::map<int, ExportOutcome> outcomes_;
};
