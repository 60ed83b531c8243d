#include "speech/files_exporter.h"

#include <algorithm>

#include <sys/eventfd.h>
#include <unistd.h>

#include "platform/audio_file.h"
#include "platform/export_target.h"
#include "speech/child_note.h"
#include "speech/parallel_export.h"
#include "speech/plan_audio.h"
#include "speech/plan_walk.h"
#include "speech/subtitles.h"

// One file of the run, from its start to its end. Its child writes it whole and puts it in
// place, so that no audio passes through the engine thread: one thread copying every child's
// samples into its file held the whole run to the pace of a single processor.
struct FilesExporter::File {
    Waiting job;
    std::string target;  // where the file goes, links followed
    ChildNote note;      // why the child's file failed
};

// One run of files on the engine thread: hands them to the children and concludes each.
class FilesExporter::Runner {
  public:
    Runner(FilesExporter& owner, uint64_t generation, int flags)
        : x_(owner), generation_(generation), flags_(flags) {}

    void Run(int processes);

  private:
    bool Next(size_t* index);
    void Prepare(size_t index);
    // In the child: says a whole file's plan into its own writer and puts the file in place.
    bool WriteFile(size_t index);
    // Says a plan; words at their place in its said text, samples from its start.
    bool Synthesize(const SpeechPlan& plan, const std::vector<int>& said_at,
                    const SpeechEngine::ChunkFunction& chunk);
    void Conclude(size_t index, bool said, const std::string& why);
    bool Dropped(int key) {
        std::lock_guard<std::mutex> lock(x_.files_mutex_);
        return x_.dropped_.count(key) > 0;
    }

    FilesExporter& x_;
    const uint64_t generation_;
    const int flags_;
    // Every file keeps the voice and speed the run started with; only its tags change them.
    EngineSetup::VoiceSpeed user_;
    std::vector<std::unique_ptr<File>> files_;
};

FilesExporter::FilesExporter(SpeechEngine& engine, EngineSetup& setup, WorkerGeneration& generation,
                             ReadingNotify notify, int sample_rate)
    : engine_(engine),
      setup_(setup),
      generation_(generation),
      notify_(std::move(notify)),
      sample_rate_(sample_rate),
      wake_fd_(eventfd(0, EFD_NONBLOCK | EFD_CLOEXEC)) {}

FilesExporter::~FilesExporter() {
    if (wake_fd_ >= 0) close(wake_fd_);
}

void FilesExporter::Wake() {
    if (wake_fd_ < 0) return;
    const uint64_t one = 1;
    [[maybe_unused]] const ssize_t n = ::write(wake_fd_, &one, sizeof one);
}

void FilesExporter::Clear() {
    std::lock_guard<std::mutex> lock(files_mutex_);
    waiting_.clear();
}

void FilesExporter::Open(uint64_t generation) {
    std::lock_guard<std::mutex> lock(files_mutex_);
    open_ = generation;
}

void FilesExporter::Add(uint64_t generation, int key, SpeechPlan plan, std::string path) {
    {
        std::lock_guard<std::mutex> lock(files_mutex_);
        if (generation != open_ || !generation_.Current(generation)) return;
        waiting_.push_back(
            {key, std::make_shared<const SpeechPlan>(std::move(plan)), std::move(path)});
    }
    Wake();
}

void FilesExporter::Drop(int key) {
    bool settled = true;
    uint64_t run = 0;
    {
        std::lock_guard<std::mutex> lock(files_mutex_);
        run = open_;
        auto it = std::find_if(waiting_.begin(), waiting_.end(),
                               [&](const Waiting& file) { return file.key == key; });
        if (it != waiting_.end())
            waiting_.erase(it);
        else if (over_)
            return;  // nothing of the run comes any more
        else if (taken_.count(key) && !concluded_.count(key))
            settled = false;
        if (!settled) dropped_.insert(key);
    }
    // A file being said is ended by the engine thread, which tells when it is gone; the caller
    // never waits for that.
    if (!settled) {
        Wake();
        return;
    }
    notify_(run, ReadingEvent::FileDropped, key, 0);
}

ExportOutcome FilesExporter::Outcome(int key) const {
    std::lock_guard<std::mutex> lock(outcome_mutex_);
    auto it = outcomes_.find(key);
    return it == outcomes_.end() ? ExportOutcome() : it->second;
}

void FilesExporter::Run(uint64_t generation, int flags, int processes) {
    {
        std::lock_guard<std::mutex> lock(outcome_mutex_);
        outcomes_.clear();
    }
    {
        std::lock_guard<std::mutex> lock(files_mutex_);
        taken_.clear();
        dropped_.clear();
        concluded_.clear();
        over_ = false;
    }
    Runner(*this, generation, flags).Run(processes);
    std::lock_guard<std::mutex> lock(files_mutex_);
    over_ = true;
}

void FilesExporter::Runner::Run(int processes) {
    x_.setup_.BeginPlan();
    x_.setup_.ApplyUser();
    user_ = x_.setup_.User();
    FileRun run;
    run.processes = processes;
    run.wake_fd = x_.wake_fd_;
    run.keep_going = [&] { return x_.generation_.Current(generation_); };
    run.next = [&](size_t* index) { return Next(index); };
    run.prepare = [&](size_t index) { Prepare(index); };
    run.synthesize = [&](size_t index, const SpeechEngine::ChunkFunction&) {
        return WriteFile(index);
    };
    // The children send no audio, only the end of their file.
    run.write = [](size_t, const short*, int, const std::vector<EngineWord>&) { return true; };
    run.finished = [&](size_t index, bool said, const std::string& why) {
        Conclude(index, said, why);
    };
    run.wanted = [&](size_t index) { return !Dropped(files_[index]->job.key); };
    RunFilesSideBySide(run);
    // Children ended with the run (Stop, a new text) may have left their part files.
    for (const auto& file : files_)
        if (file && !file->target.empty()) RemoveStalePartFiles(file->target);
}

