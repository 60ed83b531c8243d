#pragma once

#include <cstddef>
#include <cstdint>
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "speech/reading_event.h"
#include "speech/speech_plan.h"

class GenerationSource;
class SegmentReader;

/// A voice as the reader that says it knows it.
struct VoiceTarget {
    /// The relay's reader that says it; -1: no voice (a tag naming it is ignored).
    int reader = -1;
    /// The voice as that reader takes it; empty in a tag's target when the reader follows its
    /// speaker tags itself.
    std::string voice;

    bool operator==(const VoiceTarget& other) const {
        return reader == other.reader && voice == other.voice;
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
/// speaker tag there that needs another reader, or another voice of a reader that takes one
/// voice per text (its target names the voice), opens it with its voice; it ends before the next
/// such tag. A reader that follows tags among its own voices itself gets them within its segment.
ReadingSegment NextSegment(const SpeechPlan& plan, size_t from, int said,
                           const VoiceTarget& current, const VoiceClassifier& classify);

/// A segment's steps as a plan of their own, starting at the speed in effect there; words keep
/// their places in the original text.
SpeechPlan SegmentPlan(const SpeechPlan& plan, const ReadingSegment& segment);

/// The said place (step, character of its said text) where original character `source` is
/// said, searching from step `from` on; false when nothing from there reaches it.
bool PlanPlaceOf(const SpeechPlan& plan, size_t from, int source, size_t* step, int* said);

/// Reads a plan whose voices belong to several readers (the speech worker over the engines that
/// make samples, the reader of each engine that speaks aloud): segment by segment, each by the
/// reader of its voice, in order. Words come as offsets of the whole text whichever reader says
/// them, and the end of the reading once, after the last segment. A voice chosen while reading
/// that belongs to another reader takes over at the next word. Every function runs on one
/// thread (the GUI thread), which also hands over each notification of any reader (Take).
class ReadingRelay {
  public:
    /// Reader 0 also says what no voice names. Generations come from `generations`, the source
    /// the readers take theirs from, so no number of the reading is one of theirs.
    ReadingRelay(std::vector<SegmentReader*> readers, VoiceClassifier classify,
                 std::shared_ptr<GenerationSource> generations);
    ReadingRelay(const ReadingRelay&) = delete;
    ReadingRelay& operator=(const ReadingRelay&) = delete;

    /// The user's voice: the one a reading starts with, and while reading the one said from the
    /// next word on (until the next speaker tag).
    void SetUserVoice(const VoiceTarget& voice);
    /// Replaces whatever is read by `plan`; returns the reading's generation.
    uint64_t Speak(std::shared_ptr<const SpeechPlan> plan);
    void Pause();
    void Resume();
    /// Silences every reader; returns the new generation.
    uint64_t Stop();

    /// A notification of a reader with the generation `generation`: true when it goes on to the
    /// windows as one of this reading's (Generation()); a segment's end starts the next one.
    bool Take(uint64_t generation, ReadingEvent event, int pos, int len);
    uint64_t Generation() const { return generation_; }
    /// The reader saying the words now; -1 when nothing is read.
    int Speaking() const;

  private:
    void Start(const ReadingSegment& segment);
    SegmentReader& ReaderOf(const VoiceTarget& voice) const;
    int ReaderIndexOf(const VoiceTarget& voice) const;

    std::vector<SegmentReader*> readers_;
    VoiceClassifier classify_;
    std::shared_ptr<GenerationSource> generations_;
    VoiceTarget user_;
    std::shared_ptr<const SpeechPlan> plan_;
    ReadingSegment segment_;
    uint64_t generation_ = 0;
    uint64_t reader_generation_ = 0;  // of the segment being said
    bool reading_ = false;
    bool paused_ = false;
    bool switch_due_ = false;  // the user chose a voice of another reader
};
