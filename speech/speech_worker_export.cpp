// The exporter: plans into audio files, a long one in parts said side by side, a run of files
// each by a process of its own.
#include "speech/speech_worker.h"

#include <sys/mman.h>

#include <algorithm>
#include <cstdio>
#include <cstring>

#include "platform/audio_file.h"
#include "platform/export_target.h"
#include "platform/usable_processors.h"
#include "speech/audio_estimate.h"
#include "speech/parallel_export.h"
#include "speech/plan_walk.h"
#include "speech/subtitles.h"

namespace {

// Writes a small file whole through a temporary name, so the path never holds half of it.
bool WriteFileInPlace(const std::string& path, const std::string& bytes) {
    const std::string temp = path + ".part";
    FILE* f = std::fopen(temp.c_str(), "wb");
    if (!f) return false;
    bool ok = std::fwrite(bytes.data(), 1, bytes.size(), f) == bytes.size();
    ok = std::fclose(f) == 0 && ok;
    if (ok) ok = std::rename(temp.c_str(), path.c_str()) == 0;
    if (!ok) std::remove(temp.c_str());
    return ok;
}

// An export is said in parts side by side from this many characters on; parts are this long.
constexpr size_t kPartsFrom = 1500;
constexpr size_t kShortestPart = 1000;
constexpr size_t kLongestPart = 8000;
// Fewer characters than this for each said step on average: too many parts to be worth it.
constexpr size_t kShortestStep = 100;
// Files of a run said at once, at most.
constexpr int kMostFileProcesses = 64;

// A page shared with a forked child, in which the child leaves a line of text (why its file
// failed) for this process to read once the child is gone.
class ChildNote {
  public:
    ChildNote() = default;
    ~ChildNote() {
        if (page_) munmap(page_, kSize);
    }
    ChildNote(const ChildNote&) = delete;
    ChildNote& operator=(const ChildNote&) = delete;
    bool Open() {
        if (page_) return true;
        void* page =
            mmap(nullptr, kSize, PROT_READ | PROT_WRITE, MAP_SHARED | MAP_ANONYMOUS, -1, 0);
        if (page == MAP_FAILED) return false;
        page_ = static_cast<char*>(page);
        return true;
    }
    void Set(const std::string& text) {
        if (!page_) return;
        const size_t n = std::min(text.size(), kSize - 1);
        std::memcpy(page_, text.data(), n);
        page_[n] = '\0';
    }
    std::string Text() const { return page_ ? std::string(page_, strnlen(page_, kSize)) : ""; }

  private:
    static constexpr size_t kSize = 4096;
    char* page_ = nullptr;
};

}  // namespace

uint64_t SpeechWorker::StartFiles(int flags) {
    Job job;
    job.files = true;
    job.flags = flags;
    {
        std::lock_guard<std::mutex> lock(jobs_mutex_);
        files_waiting_.clear();
    }
    const uint64_t generation = Submit(std::move(job));
    std::lock_guard<std::mutex> lock(jobs_mutex_);
    files_generation_ = generation;
    return generation;
}

void SpeechWorker::AddFile(uint64_t generation, int key, SpeechPlan plan, std::string path) {
    {
        std::lock_guard<std::mutex> lock(jobs_mutex_);
        if (generation != files_generation_ || !Current(generation)) return;
        files_waiting_.push_back(
            {key, std::make_shared<const SpeechPlan>(std::move(plan)), std::move(path)});
    }
    Wake();
}

void SpeechWorker::DropFile(int key) {
    {
        std::lock_guard<std::mutex> lock(jobs_mutex_);
        for (auto it = files_waiting_.begin(); it != files_waiting_.end(); ++it) {
            if (it->key != key) continue;
            files_waiting_.erase(it);
            return;
        }
    }
    // Either the file is complete already, or it never will be; its temporary is gone before
    // the caller goes on.
    std::unique_lock<std::mutex> finishing(finish_mutex_);
    if (files_over_ || files_ended_.count(key)) return;
    files_dropped_.insert(key);
    Wake();
    files_cv_.wait(finishing, [&] { return files_over_ || files_gone_.count(key) > 0; });
}

