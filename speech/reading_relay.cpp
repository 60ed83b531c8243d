#include "speech/reading_relay.h"

#include <algorithm>
#include <utility>

#include "speech/generation_source.h"
#include "speech/segment_reader.h"

namespace {

// Whether a tag naming `tag` after `current` spoke needs a segment of its own: another reader,
// or another voice of a reader that takes one voice per text.
bool Crosses(const VoiceTarget& current, const VoiceTarget& tag) {
    if (tag.reader < 0) return false;
    // What no voice names is said by the first reader.
    const int speaking = current.reader < 0 ? 0 : current.reader;
    return tag.reader != speaking || (!tag.voice.empty() && tag.voice != current.voice);
}

// The said text of `step` from character `cut` on, each piece still standing for its original.
SpeechStep StepFrom(const SpeechStep& step, int cut) {
    SpeechStep part;
    part.kind = step.kind;
    part.text = step.text.substr(static_cast<size_t>(std::min<int>(cut, step.text.size())));
    for (const SourceSpan& span : step.spans) {
        if (span.said + span.said_length <= cut) continue;
        SourceSpan moved = span;
        if (span.said >= cut) {
            moved.said -= cut;
        } else if (span.replaced) {
            // A replacement cut inside still stands for its whole word.
            moved.said = 0;
            moved.said_length = span.said + span.said_length - cut;
        } else {
            const int skipped = cut - span.said;
            moved.said = 0;
            moved.said_length -= skipped;
            moved.source += skipped;
            moved.source_length -= skipped;
        }
        part.spans.push_back(moved);
    }
    return part;
}

}  // namespace

ReadingSegment NextSegment(const SpeechPlan& plan, size_t from, int said,
                           const VoiceTarget& current, const VoiceClassifier& classify) {
    ReadingSegment segment;
    segment.from = from;
    segment.said = said;
    segment.voice = current;
    const size_t count = plan.steps.size();
    if (from < count && plan.steps[from].kind == SpeechStep::Kind::Voice) {
        const VoiceTarget tag = classify(plan.steps[from].text);
        if (Crosses(current, tag)) segment.voice = tag;
    }
    segment.end = count;
    for (size_t k = from + 1; k < count; ++k) {
        if (plan.steps[k].kind != SpeechStep::Kind::Voice) continue;
        if (Crosses(segment.voice, classify(plan.steps[k].text))) {
            segment.end = k;
            break;
        }
    }
    return segment;
}

SpeechPlan SegmentPlan(const SpeechPlan& plan, const ReadingSegment& segment) {
    SpeechPlan part;
    const int percent = PlanSpeedAt(plan, segment.from);
    if (percent != 100) {
        SpeechStep speed;
        speed.kind = SpeechStep::Kind::Speed;
        speed.value = percent;
        part.steps.push_back(std::move(speed));
    }
    const size_t end = std::min(segment.end, plan.steps.size());
    for (size_t k = segment.from; k < end; ++k) {
        const SpeechStep& step = plan.steps[k];
        if (k == segment.from && segment.said > 0 && step.kind == SpeechStep::Kind::Say)
            part.steps.push_back(StepFrom(step, segment.said));
        else
            part.steps.push_back(step);
    }
    return part;
}

bool PlanPlaceOf(const SpeechPlan& plan, size_t from, int source, size_t* step, int* said) {
    for (size_t k = from; k < plan.steps.size(); ++k) {
        if (plan.steps[k].kind != SpeechStep::Kind::Say) continue;
        for (const SourceSpan& span : plan.steps[k].spans) {
            if (span.source + span.source_length <= source) continue;
            *step = k;
            *said = span.said + (span.replaced ? 0 : std::max(0, source - span.source));
            return true;
        }
    }
    return false;
}

ReadingRelay::ReadingRelay(std::vector<SegmentReader*> readers, VoiceClassifier classify,
                           std::shared_ptr<GenerationSource> generations)
    : readers_(std::move(readers)),
      classify_(std::move(classify)),
      generations_(std::move(generations)) {}

