/*
 * Checks two rules behind the MiniBoard's hotkeys, the next speed and the next voice index,
 * against tables that include the ends of each range.
 */
#include <gtest/gtest.h>

#include "ui/mini/mini_rules.h"

namespace {

TEST(MiniRules, SpeedHotkeysStepWithinTheScale) {
    // Kind 14 adds one up to 10, kind 15 takes one off down to -10, and kind 13 leaves the speed
    // alone.
    struct Case {
        int kind, speed, expect;
    } cases[] = {
        {14, 0, 1},    {14, 9, 10},    {14, 10, 10}, {14, -10, -9}, {15, 0, -1},
        {15, -9, -10}, {15, -10, -10}, {15, 10, 9},  {13, 4, 4},
    };
    for (const Case& c : cases)
        EXPECT_EQ(MiniSpeedAfterHotkey(c.kind, c.speed), c.expect)
            << "kind " << c.kind << " at " << c.speed;
}

TEST(MiniRules, SpeakerHotkeyStopsAtTheLastVoice) {
    // With no voices the index stays 0.
    struct Case {
        int index, count, expect;
    } cases[] = {{0, 3, 1}, {1, 3, 2}, {2, 3, 2}, {0, 1, 0}, {0, 0, 0}, {130, 131, 130}};
    for (const Case& c : cases)
        EXPECT_EQ(MiniReaderAfterHotkey(c.index, c.count), c.expect)
            << c.index << " of " << c.count;
}

}  // namespace
