#include "speech/speech_worker.h"

#include <algorithm>
#include <chrono>
#include <cctype>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <future>

#include <sys/eventfd.h>
#include <unistd.h>

#include "platform/audio_file.h"
#include "platform/usable_processors.h"
#include "speech/audio_estimate.h"
#include "speech/multi_engine.h"
#include "speech/parallel_export.h"
#include "speech/subtitles.h"
#include "speech/word_tokens.h"
#include "platform/utf8.h"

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

// An export is said in parts side by side from this many characters on; parts are this long.
constexpr size_t kPartsFrom = 1500;
constexpr size_t kShortestPart = 1000;
constexpr size_t kLongestPart = 8000;
// Fewer characters than this for each said step on average: too many parts to be worth it.
constexpr size_t kShortestStep = 100;

// Speed tags scale the user's speed within what the engine can say.
constexpr int kSlowestWpm = 60;
constexpr int kFastestWpm = 900;

// Whether a said text ends a sentence or paragraph, so the pause after it belongs there.
bool EndsSentence(const std::u32string& text) {
    size_t i = text.size();
    while (i > 0 && (text[i - 1] == U' ' || text[i - 1] == U'\t')) --i;
    if (i == 0) return true;
    const char32_t last = text[i - 1];
    return last == U'.' || last == U'!' || last == U'?' || last == U':' || last == U';' ||
           last == U'\n' || last == U'\r' || last == 0x2026 || last == 0x3002;
}

std::string Trimmed(const std::string& text) {
    size_t s = 0, e = text.size();
    while (s < e && std::isspace(static_cast<unsigned char>(text[s]))) ++s;
    while (e > s && std::isspace(static_cast<unsigned char>(text[e - 1]))) --e;
    return text.substr(s, e - s);
}

// Speaker names as typed in a tag may differ from the list in the case of ASCII letters.
bool SameLetters(const std::string& a, const std::string& b) {
    if (a.size() != b.size()) return false;
    for (size_t i = 0; i < a.size(); ++i)
        if (std::tolower(static_cast<unsigned char>(a[i])) !=
            std::tolower(static_cast<unsigned char>(b[i])))
            return false;
    return true;
}

}  // namespace

SpeechWorker::SpeechWorker(std::unique_ptr<SpeechEngine> engine, Notify notify, size_t piece_length)
    : engine_(std::move(engine)),
      notify_(std::move(notify)),
      piece_length_(std::max<size_t>(piece_length, 8)) {
    wake_fd_ = eventfd(0, EFD_NONBLOCK | EFD_CLOEXEC);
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
    if (wake_fd_ >= 0) close(wake_fd_);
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
    job.plan = std::make_shared<const SpeechPlan>(std::move(plan));
    job.path = std::move(path);
    job.write = true;
    job.flags = flags;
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
    Wake();
    return generation;
}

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

