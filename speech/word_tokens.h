#pragma once

#include <string>
#include <vector>

/// A word of the text as the reader highlights it: a run without white space, without the
/// quotes, brackets and sentence punctuation around it.
struct WordSpan {
    int start = 0;
    int length = 0;
};

/// The words of `text` in order (offsets in code points).
std::vector<WordSpan> TokenizeWords(const std::u32string& text);

/// Turns the engine's word reports into words of the text: a report names the word at or after
/// its position; reports that name no new word (empty, repeated, backwards) are dropped.
class WordSnapper {
  public:
    explicit WordSnapper(const std::u32string& text) : words_(TokenizeWords(text)) {}

    /// The word for a report at `position` with `length`; false when it is to be dropped.
    bool Snap(int position, int length, WordSpan* word);
    /// The first word starting at or after `position`; false when none.
    bool WordAtOrAfter(int position, WordSpan* word) const;
    /// Forgets what was reported, for a new run from `position` on.
    void RestartAt(int position) { last_start_ = position - 1; }

  private:
    std::vector<WordSpan> words_;
    int last_start_ = -1;
};
