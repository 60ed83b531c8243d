#include "speech/speech_worker.h"

#include <algorithm>
#include <chrono>
#include <cstdlib>
#include <cstring>
#include <future>

#include "platform/audio_file.h"
#include "speech/word_tokens.h"

namespace {

// How far synthesis may run ahead of what is heard: enough to ride out a busy machine, short
// enough that a new rate or voice is heard quickly and memory stays flat.
constexpr double kQueueSeconds = 1.0;

constexpr double kStalledSeconds = 3.0;

// The user asked for silence (PARLANCE_AUDIO=null): no device is ever tried.
bool IsSilentChoice() {
    const char* choice = std::getenv("PARLANCE_AUDIO");
    return choice && std::strcmp(choice, "null") == 0;
}

bool IsBlank(char32_t c) {
    return c == U' ' || c == U'\t' || c == U'\n' || c == U'\r';
}

// Pieces keep the first word of a long text as quick as that of a short one; ending them at a
// sentence keeps the engine's intonation.
size_t PieceEnd(const std::u32string& text, size_t from, size_t length) {
    if (text.size() - from <= length) return text.size();
    const size_t limit = from + length;
    size_t blank = 0;
    for (size_t i = limit; i > from + length / 4; --i) {
        if (!IsBlank(text[i])) continue;
        char32_t before = text[i - 1];
        if (before == U'.' || before == U'!' || before == U'?' || before == U'\n') return i;
        if (!blank) blank = i;
    }
    return blank ? blank : limit;
}

}  // namespace

SpeechWorker::SpeechWorker(std::unique_ptr<SpeechEngine> engine, Notify notify, size_t piece_length)
    : engine_(std::move(engine)),
      notify_(std::move(notify)),
      piece_length_(std::max<size_t>(piece_length, 8)) {
    std::promise<void> ready;
    std::future<void> done = ready.get_future();
    thread_ = std::thread([this, &ready] { Run(&ready); });
    done.wait();
    queue_ = std::make_unique<AudioQueue>(static_cast<size_t>(sample_rate_ * kQueueSeconds));
}

SpeechWorker::~SpeechWorker() {
    quitting_ = true;
    Stop();
    {
        std::lock_guard<std::mutex> lock(jobs_mutex_);
        jobs_cv_.notify_all();
    }
    if (thread_.joinable()) thread_.join();
    if (watcher_.joinable()) watcher_.join();
    std::lock_guard<std::mutex> lock(output_mutex_);
    if (output_) output_->Close();
}

void SpeechWorker::SetVoice(const std::string& identifier) {
    std::lock_guard<std::mutex> lock(settings_mutex_);
    if (wanted_.voice == identifier) return;
    wanted_.voice = identifier;
    ++settings_version_;
    queue_->Wake();
}

void SpeechWorker::SetWordsPerMinute(int wpm) {
    std::lock_guard<std::mutex> lock(settings_mutex_);
    if (wanted_.wpm == wpm) return;
    wanted_.wpm = wpm;
    ++settings_version_;
    queue_->Wake();
}

uint64_t SpeechWorker::Speak(std::u32string text) {
    Job job;
    job.text = std::move(text);
    return Submit(std::move(job));
}

uint64_t SpeechWorker::Write(std::u32string text, std::string path) {
    Job job;
    job.text = std::move(text);
    job.path = std::move(path);
    job.write = true;
    return Submit(std::move(job));
}

uint64_t SpeechWorker::Submit(Job job) {
    std::unique_lock<std::mutex> finishing(finish_mutex_);
    uint64_t generation = ++generation_;
    finishing.unlock();
    queue_->Reset(generation);
    job.generation = generation;
    std::lock_guard<std::mutex> lock(jobs_mutex_);
    pending_ = std::move(job);
    jobs_cv_.notify_all();
    return generation;
}

void SpeechWorker::Pause() {
    queue_->Pause();
}

void SpeechWorker::Resume() {
    queue_->Resume();
}

