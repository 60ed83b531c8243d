#pragma once

#include <string>
#include <unordered_map>
#include <vector>

#include "speech/speech_plan.h"

/// Finds the words of a pronunciation list in a text: whole words only (Unicode word
/// boundaries), whatever their case.
class WordMatcher {
  public:
    struct Match {
        int start = 0;   ///< code points from the start of the text
        int length = 0;  ///< in code points
        int rule = 0;    ///< index in the list
    };

    /// Rules with an empty word are never found.
    explicit WordMatcher(const std::vector<PronunciationRule>& rules);

    /// The matches from left to right, none overlapping; where several words start at one
    /// place, the first in list order wins.
    std::vector<Match> FindAll(const std::u32string& text) const;
    bool Empty() const { return words_.empty(); }

  private:
    struct Word {
        std::u32string folded;
        int rule = 0;
    };
    std::vector<Word> words_;                                     // in list order
    std::unordered_map<char32_t, std::vector<size_t>> by_first_;  // indexes into words_, in order
};

/// The text with each code point case-folded (one to one, so offsets stay as they are).
std::u32string FoldCase(const std::u32string& text);

/// For each offset 0 ... text.size(), whether a word boundary lies there.
std::vector<bool> WordBoundaries(const std::u32string& text);