bool FilesExporter::Runner::Next(size_t* index) {
    while (true) {
        Waiting next;
        {
            std::lock_guard<std::mutex> lock(x_.files_mutex_);
            if (x_.waiting_.empty() || !x_.generation_.Current(generation_)) return false;
            next = std::move(x_.waiting_.front());
            x_.waiting_.pop_front();
            x_.taken_.insert(next.key);
        }
        auto file = std::make_unique<File>();
        file->job = std::move(next);
        std::string error;
        // A path that can never be written fails here, without a process for it.
        const bool usable =
            ResolveExportTarget(file->job.path, &file->target, &error) && file->note.Open();
        files_.push_back(std::move(file));
        *index = files_.size() - 1;
        if (usable) return true;
        if (files_.back()->note.Open()) files_.back()->note.Set(error);
        Conclude(*index, false, error);
    }
}

void FilesExporter::Runner::Prepare(size_t index) {
    // Every voice the file's tags ask for is set up here once, so that an engine loaded on
    // first use is loaded before the fork rather than in the child.
    EngineSetup& setup = x_.setup_;
    setup.BeginPlan();
    for (const SpeechStep& step : files_[index]->job.plan->steps)
        if (step.kind == SpeechStep::Kind::Voice) setup.Take(step, user_);
    setup.BeginPlan();
    setup.Apply(user_);
}

bool FilesExporter::Runner::WriteFile(size_t index) {
    File& file = *files_[index];
    const SpeechPlan& plan = *file.job.plan;
    const SaidText said = JoinSaidText(plan, WantsSubtitles(flags_));
    WordTimeline timeline(said.text);
    int64_t written = 0;
    std::string error;
    std::unique_ptr<AudioFileWriter> writer = CreateAudioFileWriter(
        file.job.path, x_.sample_rate_, AudioFileFormatForPath(file.job.path), &error);
    bool ok = writer && Synthesize(plan, said.at,
                                   [&](const short* samples, int count,
                                       const std::vector<EngineWord>& words) {
                                       for (const EngineWord& w : words)
                                           timeline.Report(w.position, w.length, w.sample);
                                       written += count;
                                       return writer->Write(samples, static_cast<size_t>(count));
                                   });
    if (writer) {
        ok = ok && writer->Finish();
        if (!writer->Error().empty()) error = writer->Error();
    }
    if (ok && WantsSubtitles(flags_))
        WriteSubtitlesBeside(file.job.path, flags_, said.text, timeline.Words(), written,
                             x_.sample_rate_);
    if (!ok) file.note.Set(error);
    return ok;
}

bool FilesExporter::Runner::Synthesize(const SpeechPlan& plan, const std::vector<int>& said_at,
                                       const SpeechEngine::ChunkFunction& chunk) {
    int64_t sent = 0;
    std::vector<EngineWord> moved;
    auto counted = [&](const short* samples, int count, const std::vector<EngineWord>& words) {
        sent += count;
        return chunk(samples, count, words);
    };
    PlanVisit visit;
    visit.setting = [&](size_t, const SpeechStep& step) { x_.setup_.Take(step, user_); };
    visit.pause = [&](size_t, int milliseconds) {
        return SaySilence(x_.sample_rate_, milliseconds, counted);
    };
    visit.say = [&](size_t k, bool closing) {
        const int64_t start = sent;
        const int at = said_at[k];
        return x_.engine_.Synthesize(
            plan.steps[k].text, closing,
            [&](const short* samples, int count, const std::vector<EngineWord>& words) {
                moved = words;
                for (EngineWord& w : moved) {
                    w.position += at;
                    w.sample += static_cast<long>(start);
                }
                return counted(samples, count, moved);
            });
    };
    return WalkPlan(plan, visit);
}

void FilesExporter::Runner::Conclude(size_t index, bool said, const std::string& why) {
    File& file = *files_[index];
    const int key = file.job.key;
    ExportOutcome outcome;
    outcome.generation = generation_;
    outcome.path = file.job.path;
    const bool ok = said;
    // A child that did not finish may have left its part file; it is reaped by now, so the
    // file is gone before anyone hears of the failure.
    if (!ok && !file.target.empty()) RemoveStalePartFiles(file.target);
    bool dropped = false;
    const bool current = x_.generation_.FinishIfCurrent(generation_, [&] {
        std::lock_guard<std::mutex> lock(x_.files_mutex_);
        dropped = x_.dropped_.count(key) > 0;
    });
    if (!ok) outcome.error = file.note.Text();
    if (!ok && outcome.error.empty()) outcome.error = why;
    if (!ok && outcome.error.empty()) outcome.error = "the speech engine stopped";
    files_[index].reset();
    if (!current) return;
    if (!dropped) {
        outcome.complete = ok;
        {
            std::lock_guard<std::mutex> lock(x_.outcome_mutex_);
            x_.outcomes_[key] = outcome;
        }
        x_.notify_(generation_, ReadingEvent::FileEnd, key, 0);
    }
    bool settled = false;  // dropped, or dropped while it was being put in place
    {
        std::lock_guard<std::mutex> lock(x_.files_mutex_);
        x_.concluded_.insert(key);
        settled = x_.dropped_.count(key) > 0;
    }
    if (settled) x_.notify_(generation_, ReadingEvent::FileDropped, key, 0);
}