void SpeechWorker::Stop() {
    std::unique_lock<std::mutex> finishing(finish_mutex_);
    uint64_t generation = ++generation_;
    finishing.unlock();
    queue_->Reset(generation);
    std::lock_guard<std::mutex> lock(jobs_mutex_);
    pending_.reset();
}

void SpeechWorker::Run(std::promise<void>* ready) {
    if (engine_->Initialize()) {
        voices_ = engine_->Voices();
        sample_rate_ = engine_->SampleRate();
    }
    ready->set_value();

    while (true) {
        Job job;
        {
            std::unique_lock<std::mutex> lock(jobs_mutex_);
            jobs_cv_.wait(lock, [this] { return quitting_ || pending_.has_value(); });
            if (quitting_) break;
            job = std::move(*pending_);
            pending_.reset();
        }
        if (!Current(job.generation)) continue;
        if (job.write)
            RunWrite(job);
        else
            RunSpeak(job);
    }
    engine_.reset();  // on the thread that made every other engine call
}

uint64_t SpeechWorker::ApplySettings() {
    Settings wanted;
    uint64_t version;
    {
        std::lock_guard<std::mutex> lock(settings_mutex_);
        wanted = wanted_;
        version = settings_version_;
    }
    if (wanted.voice != applied_.voice && !wanted.voice.empty()) engine_->SetVoice(wanted.voice);
    if (wanted.wpm != applied_.wpm || wanted.voice != applied_.voice) {
        if (wanted.wpm > 0) engine_->SetWordsPerMinute(wanted.wpm);
    }
    applied_ = wanted;
    applied_version_ = version;
    return version;
}

bool SpeechWorker::StartRealOutput() {
    if (IsSilentChoice()) return false;
    output_ = CreatePortAudioOutput();
    if (output_->Start(sample_rate_,
                       [this](short* out, size_t frames) { return queue_->Pull(out, frames); }))
        return true;
    output_.reset();
    return false;
}

void SpeechWorker::StartSilentOutput() {
    output_ = CreateNullAudioOutput();
    output_->Start(sample_rate_,
                   [this](short* out, size_t frames) { return queue_->Pull(out, frames); });
}

void SpeechWorker::EnsureOutput() {
    std::lock_guard<std::mutex> lock(output_mutex_);
    if (!output_started_) {
        output_started_ = true;
        // No device is no error: the silent sink keeps time as a sound card would.
        on_silent_fallback_ = !StartRealOutput() && !IsSilentChoice();
        if (!output_) StartSilentOutput();
        queue_->SetLatencyFrames(static_cast<int64_t>(output_->LatencySeconds() * sample_rate_));
        watcher_ = std::thread([this] { WatchHeard(); });
        return;
    }
    if (!on_silent_fallback_) return;
    // The sound server may be back (restarted, or started after the program): each reading
    // tries it again rather than staying silent for good.
    std::unique_ptr<AudioOutput> silent = std::move(output_);
    silent->Close();
    if (StartRealOutput()) {
        on_silent_fallback_ = false;
    } else {
        output_ = std::move(silent);
        output_->Start(sample_rate_,
                       [this](short* out, size_t frames) { return queue_->Pull(out, frames); });
    }
    queue_->SetLatencyFrames(static_cast<int64_t>(output_->LatencySeconds() * sample_rate_));
}

void SpeechWorker::WatchHeard() {
    while (!quitting_) {
        // The output wakes this as soon as what it has played makes a mark due.
        uint64_t generation = 0;
        for (const AudioMark& mark : queue_->WaitHeard(&generation, 100))
            notify_(generation, mark.kind, mark.pos, mark.len);
        // A sound server that went away leaves its stream silent: read on through the silent
        // sink rather than never reaching the end. Longer than a stream's start-up stall.
        if (queue_->Stalled(kStalledSeconds)) {
            std::lock_guard<std::mutex> lock(output_mutex_);
            output_->Close();
            StartSilentOutput();
            on_silent_fallback_ = !IsSilentChoice();
            queue_->SetLatencyFrames(0);
        }
    }
}