SpeechWorker::WriteOutcome SpeechWorker::FileOutcome(int key) const {
    std::lock_guard<std::mutex> lock(outcome_mutex_);
    auto it = file_outcomes_.find(key);
    return it == file_outcomes_.end() ? WriteOutcome() : it->second;
}

int SpeechWorker::ExportProcessCount() const {
    const int wanted = export_processes_;
    if (wanted > 0) return wanted;
    return std::min(UsableProcessorCount(), 64);
}

bool SpeechWorker::PlanWritePieces(const SpeechPlan& plan, const Settings& user,
                                   const std::vector<int>& said_at, int processes,
                                   std::vector<ExportPiece>* pieces,
                                   std::vector<PieceSettings>* settings,
                                   std::vector<int>* piece_at) {
    size_t total = 0, says = 0;
    PlanVisit count;
    count.say = [&](size_t k, bool) {
        total += plan.steps[k].text.size();
        ++says;
        return true;
    };
    WalkPlan(plan, count);
    // A short text gains nothing from more processes; one made of many tiny tagged pieces would
    // spend its time starting them.
    if (total < kPartsFrom || says * kShortestStep > total) return false;
    // A few parts for each process even out their lengths; a part's audio waiting its turn stays
    // small.
    const size_t target = std::clamp<size_t>(total / (4 * static_cast<size_t>(processes)),
                                             kShortestPart, kLongestPart);
    size_t spoken = 0;
    PlanVisit visit;
    visit.setting = [&](const SpeechStep& step) { TakeSettingStep(step, user); };
    visit.pause = [&](size_t, int milliseconds) {
        ExportPiece piece;
        piece.silence = static_cast<int64_t>(sample_rate_) * milliseconds / 1000;
        pieces->push_back(piece);
        settings->push_back({plan_.percent, plan_.voice});
        piece_at->push_back(0);
        return true;
    };
    visit.say = [&](size_t k, bool closing) {
        if (!engine_->CanSynthesizeInChild()) return false;
        const SpeechStep& step = plan.steps[k];
        std::vector<size_t> cuts = SentenceCuts(step.text, target);
        cuts.push_back(step.text.size());
        size_t from = 0;
        for (size_t cut : cuts) {
            ExportPiece piece;
            piece.text = std::u32string_view(step.text).substr(from, cut - from);
            // Every cut follows a sentence's end, whose pause the part keeps.
            piece.closing = cut < step.text.size() || closing;
            pieces->push_back(piece);
            settings->push_back({plan_.percent, plan_.voice});
            piece_at->push_back(said_at[k] + static_cast<int>(from));
            from = cut;
            ++spoken;
        }
        return true;
    };
    return WalkPlan(plan, visit) && spoken >= 2;
}

