/*
 * Pins the speed scale: 160 words a minute at 0, ten fewer per step below, twenty more per step
 * above.
 */
#include <gtest/gtest.h>

#include "speech/clsmactts.h"

namespace {

TEST(SpeedScale, MapsEverySpeedToItsWordsPerMinute) {
    const std::pair<int, int> cases[] = {{-10, 60}, {-9, 70}, {-5, 110}, {-1, 150},
                                         {0, 160},  {1, 180}, {5, 260},  {10, 360}};
    for (auto [speed, wpm] : cases) EXPECT_EQ(WordsPerMinuteForSpeed(speed), wpm) << speed;
}

}  // namespace
