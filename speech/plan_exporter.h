#pragma once

#include <cstdint>
#include <mutex>
#include <string>
#include <vector>

#include "platform/speech_engine.h"
#include "speech/engine_setup.h"
#include "speech/export_outcome.h"
#include "speech/parallel_export.h"
#include "speech/reading_event.h"
#include "speech/speech_plan.h"
#include "speech/worker_generation.h"

/// Says a plan into one audio file with its subtitles; a long one is cut at sentence ends into
/// parts said side by side by copies of the process and written in order. Write runs on the
/// engine thread (the one thread that forks) and notifies the end from there; LastWrite comes
/// from the GUI thread, under the outcome's own mutex.
class PlanExporter {
  public:
    PlanExporter(SpeechEngine& engine, EngineSetup& setup, WorkerGeneration& generation,
                 ReadingNotify notify, int sample_rate)
        : engine_(engine),
          setup_(setup),
          generation_(generation),
          notify_(std::move(notify)),
          sample_rate_(sample_rate) {}

    /// Says `plan` into a file at `path` with the subtitles `flags` ask for, by up to
    /// `processes` processes; kind 2 follows once the file is complete, or has failed.
    void Write(uint64_t generation, const SpeechPlan& plan, const std::string& path, int flags,
               int processes);
    /// The last Write that ran to its end.
    ExportOutcome LastWrite() const;

  private:
    // Cuts a long plan into pieces said side by side; false when it is better said in one go.
    bool PlanPieces(const SpeechPlan& plan, const EngineSetup::VoiceSpeed& user,
                    const std::vector<int>& said_at, int processes,
                    std::vector<ExportPiece>* pieces, std::vector<EngineSetup::Tagged>* settings,
                    std::vector<int>* piece_at);

    SpeechEngine& engine_;
    EngineSetup& setup_;
    WorkerGeneration& generation_;
    ReadingNotify notify_;
    const int sample_rate_;
    mutable std::mutex outcome_mutex_;
    ExportOutcome last_;
};
