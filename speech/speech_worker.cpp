#include "speech/speech_worker.h"

#include <algorithm>
#include <cctype>
#include <future>

#include <sys/eventfd.h>
#include <unistd.h>

#include "platform/utf8.h"
#include "speech/multi_engine.h"

namespace {

// How far synthesis may run ahead of what is heard: enough to ride out a busy machine, short
// enough that a new rate or voice is heard quickly and memory stays flat.
constexpr double kQueueSeconds = 1.0;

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
        std::lock_guard<std::mutex> lock(voices_mutex_);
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
            if (quitting_) break;
            if (!pending_) {
                lock.unlock();
                TakeVoiceReloads();
                continue;
            }
            job = std::move(*pending_);
            pending_.reset();
        }
        TakeVoiceReloads();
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

std::vector<EngineVoice> SpeechWorker::Voices() const {
    std::lock_guard<std::mutex> lock(voices_mutex_);
    return voices_;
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
        asked.swap(reloads_);
    }
    if (asked.empty()) return;
    if (engine_->ReloadVoices()) {
        std::lock_guard<std::mutex> lock(voices_mutex_);
        voices_ = engine_->Voices();
        // A voice removed and installed again is a new one to the engine: it is chosen afresh.
        applied_.voice.clear();
    }
    const std::vector<EngineVoice> now = Voices();
    for (auto& done : asked)
        if (done) done(now);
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
    std::lock_guard<std::mutex> lock(voices_mutex_);
    for (const EngineVoice& v : voices_)
        if (SameLetters(Trimmed(v.name), wanted)) return v.identifier;
    // Tags written before voices carried their engine's name.
    for (const EngineVoice& v : voices_)
        if (SameLetters(Trimmed(VoiceNameWithoutEngine(v.name)), wanted)) return v.identifier;
    return std::string();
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
