#include "speech/live_player.h"

#include <algorithm>
#include <vector>

#include "speech/plan_walk.h"
#include "speech/word_tokens.h"

namespace {

// How far synthesis may run ahead of what is heard: enough to ride out a busy machine, short
// enough that a new rate or voice is heard quickly and memory stays flat.
constexpr double kQueueSeconds = 1.0;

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

// What a reading carries from step to step.
struct LivePlayer::Reading {
    Reading(uint64_t generation, const SpeechPlan& plan)
        : generation(generation), plan(plan), snapper_step(plan.steps.size()) {}
    uint64_t generation;
    const SpeechPlan& plan;
    std::unique_ptr<WordSnapper> snapper;
    size_t snapper_step;   // the step the snapper reads; the plan's size: none
    int from = 0;          // where the step being said goes on in its said text
    int last_source = -1;  // a replacement's words all stand for one word, marked once
    Restart restart;
    bool failed = false;  // the engine cannot go on
};

LivePlayer::LivePlayer(SpeechEngine& engine, EngineSetup& setup, const WorkerGeneration& generation,
                       ReadingNotify notify, int sample_rate, size_t piece_length,
                       std::function<void()> between_pieces)
    : engine_(engine),
      setup_(setup),
      generation_(generation),
      sample_rate_(sample_rate),
      piece_length_(piece_length),
      between_pieces_(std::move(between_pieces)),
      queue_(static_cast<size_t>(sample_rate * kQueueSeconds)),
      output_(queue_, sample_rate),
      watcher_(queue_, output_, std::move(notify)) {}

LivePlayer::~LivePlayer() {
    watcher_.Stop();
    output_.Close();
}

std::string LivePlayer::TakeFailure() {
    std::lock_guard<std::mutex> lock(failure_mutex_);
    std::string failure;
    failure.swap(failure_);
    return failure;
}

void LivePlayer::Play(uint64_t generation, const SpeechPlan& plan) {
    {
        std::lock_guard<std::mutex> lock(failure_mutex_);
        failure_.clear();
    }
    output_.Ensure();
    watcher_.Start();
    setup_.BeginPlan();
    Reading reading{generation, plan};
    PlanVisit visit;
    visit.setting = [&](size_t k, const SpeechStep& step) { setup_.Note(k, step); };
    visit.pause = [&](size_t k, int milliseconds) {
        setup_.AtStep(k);
        // A pause asked for before the silence stops there, not after it.
        queue_.AddMark(generation, {queue_.WriteIndex(), AudioMark::Kind::PausePoint, 0, 0,
                                    static_cast<int>(k), 0});
        return QueueSilence(generation, milliseconds, &reading.restart);
    };
    visit.say = [&](size_t k, bool closing) { return Say(reading, k, closing); };
    size_t first = 0;
    while (!WalkPlan(plan, visit, first)) {
        if (!Current(generation)) return;
        // The reading ends after what is queued, and says why.
        if (reading.failed) break;
        if (!reading.restart.due) return;
        // New settings: said again from the word where the queue was cut.
        first = reading.restart.step;
        reading.from = reading.restart.said;
        reading.restart = Restart();
        setup_.RestoreAt(plan, first);
        if (reading.snapper_step == first)
            reading.snapper->RestartAt(reading.from);
        else
            reading.snapper_step = plan.steps.size();
        reading.last_source = -1;
    }
    if (!Current(generation)) return;
    queue_.AddMark(generation, {queue_.WriteIndex(), AudioMark::Kind::End, 0, 0});
}

bool LivePlayer::Say(Reading& reading, size_t k, bool closing) {
    const SpeechStep& step = reading.plan.steps[k];
    setup_.AtStep(k);
    if (reading.snapper_step != k) {
        reading.snapper = std::make_unique<WordSnapper>(step.text);
        reading.snapper_step = k;
        if (reading.from > 0) reading.snapper->RestartAt(reading.from);
    }
    while (true) {
        const size_t end = PieceEnd(step.text, static_cast<size_t>(reading.from), piece_length_);
        // Speech that runs on after a speed or voice tag within a sentence keeps its flow.
        if (!SayPiece(reading, k, end, end < step.text.size() || closing)) return false;
        if (end >= step.text.size()) break;
        reading.from = static_cast<int>(end);
    }
    reading.from = 0;
    return true;
}

bool LivePlayer::SayPiece(Reading& reading, size_t k, size_t end, bool closing) {
    const uint64_t generation = reading.generation;
    const SpeechStep& step = reading.plan.steps[k];
    const int from = reading.from;
    const uint64_t version = setup_.ApplyUser();
    const int64_t base = queue_.WriteIndex();
    bool deferred = false;  // the settings changed but no later word is queued yet
    Restart& restart = reading.restart;
    int64_t last_at = base;  // the last word queued: its sample and its place in the text
    int last_pos = from;
    std::vector<WordSpan> passed;
    auto changed = [&] { return setup_.Version() != version; };
    auto interrupt = [&] { return !Current(generation) || (changed() && !deferred); };
    auto mark = [&](const WordSpan& said, int64_t at) {
        int start = 0, stop = 0;
        if (!step.ToSource(said.start, said.length, &start, &stop) || start == reading.last_source)
            return;
        reading.last_source = start;
        queue_.AddMark(generation, {at, AudioMark::Kind::Word, start, stop - start,
                                    static_cast<int>(k), said.start});
    };
    auto chunk = [&](const short* samples, int count, const std::vector<EngineWord>& words) {
        if (!Current(generation)) return false;
        for (const EngineWord& w : words) {
            WordSpan span;
            if (!reading.snapper->Snap(from + w.position, w.length, &span, &passed)) continue;
            const int64_t at = std::max(last_at, base + w.sample);
            // Words the engine folded into a neighbour get their share of the audio since the
            // last word, by their place in the text.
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
            pushed += queue_.Push(generation, samples + pushed, count - pushed, interrupt);
            if (!Current(generation)) return false;
            if (changed() && !deferred) {
                // New voice or rate: cut the queue at the next word not yet playing and
                // synthesise again from there.
                if (TryCut(generation, &restart)) return false;
                deferred = true;
            }
        }
        // The whole chunk is queued now, so its own words can be cut at too.
        if (changed()) {
            if (TryCut(generation, &restart)) return false;
            deferred = true;
        }
        return true;
    };
    engine_.Synthesize(step.text.substr(from, end - from), closing, chunk);
    if (between_pieces_) between_pieces_();
    if (!Current(generation)) return false;
    const std::string failure = engine_.TakeFailure();
    if (!failure.empty()) {
        std::lock_guard<std::mutex> lock(failure_mutex_);
        failure_ = failure;
        reading.failed = true;
        return false;
    }
    return !restart.due;
}

bool LivePlayer::TryCut(uint64_t generation, Restart* restart) {
    AudioMark word;
    if (!queue_.CutAtNextWord(generation, &word)) return false;
    restart->due = true;
    restart->step = static_cast<size_t>(word.step);
    restart->said = word.said;
    return true;
}

bool LivePlayer::QueueSilence(uint64_t generation, int milliseconds, Restart* restart) {
    static const std::vector<short> zeros(4096, 0);
    int64_t left = static_cast<int64_t>(sample_rate_) * milliseconds / 1000;
    bool deferred = false;
    auto changed = [&] { return setup_.Version() != setup_.AppliedVersion(); };
    auto interrupt = [&] { return !Current(generation) || (changed() && !deferred); };
    while (left > 0) {
        const size_t count = static_cast<size_t>(std::min<int64_t>(left, zeros.size()));
        const size_t pushed = queue_.Push(generation, zeros.data(), count, interrupt);
        left -= static_cast<int64_t>(pushed);
        if (!Current(generation)) return false;
        if (changed() && !deferred) {
            // Words before the silence are still queued: say them again with the new settings.
            if (TryCut(generation, restart)) return false;
            deferred = true;
        }
    }
    return true;
}
