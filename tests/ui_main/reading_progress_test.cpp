/*
 * Checks the progress caption's rounding and limits, and the reading time worked out from a word
 * count and a speed.
 */
#include <gtest/gtest.h>

#include "ui/main/reading_progress.h"

namespace {

TEST(ReadingProgress, CaptionShowsWholePercentsAndMinutesLeftRoundedUp) {
    struct Case {
        double fraction;
        double seconds;
        const char* caption;
    };
    // Minutes round up before hours are split off: 4261 s becomes 72 min, so 1 h 12 min.
    // Percentages round down and stay within 0 to 100, and the time left never falls below 1 min.
    const Case cases[] = {
        {0.32, 72 * 60, "32 % \u00b7 1 h 12 min left"},
        {0.329, 71 * 60 + 1, "32 % \u00b7 1 h 12 min left"},
        {0.0, 120 * 60, "0 % \u00b7 2 h left"},
        {0.5, 59 * 60 + 30, "50 % \u00b7 1 h left"},
        {0.999, 5, "99 % \u00b7 1 min left"},
        {1.0, 0, "100 % \u00b7 1 min left"},
        {0.25, 10 * 60, "25 % \u00b7 10 min left"},
        {-0.5, -3, "0 % \u00b7 1 min left"},
        {1.7, 61, "100 % \u00b7 2 min left"},
    };
    for (const Case& c : cases)
        EXPECT_EQ(ReadingProgressCaption(c.fraction, c.seconds), wxString::FromUTF8(c.caption))
            << c.fraction << " " << c.seconds;
}

TEST(ReadingProgress, SecondsForWordsFollowTheSpeed) {
    EXPECT_DOUBLE_EQ(SecondsForWords(160, 160), 60);
    EXPECT_DOUBLE_EQ(SecondsForWords(1000, 200), 300);
    // A speed of 0 gives 0 seconds instead of a division by zero.
    EXPECT_DOUBLE_EQ(SecondsForWords(10, 0), 0);
}

}  // namespace
