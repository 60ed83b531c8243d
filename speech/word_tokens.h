#pragma once

#include <cstddef>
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
/// The next word of `text` from `*at` on, for splitting a long text a little at a time; `*at`
/// moves past it. False at the end of the text.
bool NextWordFrom(const std::u32string& text, size_t* at, WordSpan* word);

/// Turns the engine's word reports into words of the text: a report names the word at or after
/// its position; reports that name no new word (empty, repeated, backwards) are dropped.
/// The text is split only as far as the reports reach, so a long text costs nothing up front.
class WordSnapper {
  public:
    /// `text` must outlive the snapper.
    explicit WordSnapper(const std::u32string& text) : text_(text) {}

    /// The word for a report at `position` with `length`; false when it is to be dropped.
    /// `passed` receives the words since the previous report that the engine said nothing
    /// about (it folds short words such as "the" into their neighbour).
    bool Snap(int position, int length, WordSpan* word, std::vector<WordSpan>* passed = nullptr);
    /// Forgets what was reported, for a new run from `position` on.
    void RestartAt(int position);

  private:
    int IndexAtOrAfter(int position);  // -1 when none

    const std::u32string& text_;
    std::vector<WordSpan> words_;
    size_t scanned_ = 0;  // the text is split up to here
    int last_start_ = -1;
    int last_index_ = -1;  // the last word reported
};
