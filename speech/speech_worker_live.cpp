// The live player: plays a plan aloud through the audio queue, words marked where they are heard.
#include "speech/speech_worker.h"

#include <algorithm>
#include <cstdlib>
#include <cstring>

#include "speech/plan_walk.h"
#include "speech/word_tokens.h"

namespace {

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
    {
        std::lock_guard<std::mutex> lock(outcome_mutex_);
        speak_failure_.clear();
    }
    EnsureOutput();
    const uint64_t generation = job.generation;
    const SpeechPlan& plan = *job.plan;
    BeginPlan();
    const size_t last_say = LastSayStep(plan);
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
        TakeVoiceReloads();
        if (!Current(generation)) return;
        const std::string failure = engine_->TakeFailure();
        if (!failure.empty()) {
            // The engine cannot go on: the reading ends after what is queued, and says why.
            {
                std::lock_guard<std::mutex> lock(outcome_mutex_);
                speak_failure_ = failure;
            }
            break;
        }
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

std::string SpeechWorker::TakeSpeakFailure() {
    std::lock_guard<std::mutex> lock(outcome_mutex_);
    std::string failure;
    failure.swap(speak_failure_);
    return failure;
}
