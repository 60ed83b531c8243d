#pragma once

#include <cstddef>
#include <cstdint>
#include <functional>
#include <memory>
#include <string>

#include "speech/reading_event.h"
#include "speech/speech_plan.h"

class SpeechWorker;
class SystemReader;

/// A voice as the reader that says it knows it.
struct VoiceTarget {
    enum class Reader { None, Engine, System };
    Reader reader = Reader::None;  ///< None: a voice of neither (a tag naming it is ignored)
    std::string engine;            ///< Engine: the worker's identifier (empty for a tag's)
    size_t system = 0;             ///< System: the position among the service's voices

    bool operator==(const VoiceTarget& other) const {
        return reader == other.reader && engine == other.engine && system == other.system;
    }
    bool operator!=(const VoiceTarget& other) const { return !(*this == other); }
};

/// What a speaker tag names: the voice, and which reader says it.
using VoiceClassifier = std::function<VoiceTarget(const std::u32string& name)>;

/// A stretch of a plan said by one reader: steps [from, end), the first from its said character
/// `said` on.
struct ReadingSegment {
    size_t from = 0;
    int said = 0;
    size_t end = 0;
    VoiceTarget voice;  ///< who says it, in which voice
};

/// The segment that starts at step `from` (said character `said`) after `current` spoke: a
/// speaker tag there that needs the other reader, or another system voice, opens it with its
/// voice; it ends before the next such tag. The worker follows tags among its own voices itself,
/// and the service takes one voice per message.
ReadingSegment NextSegment(const SpeechPlan& plan, size_t from, int said,
                           const VoiceTarget& current, const VoiceClassifier& classify);

/// A segment's steps as a plan of their own, starting at the speed in effect there; words keep
/// their places in the original text.
SpeechPlan SegmentPlan(const SpeechPlan& plan, const ReadingSegment& segment);

/// The said place (step, character of its said text) where original character `source` is
/// said, searching from step `from` on; false when nothing from there reaches it.
bool PlanPlaceOf(const SpeechPlan& plan, size_t from, int source, size_t* step, int* said);

/// Reads a plan whose voices belong to both readers (the speech worker's engines, the system's
/// service): segment by segment, each by the reader of its voice, in order. Words come as offsets
/// of the whole text whichever reader says them, and the end of the reading once, after the last
/// segment. A voice chosen while reading that belongs to the other reader takes over at the next
/// word. Every function runs on one thread (the GUI thread), which also hands over each
/// notification of either reader (Take).
class ReadingRelay {
  public:
    ReadingRelay(SpeechWorker* worker, SystemReader* system, VoiceClassifier classify);
    ReadingRelay(const ReadingRelay&) = delete;
    ReadingRelay& operator=(const ReadingRelay&) = delete;

    /// The user's voice: the one a reading starts with, and while reading the one said from the
    /// next word on (until the next speaker tag).
    void SetUserVoice(const VoiceTarget& voice);
    /// Replaces whatever is read by `plan`; returns the reading's generation.
    uint64_t Speak(std::shared_ptr<const SpeechPlan> plan);
    void Pause();
    void Resume();
    /// Silences both readers; returns the new generation.
    uint64_t Stop();

    /// A notification of `reader`'s generation `generation`: true when it goes on to the
    /// windows as one of this reading's (Generation()); a segment's end starts the next one.
    bool Take(VoiceTarget::Reader reader, uint64_t generation, ReadingEvent event, int pos,
              int len);
    uint64_t Generation() const { return generation_; }
    /// The reader saying the words now; None when nothing is read.
    VoiceTarget::Reader Speaking() const;

  private:
    void Start(const ReadingSegment& segment);

    SpeechWorker* worker_;
    SystemReader* system_;
    VoiceClassifier classify_;
    VoiceTarget user_;
    std::shared_ptr<const SpeechPlan> plan_;
    ReadingSegment segment_;
    uint64_t generation_ = uint64_t(1) << 50;  // apart from either reader's own numbers
    uint64_t reader_generation_ = 0;           // of the segment being said
    bool reading_ = false;
    bool paused_ = false;
    bool switch_due_ = false;  // the user chose a voice of the other reader
};