void SpeechWorker::RunSpeak(const Job& job) {
    EnsureOutput();
    const uint64_t generation = job.generation;
    WordSnapper snapper(job.text);
    int from = 0;
    while (Current(generation)) {
        const uint64_t version = ApplySettings();
        const int64_t base = queue_->WriteIndex();
        bool deferred = false;  // the settings changed but no later word is queued yet
        int restart_at = -1;
        int64_t last_at = base;  // the last word queued: its sample and its place in the text
        int last_pos = from;
        std::vector<WordSpan> passed;
        auto interrupt = [&] {
            return !Current(generation) || (settings_version_ != version && !deferred);
        };
        auto chunk = [&](const short* samples, int count, const std::vector<EngineWord>& words) {
            if (!Current(generation)) return false;
            for (const EngineWord& w : words) {
                WordSpan span;
                if (!snapper.Snap(from + w.position, w.length, &span, &passed)) continue;
                const int64_t at = std::max(last_at, base + w.sample);
                // Words the engine folded into a neighbour get their share of the audio since
                // the last word, by their place in the text.
                for (const WordSpan& p : passed) {
                    int64_t share = last_at + (at - last_at) * std::max(0, p.start - last_pos) /
                                                  std::max(1, span.start - last_pos);
                    queue_->AddMark(generation,
                                    {std::clamp(share, last_at, at), 1, p.start, p.length});
                }
                queue_->AddMark(generation, {at, 1, span.start, span.length});
                last_at = at;
                last_pos = span.start;
                deferred = false;
            }
            size_t pushed = 0;
            while (pushed < static_cast<size_t>(count)) {
                pushed += queue_->Push(generation, samples + pushed, count - pushed, interrupt);
                if (!Current(generation)) return false;
                if (settings_version_ != version && !deferred) {
                    // New voice or rate: cut the queue at the next word not yet playing and
                    // synthesise again from there.
                    AudioMark word;
                    if (queue_->CutAtNextWord(generation, &word)) {
                        restart_at = word.pos;
                        return false;
                    }
                    deferred = true;
                }
            }
            // The whole chunk is queued now, so its own words can be cut at too.
            if (settings_version_ != version) {
                AudioMark word;
                if (queue_->CutAtNextWord(generation, &word)) {
                    restart_at = word.pos;
                    return false;
                }
                deferred = true;
            }
            return true;
        };
        const size_t end = PieceEnd(job.text, from, piece_length_);
        engine_->Synthesize(job.text.substr(from, end - from), chunk);
        if (!Current(generation)) return;
        if (restart_at >= 0) {
            from = restart_at;
            snapper.RestartAt(from);
            continue;
        }
        if (end < job.text.size()) {
            from = static_cast<int>(end);
            continue;
        }
        queue_->AddMark(generation, {queue_->WriteIndex(), 2, 0, 0});
        return;
    }
}

void SpeechWorker::RunWrite(const Job& job) {
    const uint64_t generation = job.generation;
    ApplySettings();
    WriteOutcome outcome;
    outcome.generation = generation;
    outcome.path = job.path;
    std::unique_ptr<AudioFileWriter> writer = CreateAudioFileWriter(
        job.path, sample_rate_, AudioFileFormatForPath(job.path), &outcome.error);
    bool ok = writer != nullptr;
    if (ok) {
        ok = engine_->Synthesize(
            job.text, [&](const short* samples, int count, const std::vector<EngineWord>&) {
                return Current(generation) && writer->Write(samples, static_cast<size_t>(count));
            });
        if (!ok) outcome.error = writer->Error();
    }
    {
        std::lock_guard<std::mutex> finishing(finish_mutex_);
        if (!Current(generation)) return;  // the writer's destructor removes the partial file
        if (ok) {
            ok = writer->Finish();
            outcome.error = writer->Error();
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
    notify_(generation, 2, 0, 0);
}

SpeechWorker::WriteOutcome SpeechWorker::LastWrite() const {
    std::lock_guard<std::mutex> lock(outcome_mutex_);
    return last_write_;
}