void SpeechWorker::Wake() {
    if (wake_fd_ < 0) return;
    const uint64_t one = 1;
    [[maybe_unused]] const ssize_t n = ::write(wake_fd_, &one, sizeof one);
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
    files_waiting_.clear();
    Wake();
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
        if (job.files)
            RunFiles(job);
        else if (job.write)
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
    // A voice the user picks while reading holds until the text's next speaker tag.
    if (wanted.voice != plan_.user_voice_seen) {
        plan_.user_voice_seen = wanted.voice;
        plan_.user_voice_from = static_cast<long>(plan_.step);
        plan_.voice.clear();
    }
    user_ = wanted;
    ApplyToEngine(wanted);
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

void SpeechWorker::ApplyToEngine(const Settings& user) {
    Settings effective;
    effective.voice = plan_.voice.empty() ? user.voice : plan_.voice;
    // Speed tags scale the user's speed, which still moves under them.
    if (user.wpm > 0)
        effective.wpm = std::clamp(user.wpm * plan_.percent / 100, kSlowestWpm, kFastestWpm);
    if (effective.voice != applied_.voice && !effective.voice.empty())
        engine_->SetVoice(effective.voice);
    if (effective.wpm != applied_.wpm || effective.voice != applied_.voice) {
        if (effective.wpm > 0) engine_->SetWordsPerMinute(effective.wpm);
    }
    applied_ = effective;
}

void SpeechWorker::BeginPlan() {
    plan_ = PlanState();
    std::lock_guard<std::mutex> lock(settings_mutex_);
    plan_.user_voice_seen = wanted_.voice;
}

void SpeechWorker::RestorePlanState(const SpeechPlan& plan, size_t step) {
    plan_.step = step;
    plan_.percent = PlanSpeedAt(plan, step);
    plan_.voice = VoiceIdentifierFor(PlanVoiceAt(
        plan, step,
        [this](const std::u32string& name) { return !VoiceIdentifierFor(name).empty(); },
        plan_.user_voice_from));
}

std::string SpeechWorker::VoiceIdentifierFor(const std::u32string& name) const {
    if (name.empty()) return std::string();
    const std::string wanted = Trimmed(ToUtf8(name));
    for (const EngineVoice& v : voices_)
        if (SameLetters(Trimmed(v.name), wanted)) return v.identifier;
    // Tags written before voices carried their engine's name.
    for (const EngineVoice& v : voices_)
        if (SameLetters(Trimmed(VoiceNameWithoutEngine(v.name)), wanted)) return v.identifier;
    return std::string();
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
            if (mark.kind != AudioMark::Kind::PausePoint)
                notify_(generation,
                        mark.kind == AudioMark::Kind::Word ? ReadingEvent::Word : ReadingEvent::End,
                        mark.pos, mark.len);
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

bool SpeechWorker::TryCut(uint64_t generation, Restart* restart) {
    AudioMark word;
    if (!queue_->CutAtNextWord(generation, &word)) return false;
    restart->due = true;
    restart->step = static_cast<size_t>(word.step);
    restart->said = word.said;
    return true;
}

bool SpeechWorker::QueueSilence(uint64_t generation, int milliseconds, Restart* restart) {
    static const std::vector<short> zeros(4096, 0);
    int64_t left = static_cast<int64_t>(sample_rate_) * milliseconds / 1000;
    bool deferred = false;
    auto interrupt = [&] {
        return !Current(generation) || (settings_version_ != applied_version_ && !deferred);
    };
    while (left > 0) {
        const size_t count = static_cast<size_t>(std::min<int64_t>(left, zeros.size()));
        const size_t pushed = queue_->Push(generation, zeros.data(), count, interrupt);
        left -= static_cast<int64_t>(pushed);
        if (!Current(generation)) return false;
        if (settings_version_ != applied_version_ && !deferred) {
            // Words before the silence are still queued: say them again with the new settings.
            if (TryCut(generation, restart)) return false;
            deferred = true;
        }
    }
    return true;
}

void SpeechWorker::RunSpeak(const Job& job) {
    EnsureOutput();
    const uint64_t generation = job.generation;
    const SpeechPlan& plan = *job.plan;
    BeginPlan();
    size_t last_say = 0;
    for (size_t i = 0; i < plan.steps.size(); ++i)
        if (plan.steps[i].kind == SpeechStep::Kind::Say) last_say = i;
    size_t k = 0;  // the step being carried out
    int from = 0;  // where its said text goes on
    std::unique_ptr<WordSnapper> snapper;
    size_t snapper_step = plan.steps.size();
    int last_source = -1;  // a replacement's words all stand for one word, marked once
    while (Current(generation) && k < plan.steps.size()) {
        const SpeechStep& step = plan.steps[k];
        plan_.step = k;
        if (step.kind == SpeechStep::Kind::Speed) {
            plan_.percent = step.value;
            ++k;
            continue;
        }
        if (step.kind == SpeechStep::Kind::Voice) {
            const std::string id = VoiceIdentifierFor(step.text);
            if (!id.empty()) plan_.voice = id;
            ++k;
            continue;
        }
        if (step.kind == SpeechStep::Kind::Pause) {
            // A pause asked for before the silence stops there, not after it.
            queue_->AddMark(generation, {queue_->WriteIndex(), AudioMark::Kind::PausePoint, 0, 0,
                                         static_cast<int>(k), 0});
            Restart restart;
            if (!QueueSilence(generation, step.value, &restart)) {
                if (!restart.due) return;
                k = restart.step;
                from = restart.said;
                RestorePlanState(plan, k);
                snapper_step = plan.steps.size();
                last_source = -1;
                continue;
            }
            ++k;
            from = 0;
            continue;
        }
        if (snapper_step != k) {
            snapper = std::make_unique<WordSnapper>(step.text);
            snapper_step = k;
            if (from > 0) snapper->RestartAt(from);
        }
        const uint64_t version = ApplySettings();
        const int64_t base = queue_->WriteIndex();
        bool deferred = false;  // the settings changed but no later word is queued yet
        Restart restart;
        int64_t last_at = base;  // the last word queued: its sample and its place in the text
        int last_pos = from;
        std::vector<WordSpan> passed;
        auto interrupt = [&] {
            return !Current(generation) || (settings_version_ != version && !deferred);
        };
        auto mark = [&](const WordSpan& said, int64_t at) {
            int start = 0, end = 0;
            if (!step.ToSource(said.start, said.length, &start, &end) || start == last_source)
                return;
            last_source = start;
            queue_->AddMark(generation, {at, AudioMark::Kind::Word, start, end - start,
                                         static_cast<int>(k), said.start});
        };
        auto chunk = [&](const short* samples, int count, const std::vector<EngineWord>& words) {
            if (!Current(generation)) return false;
            for (const EngineWord& w : words) {
                WordSpan span;
                if (!snapper->Snap(from + w.position, w.length, &span, &passed)) continue;
                const int64_t at = std::max(last_at, base + w.sample);
                // Words the engine folded into a neighbour get their share of the audio since
                // the last word, by their place in the text.
                for (const WordSpan& p : passed) {
                    int64_t share = last_at + (at - last_at) * std::max(0, p.start - last_pos) /
                                                  std::max(1, span.start - last_pos);
                    mark(p, std::clamp(share, last_at, at));
                }
                mark(span, at);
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
                    if (TryCut(generation, &restart)) return false;
                    deferred = true;
                }
            }
            // The whole chunk is queued now, so its own words can be cut at too.
            if (settings_version_ != version) {
                if (TryCut(generation, &restart)) return false;
                deferred = true;
            }
            return true;
        };
        const size_t end = PieceEnd(step.text, from, piece_length_);
        // Speech that runs on after a speed or voice tag within a sentence keeps its flow.
        const bool closing = end < step.text.size() || k >= last_say || EndsSentence(step.text);
        engine_->Synthesize(step.text.substr(from, end - from), closing, chunk);
        if (!Current(generation)) return;
        if (restart.due) {
            k = restart.step;
            from = restart.said;
            RestorePlanState(plan, k);
            if (snapper_step == k)
                snapper->RestartAt(from);
            else
                snapper_step = plan.steps.size();
            last_source = -1;
            continue;
        }
        if (end < step.text.size()) {
            from = static_cast<int>(end);
            continue;
        }
        ++k;
        from = 0;
    }
    if (!Current(generation)) return;
    queue_->AddMark(generation, {queue_->WriteIndex(), AudioMark::Kind::End, 0, 0});
}

int SpeechWorker::ExportProcessCount() const {
    const int wanted = export_processes_;
    if (wanted > 0) return wanted;
    return std::min(UsableProcessorCount(), 64);
}

// A speed or voice step: what the engine says next changes.
void SpeechWorker::TakeSettingStep(const SpeechStep& step, const Settings& user) {
    if (step.kind == SpeechStep::Kind::Speed) {
        plan_.percent = step.value;
    } else {
        const std::string id = VoiceIdentifierFor(step.text);
        if (!id.empty()) plan_.voice = id;
    }
    ApplyToEngine(user);
}

bool SpeechWorker::PlanWritePieces(const SpeechPlan& plan, const Settings& user,
                                   const std::vector<int>& said_at, int processes,
                                   std::vector<ExportPiece>* pieces,
                                   std::vector<PieceSettings>* settings,
                                   std::vector<int>* piece_at) {
    size_t total = 0, says = 0, last_say = 0;
    for (size_t i = 0; i < plan.steps.size(); ++i) {
        if (plan.steps[i].kind != SpeechStep::Kind::Say) continue;
        total += plan.steps[i].text.size();
        ++says;
        last_say = i;
    }
    // A short text gains nothing from more processes; one made of many tiny tagged pieces would
    // spend its time starting them.
    if (total < kPartsFrom || says * kShortestStep > total) return false;
    // A few parts for each process even out their lengths; a part's audio waiting its turn stays
    // small.
    const size_t target = std::clamp<size_t>(total / (4 * static_cast<size_t>(processes)),
                                             kShortestPart, kLongestPart);
    size_t spoken = 0;
    for (size_t k = 0; k < plan.steps.size(); ++k) {
        const SpeechStep& step = plan.steps[k];
        switch (step.kind) {
            case SpeechStep::Kind::Speed:
            case SpeechStep::Kind::Voice:
                TakeSettingStep(step, user);
                break;
            case SpeechStep::Kind::Pause: {
                ExportPiece piece;
                piece.silence = static_cast<int64_t>(sample_rate_) * step.value / 1000;
                pieces->push_back(std::move(piece));
                settings->push_back({plan_.percent, plan_.voice});
                piece_at->push_back(0);
                break;
            }
            case SpeechStep::Kind::Say: {
                if (!engine_->CanSynthesizeInChild()) return false;
                std::vector<size_t> cuts = SentenceCuts(step.text, target);
                cuts.push_back(step.text.size());
                size_t from = 0;
                for (size_t cut : cuts) {
                    ExportPiece piece;
                    piece.text = std::u32string_view(step.text).substr(from, cut - from);
                    // Every cut follows a sentence's end, whose pause the part keeps.
                    piece.closing =
                        cut < step.text.size() || k >= last_say || EndsSentence(step.text);
                    pieces->push_back(std::move(piece));
                    settings->push_back({plan_.percent, plan_.voice});
                    piece_at->push_back(said_at[k] + static_cast<int>(from));
                    from = cut;
                    ++spoken;
                }
                break;
            }
        }
    }
    return spoken >= 2;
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
    size_t last_say = 0;
    for (size_t i = 0; i < plan.steps.size(); ++i)
        if (plan.steps[i].kind == SpeechStep::Kind::Say) last_say = i;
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
        static const std::vector<short> zeros(4096, 0);
        BeginPlan();
        ApplyToEngine(user);
        for (size_t k = 0; ok && k < plan.steps.size() && Current(generation); ++k) {
            const SpeechStep& step = plan.steps[k];
            switch (step.kind) {
                case SpeechStep::Kind::Speed:
                case SpeechStep::Kind::Voice:
                    TakeSettingStep(step, user);
                    break;
                case SpeechStep::Kind::Pause:
                    for (int64_t left = static_cast<int64_t>(sample_rate_) * step.value / 1000;
                         ok && left > 0 && Current(generation);) {
                        const int count = static_cast<int>(std::min<int64_t>(left, zeros.size()));
                        ok = write(zeros.data(), count, {});
                        left -= count;
                    }
                    break;
                case SpeechStep::Kind::Say:
                    step_start = written;
                    step_at = said_at[k];
                    ok = engine_->Synthesize(step.text, k >= last_say || EndsSentence(step.text),
                                             write);
                    break;
            }
        }
    }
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

bool SpeechWorker::SayWholePlan(const SpeechPlan& plan, const Settings& user,
                                const std::vector<int>& said_at,
                                const SpeechEngine::ChunkFunction& chunk) {
    static const std::vector<short> zeros(4096, 0);
    size_t last_say = 0;
    for (size_t i = 0; i < plan.steps.size(); ++i)
        if (plan.steps[i].kind == SpeechStep::Kind::Say) last_say = i;
    int64_t sent = 0;
    std::vector<EngineWord> moved;
    for (size_t k = 0; k < plan.steps.size(); ++k) {
        const SpeechStep& step = plan.steps[k];
        switch (step.kind) {
            case SpeechStep::Kind::Speed:
            case SpeechStep::Kind::Voice:
                TakeSettingStep(step, user);
                break;
            case SpeechStep::Kind::Pause:
                for (int64_t left = static_cast<int64_t>(sample_rate_) * step.value / 1000;
                     left > 0;) {
                    const int count = static_cast<int>(std::min<int64_t>(left, zeros.size()));
                    if (!chunk(zeros.data(), count, {})) return false;
                    sent += count;
                    left -= count;
                }
                break;
            case SpeechStep::Kind::Say: {
                const int64_t start = sent;
                const int at = said_at[k];
                const bool ok = engine_->Synthesize(
                    step.text, k >= last_say || EndsSentence(step.text),
                    [&](const short* samples, int count, const std::vector<EngineWord>& words) {
                        moved = words;
                        for (EngineWord& w : moved) {
                            w.position += at;
                            w.sample += static_cast<long>(start);
                        }
                        sent += count;
                        return chunk(samples, count, moved);
                    });
                if (!ok) return false;
                break;
            }
        }
    }
    return true;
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
    struct File {
        FileJob job;
        std::unique_ptr<AudioFileWriter> writer;
        std::string error;
        std::u32string said;
        std::vector<int> said_at;
        std::unique_ptr<WordTimeline> timeline;
        int64_t written = 0;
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
        bool ok = said && file.writer;
        {
            std::lock_guard<std::mutex> finishing(finish_mutex_);
            if (!Current(generation) || files_dropped_.count(file.job.key)) {
                files_gone_.insert(file.job.key);
                files[index].reset();  // the writer's destructor removes the partial file
                files_cv_.notify_all();
                return;
            }
            files_ended_.insert(file.job.key);
            if (ok) ok = file.writer->Finish();
            if (file.writer && !file.writer->Error().empty()) outcome.error = file.writer->Error();
            if (ok && subtitles) {
                const SubtitleKind kind =
                    (job.flags & kWriteSubtitlesLrc) ? SubtitleKind::Lrc : SubtitleKind::Srt;
                WriteFileInPlace(SubtitlePathFor(file.job.path, kind),
                                 BuildSubtitles(kind, file.said, file.timeline->Words(),
                                                file.written, sample_rate_));
            }
        }
        if (!ok && outcome.error.empty()) outcome.error = file.writer ? why : file.error;
        if (!ok && outcome.error.empty()) outcome.error = "the speech engine stopped";
        const int key = file.job.key;
        files[index].reset();  // a failed file is gone before anyone hears of the failure
        outcome.complete = ok;
        {
            std::lock_guard<std::mutex> lock(outcome_mutex_);
            file_outcomes_[key] = outcome;
        }
        notify_(generation, ReadingEvent::FileEnd, key, 0);
    };
    FileRun run;
    run.processes = ExportProcessCount();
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
            const SpeechPlan& plan = *file->job.plan;
            file->said_at.assign(plan.steps.size(), 0);
            for (size_t i = 0; i < plan.steps.size(); ++i) {
                if (plan.steps[i].kind != SpeechStep::Kind::Say) continue;
                if (subtitles && !file->said.empty()) file->said += U' ';
                file->said_at[i] = static_cast<int>(file->said.size());
                if (subtitles) file->said += plan.steps[i].text;
            }
            file->timeline = std::make_unique<WordTimeline>(file->said);
            file->writer = CreateAudioFileWriter(
                file->job.path, sample_rate_, AudioFileFormatForPath(file->job.path), &file->error);
            files.push_back(std::move(file));
            *index = files.size() - 1;
            if (files.back()->writer) return true;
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
    run.synthesize = [&](size_t index, const SpeechEngine::ChunkFunction& chunk) {
        return SayWholePlan(*files[index]->job.plan, user, files[index]->said_at, chunk);
    };
    run.write = [&](size_t index, const short* samples, int count,
                    const std::vector<EngineWord>& words) {
        File& file = *files[index];
        if (subtitles)
            for (const EngineWord& w : words) file.timeline->Report(w.position, w.length, w.sample);
        file.written += count;
        return file.writer->Write(samples, static_cast<size_t>(count));
    };
    run.finished = conclude;
    run.wanted = [&](size_t index) { return !dropped(files[index]->job.key); };
    RunFilesSideBySide(run);
}
