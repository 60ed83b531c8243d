#include "ui/common/reading_length.h"

#include "speech/clsmactts.h"

int64_t ReadingMicroseconds(const wxString& text, int speed) {
    long words = 0;
    bool inWord = false;
    for (wxUniChar c : text) {
        const bool space = c == ' ' || c == '\n' || c == '\t' || c == '\r';
        if (!space && !inWord) ++words;
        inWord = !space;
    }
    const int wpm = WordsPerMinuteForSpeed(speed);
    return wpm > 0 ? int64_t(words) * 60'000'000 / wpm : 0;
}
