#pragma once

#include <cstdint>
#include <memory>
#include <string>

#include "speech/speech_plan.h"

/// What reads a stretch of a reading aloud for the relay: the speech worker for every engine that
/// makes samples, or the reader of an engine that speaks aloud by itself. Called on one thread (the
/// GUI thread); notifications come through whatever the reader was made with, each with the
/// generation Speak returned.
class SegmentReader {
  public:
    virtual ~SegmentReader() = default;

    /// Whether it follows the speaker tags among its own voices by itself; false when it takes
    /// one voice per text, so that a tag naming another of its voices needs a new segment.
    virtual bool FollowsSpeakerTags() const = 0;
    /// The voice for what is said next (its identifier as this reader takes it); while
    /// speaking, from the next word on.
    virtual void SetVoice(const std::string& voice) = 0;
    /// Replaces whatever it says by `plan`, in `voice` (empty: the voice it has); returns the
    /// generation its notifications of this text carry.
    virtual uint64_t Speak(std::shared_ptr<const SpeechPlan> plan, const std::string& voice) = 0;
    /// Pauses at the end of the word being said.
    virtual void Pause() = 0;
    virtual void Resume() = 0;
    /// Silences it at once; nothing of what it said is notified afterwards.
    virtual void Stop() = 0;
};
