/*
 * Checks how speech tags are spelled and how the two inputs behind them are converted: a speed
 * entry into a percentage, and silence text in seconds into milliseconds.
 */
#include <gtest/gtest.h>

#include "ui/main/tag_text.h"

TEST(TagText, TagsAreBackslashDelimitedWithNothingAround) {
    EXPECT_EQ(SpeakerTag("V1"), "\\Vce=Speaker=V1\\");
    EXPECT_EQ(SilenceTag(2000), "\\Pau=2000\\");
    EXPECT_EQ(SpeedTag(30), "\\RSpd=30\\");
}

TEST(TagText, SpeedPercentFollowsTheTable) {
    const struct {
        // The steps are uneven, so no single factor fits: from 0 the speed rises by 20 to entry 1
        // but falls by only 7 to entry -1.
        int entry;
        long pct;
    } cases[] = {{-10, 30}, {-5, 65}, {-1, 93}, {0, 100}, {1, 120}, {5, 200}, {10, 300}};
    for (const auto& c : cases) EXPECT_EQ(SpeedPercent(c.entry), c.pct) << c.entry;
}

TEST(TagText, SilenceIsAWholeNumberOfSecondsFromOneTo99999) {
    const struct {
        const char* text;
        SilenceInput result;
        long ms;
    } cases[] = {
        {"2", SilenceInput::Valid, 2000},         {"1", SilenceInput::Valid, 1000},
        {"99999", SilenceInput::Valid, 99999000}, {"0", SilenceInput::OutOfRange, 0},
        {"-1", SilenceInput::OutOfRange, 0},      {"100000", SilenceInput::OutOfRange, 0},
        {"1.5", SilenceInput::NotANumber, 0},     {"", SilenceInput::NotANumber, 0},
        {"abc", SilenceInput::NotANumber, 0},     {"5s", SilenceInput::NotANumber, 0},
        {"-", SilenceInput::NotANumber, 0},
    };
    for (const auto& c : cases) {
        // No valid input gives -7, so finding it afterwards proves that a rejected text leaves ms
        // unwritten.
        long ms = -7;
        EXPECT_EQ(CheckSilence(c.text, ms), c.result) << c.text;
        if (c.result == SilenceInput::Valid)
            EXPECT_EQ(ms, c.ms) << c.text;
        else
            EXPECT_EQ(ms, -7) << c.text;
    }
}
