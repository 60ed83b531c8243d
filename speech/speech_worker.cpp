/*
 * Hands work from the calling thread to one engine thread through a single job slot. A new job or
 * a Stop first takes a new generation, which makes whatever runs stale, then fills or empties the
 * slot. Run picks the job up, checks that its generation still holds, and passes it to the player,
 * the exporter or the file runner. A job still in the slot when another is submitted is
 * overwritten and does not run. Requests to reload voices wait in a list under the same mutex.
 */
#include "speech/speech_worker.h"

#include <algorithm>
#include <future>

#include "platform/usable_processors.h"
#include "speech/files_exporter.h"
#include "speech/live_player.h"
#include "speech/plan_exporter.h"

SpeechWorker::SpeechWorker(std::unique_ptr<SpeechEngine> engine, Notify notify, size_t piece_length,
                           std::shared_ptr<GenerationSource> generations)
    : engine_(std::move(engine)), notify_(std::move(notify)), generation_(std::move(generations)) {
    std::promise<void> ready;
    std::future<void> done = ready.get_future();
    thread_ = std::thread([this, &ready] { Run(&ready); });
    // Waits until Run has set voices_ and sample_rate_, from which the helpers below are built. No
    // job can come before the constructor returns, so Run does not meet unmade helpers.
    done.wait();
    SpeechEngine& engine_ref = *engine_;
    setup_ = std::make_unique<EngineSetup>(engine_ref, std::move(voices_));
    player_ = std::make_unique<LivePlayer>(engine_ref, *setup_, generation_, notify_, sample_rate_,
                                           std::max<size_t>(piece_length, 8),
                                           [this] { TakeVoiceReloads(); });
    exporter_ =
        std::make_unique<PlanExporter>(engine_ref, *setup_, generation_, notify_, sample_rate_);
    files_ =
        std::make_unique<FilesExporter>(engine_ref, *setup_, generation_, notify_, sample_rate_);
}

SpeechWorker::~SpeechWorker() {
    // Makes the running job stale before the join waits for it; the helpers must still exist here.
    Stop();
    {
        std::lock_guard<std::mutex> lock(jobs_mutex_);
        // Set under the mutex, so the engine thread cannot miss the notice between testing its
        // condition and going to sleep.
        quitting_ = true;
        jobs_cv_.notify_all();
    }
    if (thread_.joinable()) thread_.join();
    // The watcher and the output go after the engine thread, which used them.
    player_.reset();
}

void SpeechWorker::SetVoice(const std::string& identifier) {
    if (setup_->SetVoice(identifier)) player_->Wake();
}

void SpeechWorker::SetWordsPerMinute(int wpm) {
    if (setup_->SetWordsPerMinute(wpm)) player_->Wake();
}

uint64_t SpeechWorker::Speak(SpeechPlan plan) {
    return Speak(std::make_shared<const SpeechPlan>(std::move(plan)));
}

uint64_t SpeechWorker::Speak(std::shared_ptr<const SpeechPlan> plan) {
    Job job;
    job.plan = std::move(plan);
    return Submit(std::move(job));
}

uint64_t SpeechWorker::Write(SpeechPlan plan, std::string path, int flags) {
    Job job;
    job.kind = Job::Kind::Write;
    job.plan = std::make_shared<const SpeechPlan>(std::move(plan));
    job.path = std::move(path);
    job.flags = flags;
    return Submit(std::move(job));
}

uint64_t SpeechWorker::StartFiles(int flags) {
    Job job;
    job.kind = Job::Kind::Files;
    job.flags = flags;
    // The old run's files go before the new generation exists. Open needs the number Submit hands
    // out, so the engine thread may already have the job by then.
    files_->Clear();
    const uint64_t generation = Submit(std::move(job));
    files_->Open(generation);
    return generation;
}

void SpeechWorker::AddFile(uint64_t generation, int key, SpeechPlan plan, std::string path) {
    files_->Add(generation, key, std::move(plan), std::move(path));
}

void SpeechWorker::DropFile(int key) {
    files_->Drop(key);
}

SpeechWorker::WriteOutcome SpeechWorker::FileOutcome(int key) const {
    return files_->Outcome(key);
}

SpeechWorker::WriteOutcome SpeechWorker::LastWrite() const {
    return exporter_->LastWrite();
}

