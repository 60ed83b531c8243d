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
/// The text is split only as far as the reports reach, so a long text costs nothing up front.
class WordSnapper {
  public:
    /// `text` must outlive the snapper.
    explicit WordSnapper(const std::u32string& text) : text_(text) {}

    /// The word for a report at `position` with `length`; false when it is to be dropped.
    bool Snap(int position, int length, WordSpan* word);
    /// The first word that ends after `position`; false when none.
    bool WordAtOrAfter(int position, WordSpan* word);
    /// Forgets what was reported, for a new run from `position` on.
    void RestartAt(int position) { last_start_ = position - 1; }

  private:
    const std::u32string& text_;
    std::vector<WordSpan> words_;
    size_t scanned_ = 0;  // the text is split up to here
    int last_start_ = -1;
};
