#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "speech/word_tokens.h"

/// Write flags: subtitles beside the audio file, timed by the words as they are spoken.
constexpr int kWriteSubtitlesSrt = 2;  ///< "talk.srt": one cue per sentence
constexpr int kWriteSubtitlesLrc = 4;  ///< "talk.lrc": one line per sentence, word times

/// A word of the text and the sample at which it is heard in the audio file.
struct TimedWord {
    int start = 0;   ///< code points from the start of the text
    int length = 0;  ///< in code points
    int64_t sample = 0;
};

/// Collects the words of a text as the engine reports them while it speaks into a file, the
/// same way reading aloud marks them: each report snapped to a word of the text, and words the
/// engine folded into a neighbour given their share of the audio by their place in the text.
class WordTimeline {
  public:
    /// `text` must outlive the timeline.
    explicit WordTimeline(const std::u32string& text) : snapper_(text) {}
    void Report(int position, int length, int64_t sample);
    const std::vector<TimedWord>& Words() const { return words_; }

  private:
    WordSnapper snapper_;
    std::vector<TimedWord> words_;
    int64_t last_at_ = 0;
    int last_pos_ = 0;
};

enum class SubtitleKind { Srt, Lrc };

/// One sentence per cue (SRT) or line (enhanced LRC, with each word's time). A sentence ends
/// after ".", "!", "?" or "…" or at a line end; a cue lasts until the next one starts, the last
/// until `totalSamples`. Times are samples / `sampleRate`.
std::string BuildSubtitles(SubtitleKind kind, const std::u32string& text,
                           const std::vector<TimedWord>& words, int64_t totalSamples,
                           int sampleRate);

/// "talk.mp3" gives "talk.srt" or "talk.lrc" (the last extension replaced).
std::string SubtitlePathFor(const std::string& audioPath, SubtitleKind kind);