std::string SpeechWorker::TakeSpeakFailure() {
    return player_->TakeFailure();
}

int SpeechWorker::FileProcessCount() const {
    // Twice as many files at once as there are processors: with one for each processor, the
    // last files of a run (20 files on 15 processors) ran while most processors stood idle; the
    // children's time-sharing keeps every processor busy to the end. A count set by the caller
    // holds as it is.
    const int wanted = export_processes_;
    if (wanted > 0) return wanted;
    // 8 processors give 16 files at once, 40 give 64; the limit does not apply to a count that was
    // set.
    return std::min(2 * UsableProcessorCount(), 64);
}

int SpeechWorker::ExportProcessCount() const {
    const int wanted = export_processes_;
    if (wanted > 0) return wanted;
    return std::min(UsableProcessorCount(), 64);
}

uint64_t SpeechWorker::Submit(Job job) {
    // The generation moves on before the job reaches the slot, so the running job is already stale
    // when the next one can be taken.
    const uint64_t generation = generation_.Next();
    player_->Reset(generation);
    job.generation = generation;
    {
        std::lock_guard<std::mutex> lock(jobs_mutex_);
        pending_ = std::move(job);
        jobs_cv_.notify_all();
    }
    files_->Wake();
    return generation;
}

void SpeechWorker::Pause() {
    player_->Pause();
}

void SpeechWorker::Resume() {
    player_->Resume();
}

uint64_t SpeechWorker::PauseNumber() const {
    return player_->Pauses();
}

void SpeechWorker::Stop() {
    const uint64_t generation = generation_.Next();
    player_->Reset(generation);
    {
        std::lock_guard<std::mutex> lock(jobs_mutex_);
        // Drops a job not yet picked up; one picked up but not begun is caught by the generation
        // check in Run.
        pending_.reset();
    }
    files_->Clear();
    files_->Wake();
}

void SpeechWorker::Run(std::promise<void>* ready) {
    // If the engine does not start, voices_ stays empty and the rate stays at 22050, but the
    // thread still runs and the constructor returns.
    if (engine_->Initialize()) {
        voices_ = engine_->Voices();
        sample_rate_ = engine_->SampleRate();
    }
    ready->set_value();
    while (true) {
        Job job;
        {
            std::unique_lock<std::mutex> lock(jobs_mutex_);
            jobs_cv_.wait(
                lock, [this] { return quitting_ || pending_.has_value() || !reloads_.empty(); });
            // Quitting goes before a waiting job or reload, which is then dropped.
            if (quitting_) break;
            if (!pending_) {
                // TakeVoiceReloads locks the same mutex, which is not recursive.
                lock.unlock();
                TakeVoiceReloads();
                continue;
            }
            job = std::move(*pending_);
            pending_.reset();
        }
        // Comes before the job, so that it starts with the voices just reloaded.
        TakeVoiceReloads();
        if (!generation_.Current(job.generation)) continue;
        switch (job.kind) {
            case Job::Kind::Speak:
                player_->Play(job.generation, *job.plan);
                break;
            case Job::Kind::Write:
                exporter_->Write(job.generation, *job.plan, job.path, job.flags,
                                 ExportProcessCount());
                break;
            case Job::Kind::Files:
                files_->Run(job.generation, job.flags, FileProcessCount());
                break;
        }
    }
    engine_.reset();  // on the thread that made every other engine call
}

void SpeechWorker::ReloadVoices(std::function<void(std::vector<EngineVoice>)> done) {
    std::lock_guard<std::mutex> lock(jobs_mutex_);
    reloads_.push_back(std::move(done));
    jobs_cv_.notify_all();
}

void SpeechWorker::TakeVoiceReloads() {
    std::vector<std::function<void(std::vector<EngineVoice>)>> asked;
    {
        std::lock_guard<std::mutex> lock(jobs_mutex_);
        // Taken out under the lock but carried out without it, so Submit and Stop need not wait
        // while the engine looks for voices. One reload answers all requests gathered so far.
        asked.swap(reloads_);
    }
    if (asked.empty()) return;
    // When the engine returns false the setup keeps the list it has, and the callbacks still get
    // that list.
    if (engine_->ReloadVoices()) setup_->SetVoices(engine_->Voices());
    const std::vector<EngineVoice> now = setup_->Voices();
    for (auto& done : asked)
        if (done) done(now);
}