void SpeechWorker::RunWrite(const Job& job) {
    const uint64_t generation = job.generation;
    const SpeechPlan& plan = *job.plan;
    BeginPlan();
    ApplySettings();
    // A file keeps the voice and speed it started with; only the text's own tags change them.
    const Settings user = user_;
    WriteOutcome outcome;
    outcome.generation = generation;
    outcome.path = job.path;
    // Audio that would pass the format's limit even by a low estimate is refused before any
    // of it is made; a text near the limit goes ahead and the writer stops it if it must.
    const AudioFileFormat& format = AudioFileFormatForPath(job.path);
    std::unique_ptr<AudioFileWriter> writer;
    if (format.maxFileBytes && format.bytesPerSample &&
        LowestSampleEstimate(plan, user.wpm, kSlowestWpm, kFastestWpm, sample_rate_) *
                static_cast<uint64_t>(format.bytesPerSample) >
            format.maxFileBytes)
        outcome.error = AudioLimitText(format);
    else
        writer = CreateAudioFileWriter(job.path, sample_rate_, format, &outcome.error);
    bool ok = writer != nullptr;
    // Subtitles are timed on what is said: the Say steps' texts joined by spaces.
    const bool subtitles = (job.flags & (kWriteSubtitlesSrt | kWriteSubtitlesLrc)) != 0;
    std::u32string said;
    std::vector<int> said_at(plan.steps.size(), 0);
    for (size_t i = 0; i < plan.steps.size(); ++i) {
        if (plan.steps[i].kind != SpeechStep::Kind::Say) continue;
        if (subtitles && !said.empty()) said += U' ';
        said_at[i] = static_cast<int>(said.size());
        if (subtitles) said += plan.steps[i].text;
    }
    WordTimeline timeline(said);
    int64_t written = 0;     // samples in the file so far
    int64_t step_start = 0;  // where the Say step being synthesised begins
    int step_at = 0;         // and where its text begins in `said`
    auto write = [&](const short* samples, int count, const std::vector<EngineWord>& words) {
        if (subtitles)
            for (const EngineWord& w : words)
                timeline.Report(step_at + w.position, w.length, step_start + w.sample);
        written += count;
        return Current(generation) && writer->Write(samples, static_cast<size_t>(count));
    };
    // A long text is cut at sentence ends into parts said side by side by copies of this
    // process (the engine is not thread-safe), and written in order.
    const int processes = ExportProcessCount();
    std::vector<ExportPiece> pieces;
    std::vector<PieceSettings> piece_settings;
    std::vector<int> piece_at;
    if (ok && processes > 1 &&
        PlanWritePieces(plan, user, said_at, processes, &pieces, &piece_settings, &piece_at)) {
        ExportRun run;
        run.processes = processes;
        run.prepare = [&](size_t i) {
            plan_.percent = piece_settings[i].percent;
            plan_.voice = piece_settings[i].voice;
            ApplyToEngine(user);
        };
        run.synthesize = [&](size_t i, const SpeechEngine::ChunkFunction& chunk) {
            return engine_->Synthesize(std::u32string(pieces[i].text), pieces[i].closing, chunk);
        };
        size_t writing = pieces.size();
        run.write = [&](size_t i, const short* samples, int count,
                        const std::vector<EngineWord>& words) {
            if (i != writing) {
                writing = i;
                step_start = written;
                step_at = piece_at[i];
            }
            return write(samples, count, words);
        };
        run.keep_going = [&] { return Current(generation); };
        for (const ExportPiece& piece : pieces) outcome.parts += piece.text.empty() ? 0 : 1;
        std::string failure;
        ok = RunExportPieces(pieces, run, &failure);
        if (!ok && !failure.empty() && writer->Error().empty()) outcome.error = failure;
    } else {
        BeginPlan();
        ApplyToEngine(user);
        PlanVisit visit;
        visit.setting = [&](const SpeechStep& step) { TakeSettingStep(step, user); };
        visit.pause = [&](size_t, int milliseconds) {
            ok = Silence(milliseconds, write);
            return ok && Current(generation);
        };
        visit.say = [&](size_t k, bool closing) {
            step_start = written;
            step_at = said_at[k];
            ok = engine_->Synthesize(plan.steps[k].text, closing, write);
            return ok && Current(generation);
        };
        if (ok) WalkPlan(plan, visit);
    }
    if (!ok && outcome.error.empty()) outcome.error = engine_->TakeFailure();
    if (!ok && writer && outcome.error.empty()) outcome.error = writer->Error();
    {
        std::lock_guard<std::mutex> finishing(finish_mutex_);
        if (!Current(generation)) return;  // the writer's destructor removes the partial file
        if (ok) {
            ok = writer->Finish();
            outcome.error = writer->Error();
        }
        // Subtitles go beside a complete file only; a failed one leaves the audio as it is.
        if (ok && subtitles) {
            const SubtitleKind kind =
                (job.flags & kWriteSubtitlesLrc) ? SubtitleKind::Lrc : SubtitleKind::Srt;
            WriteFileInPlace(SubtitlePathFor(job.path, kind),
                             BuildSubtitles(kind, said, timeline.Words(), written, sample_rate_));
        }
    }
    if (writer) writer.reset();  // a failed file is gone before anyone hears of the failure
    if (!ok && outcome.error.empty()) outcome.error = "the speech engine stopped";
    outcome.complete = ok;
    {
        std::lock_guard<std::mutex> lock(outcome_mutex_);
        last_write_ = outcome;
    }
    // Callers wait for the end of the file; a file that could not be written ends too.
    notify_(generation, ReadingEvent::End, 0, 0);
}