int ReadingRelay::ReaderIndexOf(const VoiceTarget& voice) const {
    return voice.reader >= 0 && static_cast<size_t>(voice.reader) < readers_.size() ? voice.reader
                                                                                    : 0;
}

SegmentReader& ReadingRelay::ReaderOf(const VoiceTarget& voice) const {
    return *readers_[static_cast<size_t>(ReaderIndexOf(voice))];
}

void ReadingRelay::SetUserVoice(const VoiceTarget& voice) {
    if (voice == user_) return;
    user_ = voice;
    const bool known = voice.reader >= 0 && static_cast<size_t>(voice.reader) < readers_.size();
    // The reader keeps the user's voice for when it next speaks; the one speaking now changes
    // over at the next word by itself.
    if (known) ReaderOf(voice).SetVoice(voice.voice);
    if (!reading_) return;
    const bool same = known && voice.reader == ReaderIndexOf(segment_.voice);
    switch_due_ = known && !same;
    if (same) segment_.voice = voice;
}

uint64_t ReadingRelay::Speak(std::shared_ptr<const SpeechPlan> plan) {
    generation_ = generations_->Next();
    reading_ = true;
    paused_ = false;
    switch_due_ = false;
    plan_ = std::move(plan);
    Start(NextSegment(*plan_, 0, 0, user_, classify_));
    return generation_;
}

void ReadingRelay::Start(const ReadingSegment& segment) {
    segment_ = segment;
    // A reading in one voice goes to its reader as it is, without a copy.
    std::shared_ptr<const SpeechPlan> part =
        segment.from == 0 && segment.said == 0 && segment.end >= plan_->steps.size()
            ? plan_
            : std::make_shared<const SpeechPlan>(SegmentPlan(*plan_, segment));
    SegmentReader& reader = ReaderOf(segment.voice);
    for (SegmentReader* other : readers_)
        if (other != &reader) other->Stop();
    reader_generation_ = reader.Speak(std::move(part), segment.voice.voice);
    // A word on its way when the user paused can start a segment: it waits for Resume too.
    if (paused_) reader.Pause();
}

void ReadingRelay::Pause() {
    if (!reading_ || paused_) return;
    paused_ = true;
    ReaderOf(segment_.voice).Pause();
}

void ReadingRelay::Resume() {
    if (!reading_ || !paused_) return;
    paused_ = false;
    ReaderOf(segment_.voice).Resume();
}

uint64_t ReadingRelay::Stop() {
    reading_ = false;
    paused_ = false;
    switch_due_ = false;
    for (SegmentReader* reader : readers_) reader->Stop();
    plan_.reset();
    generation_ = generations_->Next();
    return generation_;
}

bool ReadingRelay::Take(uint64_t generation, ReadingEvent event, int pos, int /*len*/) {
    // Every reader's numbers come from one source: the segment's number names its reader too.
    if (!reading_ || generation != reader_generation_) return false;
    if (event == ReadingEvent::Word && switch_due_) {
        switch_due_ = false;
        // The word about to be heard is said again by the other reader, which notifies it.
        size_t step = 0;
        int said = 0;
        if (PlanPlaceOf(*plan_, segment_.from, pos, &step, &said)) {
            Start(NextSegment(*plan_, step, said, user_, classify_));
            return false;
        }
    }
    if (event == ReadingEvent::End) {
        if (segment_.end < plan_->steps.size()) {
            // The next segment opens with a speaker tag, which overrides a choice made before it.
            switch_due_ = false;
            Start(NextSegment(*plan_, segment_.end, 0, segment_.voice, classify_));
            return false;
        }
        reading_ = false;
        paused_ = false;
    }
    return true;
}

int ReadingRelay::Speaking() const {
    return reading_ ? ReaderIndexOf(segment_.voice) : -1;
}
