/*
 * Counts the words of a text and turns a count into speaking time. Both CountWords forms share
 * IsBlank and the same counting rule, so they must be changed together.
 */
#include "ui/common/reading_length.h"

#include <cmath>

#include "speech/clsmactts.h"

namespace {

template <typename Char>
bool IsBlank(Char c) {
    return c == ' ' || c == '\n' || c == '\t' || c == '\r';
}

}  // namespace

double SecondsForWords(double words, int wordsPerMinute) {
    // 300 words at 150 a minute give 120 seconds; a rate of zero or less gives 0 instead of a
    // division by zero.
    return wordsPerMinute > 0 ? words * 60.0 / wordsPerMinute : 0;
}

long CountWords(const wxString& text) {
    long words = 0;
    bool inWord = false;
    for (wxUniChar c : text) {
        const bool blank = IsBlank(static_cast<wxChar>(c));
        // A word counts at its first character, so runs of blanks add nothing: " a  b" gives 2.
        if (!blank && !inWord) ++words;
        inWord = !blank;
    }
    return words;
}

long CountWords(const char* utf8, size_t size) {
    // A UTF-8 sequence never holds an ASCII byte, so blanks are found byte by byte.
    long words = 0;
    bool inWord = false;
    for (size_t i = 0; i < size; ++i) {
        const bool blank = IsBlank(utf8[i]);
        if (!blank && !inWord) ++words;
        inWord = !blank;
    }
    return words;
}

int64_t ReadingMicroseconds(long words, int speed) {
    return std::llround(SecondsForWords(static_cast<double>(words), WordsPerMinuteForSpeed(speed)) *
                        1e6);
}