SpeechWorker::WriteOutcome SpeechWorker::LastWrite() const {
    std::lock_guard<std::mutex> lock(outcome_mutex_);
    return last_write_;
}

bool SpeechWorker::Silence(int milliseconds, const SpeechEngine::ChunkFunction& chunk) const {
    static const std::vector<short> zeros(4096, 0);
    for (int64_t left = static_cast<int64_t>(sample_rate_) * milliseconds / 1000; left > 0;) {
        const int count = static_cast<int>(std::min<int64_t>(left, zeros.size()));
        if (!chunk(zeros.data(), count, {})) return false;
        left -= count;
    }
    return true;
}

bool SpeechWorker::SayWholePlan(const SpeechPlan& plan, const Settings& user,
                                const std::vector<int>& said_at,
                                const SpeechEngine::ChunkFunction& chunk) {
    int64_t sent = 0;
    std::vector<EngineWord> moved;
    auto counted = [&](const short* samples, int count, const std::vector<EngineWord>& words) {
        sent += count;
        return chunk(samples, count, words);
    };
    PlanVisit visit;
    visit.setting = [&](const SpeechStep& step) { TakeSettingStep(step, user); };
    visit.pause = [&](size_t, int milliseconds) { return Silence(milliseconds, counted); };
    visit.say = [&](size_t k, bool closing) {
        const int64_t start = sent;
        const int at = said_at[k];
        return engine_->Synthesize(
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

void SpeechWorker::RunFiles(const Job& job) {
    const uint64_t generation = job.generation;
    BeginPlan();
    ApplySettings();
    // Every file keeps the voice and speed the run started with; only its tags change them.
    const Settings user = user_;
    {
        std::lock_guard<std::mutex> lock(outcome_mutex_);
        file_outcomes_.clear();
    }
    {
        std::lock_guard<std::mutex> finishing(finish_mutex_);
        files_dropped_.clear();
        files_gone_.clear();
        files_ended_.clear();
        files_over_ = false;
    }
    // Whoever waits for a dropped file is let go once the run is over and its files are gone.
    struct RunOver {
        SpeechWorker* worker;
        ~RunOver() {
            std::lock_guard<std::mutex> finishing(worker->finish_mutex_);
            worker->files_over_ = true;
            worker->files_cv_.notify_all();
        }
    } over{this};
    const bool subtitles = (job.flags & (kWriteSubtitlesSrt | kWriteSubtitlesLrc)) != 0;
    const SubtitleKind subtitle_kind =
        (job.flags & kWriteSubtitlesLrc) ? SubtitleKind::Lrc : SubtitleKind::Srt;
    // Each file is written whole by the child that says it, so its audio never passes through
    // this thread: one thread copying every child's samples into its file held the whole run
    // to the pace of a single processor. The child puts the finished file in place itself and
    // leaves why it failed in a page it shares with this process.
    struct File {
        FileJob job;
        std::string target;  // where the file goes, links followed
        ChildNote note;
    };
    std::vector<std::unique_ptr<File>> files;
    const auto dropped = [&](int key) {
        std::lock_guard<std::mutex> finishing(finish_mutex_);
        return files_dropped_.count(key) > 0;
    };
    const auto conclude = [&](size_t index, bool said, const std::string& why) {
        File& file = *files[index];
        WriteOutcome outcome;
        outcome.generation = generation;
        outcome.path = file.job.path;
        // A child that did not finish may have left its part file; it is reaped by now.
        if (!said && !file.target.empty()) RemoveStalePartFiles(file.target);
        {
            std::lock_guard<std::mutex> finishing(finish_mutex_);
            if (!Current(generation) || files_dropped_.count(file.job.key)) {
                files_gone_.insert(file.job.key);
                files[index].reset();
                files_cv_.notify_all();
                return;
            }
            files_ended_.insert(file.job.key);
        }
        if (!said) outcome.error = file.note.Text();
        if (!said && outcome.error.empty()) outcome.error = why;
        if (!said && outcome.error.empty()) outcome.error = "the speech engine stopped";
        const int key = file.job.key;
        files[index].reset();
        outcome.complete = said;
        {
            std::lock_guard<std::mutex> lock(outcome_mutex_);
            file_outcomes_[key] = outcome;
        }
        notify_(generation, ReadingEvent::FileEnd, key, 0);
    };
    FileRun run;
    // Twice as many files at once as there are processors: with one for each processor, the last
    // files of a run (20 files on 15 processors) ran while most processors stood idle; the
    // children's time-sharing keeps every processor busy to the end. A count set by the caller
    // holds as it is.
    const int set = export_processes_;
    run.processes = set > 0 ? set : std::min(2 * UsableProcessorCount(), kMostFileProcesses);
    run.wake_fd = wake_fd_;
    run.keep_going = [&] { return Current(generation); };
    run.next = [&](size_t* index) {
        while (true) {
            FileJob next;
            {
                std::lock_guard<std::mutex> lock(jobs_mutex_);
                if (files_waiting_.empty() || !Current(generation)) return false;
                next = std::move(files_waiting_.front());
                files_waiting_.pop_front();
            }
            auto file = std::make_unique<File>();
            file->job = std::move(next);
            std::string error;
            // A path that can never be written fails here, without a process for it.
            const bool usable =
                ResolveExportTarget(file->job.path, &file->target, &error) && file->note.Open();
            if (!usable) file->note.Open();
            files.push_back(std::move(file));
            *index = files.size() - 1;
            if (usable) return true;
            files[*index]->note.Set(error);
            conclude(*index, false, "");
        }
    };
    run.prepare = [&](size_t index) {
        // Every voice the file's tags ask for is set up here once, so that an engine loaded on
        // first use is loaded before the fork rather than in the child.
        BeginPlan();
        for (const SpeechStep& step : files[index]->job.plan->steps)
            if (step.kind == SpeechStep::Kind::Voice) TakeSettingStep(step, user);
        BeginPlan();
        ApplyToEngine(user);
    };
    // In the child: says the file into its own writer and puts it in place.
    run.synthesize = [&](size_t index, const SpeechEngine::ChunkFunction&) {
        File& file = *files[index];
        const SpeechPlan& plan = *file.job.plan;
        std::vector<int> said_at(plan.steps.size(), 0);
        std::u32string said;
        for (size_t i = 0; i < plan.steps.size(); ++i) {
            if (plan.steps[i].kind != SpeechStep::Kind::Say) continue;
            if (subtitles && !said.empty()) said += U' ';
            said_at[i] = static_cast<int>(said.size());
            if (subtitles) said += plan.steps[i].text;
        }
        WordTimeline timeline(said);
        int64_t written = 0;
        std::string error;
        std::unique_ptr<AudioFileWriter> writer = CreateAudioFileWriter(
            file.job.path, sample_rate_, AudioFileFormatForPath(file.job.path), &error);
        bool ok = writer &&
                  SayWholePlan(
                      plan, user, said_at,
                      [&](const short* samples, int count, const std::vector<EngineWord>& words) {
                          if (subtitles)
                              for (const EngineWord& w : words)
                                  timeline.Report(w.position, w.length, w.sample);
                          written += count;
                          return writer->Write(samples, static_cast<size_t>(count));
                      });
        if (writer) {
            ok = ok && writer->Finish();
            if (!writer->Error().empty()) error = writer->Error();
        }
        if (ok && subtitles)
            WriteFileInPlace(
                SubtitlePathFor(file.job.path, subtitle_kind),
                BuildSubtitles(subtitle_kind, said, timeline.Words(), written, sample_rate_));
        if (!ok) file.note.Set(error);
        return ok;
    };
    // The children send no audio, only the end of their file.
    run.write = [](size_t, const short*, int, const std::vector<EngineWord>&) { return true; };
    run.finished = conclude;
    run.wanted = [&](size_t index) { return !dropped(files[index]->job.key); };
    RunFilesSideBySide(run);
    // Children ended with the run (Stop, a new text) may have left part files.
    for (const auto& file : files)
        if (file && !file->target.empty()) RemoveStalePartFiles(file->target);
}
