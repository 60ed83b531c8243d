#include "speech/reading_relay.h"

#include <algorithm>
#include <utility>

#include "speech/speech_worker.h"
#include "speech/system_reader.h"

namespace {

using Reader = VoiceTarget::Reader;

// Whether a tag naming `tag` after `current` spoke needs a reader of its own.
bool Crosses(const VoiceTarget& current, const VoiceTarget& tag) {
    switch (tag.reader) {
        case Reader::None:
            return false;
        case Reader::Engine:
            return current.reader == Reader::System;
        case Reader::System:
            return current.reader != Reader::System || current.system != tag.system;
    }
    return false;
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

ReadingRelay::ReadingRelay(SpeechWorker* worker, SystemReader* system, VoiceClassifier classify)
    : worker_(worker), system_(system), classify_(std::move(classify)) {}

void ReadingRelay::SetUserVoice(const VoiceTarget& voice) {
    if (voice == user_) return;
    user_ = voice;
    // The worker keeps the user's voice for when it next speaks; while it speaks, it changes
    // over at the next word by itself.
    if (voice.reader == Reader::Engine) worker_->SetVoice(voice.engine);
    if (!reading_) return;
    switch_due_ = voice.reader != Reader::None && voice.reader != segment_.voice.reader;
    if (voice.reader == Reader::System && segment_.voice.reader == Reader::System) {
        // The service says on from the word being spoken, in the new voice.
        segment_.voice = voice;
        system_->SetVoice(voice.system);
    }
}

uint64_t ReadingRelay::Speak(std::shared_ptr<const SpeechPlan> plan) {
    ++generation_;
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
    if (segment.voice.reader == Reader::System) {
        worker_->Stop();
        system_->Stop();
        system_->SetVoice(segment.voice.system);
        reader_generation_ = system_->Speak(std::move(part));
    } else {
        system_->Stop();
        reader_generation_ = worker_->Speak(std::move(part));
    }
    // A word on its way when the user paused can start a segment: it waits for Resume too.
    if (paused_) {
        if (segment.voice.reader == Reader::System)
            system_->Pause();
        else
            worker_->Pause();
    }
}

void ReadingRelay::Pause() {
    if (!reading_ || paused_) return;
    paused_ = true;
    if (segment_.voice.reader == Reader::System)
        system_->Pause();
    else
        worker_->Pause();
}

void ReadingRelay::Resume() {
    if (!reading_ || !paused_) return;
    paused_ = false;
    if (segment_.voice.reader == Reader::System)
        system_->Resume();
    else
        worker_->Resume();
}

uint64_t ReadingRelay::Stop() {
    reading_ = false;
    paused_ = false;
    switch_due_ = false;
    worker_->Stop();
    system_->Stop();
    plan_.reset();
    return ++generation_;
}

bool ReadingRelay::Take(Reader reader, uint64_t generation, ReadingEvent event, int pos,
                        int /*len*/) {
    const Reader speaking =
        segment_.voice.reader == Reader::System ? Reader::System : Reader::Engine;
    if (!reading_ || reader != speaking || generation != reader_generation_) return false;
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

VoiceTarget::Reader ReadingRelay::Speaking() const {
    if (!reading_) return Reader::None;
    return segment_.voice.reader == Reader::System ? Reader::System : Reader::Engine;
}
