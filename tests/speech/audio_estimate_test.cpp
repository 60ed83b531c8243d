/*
 * Checks the sample count that LowestSampleEstimate gives for a plan of speech steps. Step and
 * PlanOf build the plans, and each is counted from a starting pace, with limits of 60 and 900
 * words a minute and a sample rate. Speed steps change the pace for what follows, letters and
 * digits add samples at that pace, and pauses add their own length.
 */
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "speech/audio_estimate.h"

namespace {

// The value depends on the kind: a percentage of the starting pace for Speed, milliseconds for
// Pause.
SpeechStep Step(SpeechStep::Kind kind, int value, std::u32string text = {}) {
    SpeechStep s;
    s.kind = kind;
    s.value = value;
    s.text = std::move(text);
    return s;
}

SpeechPlan PlanOf(std::vector<SpeechStep> steps) {
    SpeechPlan p;
    p.steps = std::move(steps);
    return p;
}

// 6 s a letter at one word a minute: at 160 words a minute and 16,000 Hz, 600 samples a letter.
TEST(LowestSampleEstimate, CountsLettersAtThePaceInForceAndAddsPauses) {
    using K = SpeechStep::Kind;
    struct Case {
        const char* what;
        SpeechPlan plan;
        int wpm;
        uint64_t samples;
    } cases[] = {
        {"letters and digits", PlanOf({Step(K::Say, 0, U"ab12")}), 160, 2400},
        {"blanks, marks and symbols are not counted",
         PlanOf({Step(K::Say, 0, U"a, b! \u00d7 \u2014 \U0001F600 ?")}), 160, 1200},
        {"letters of other scripts", PlanOf({Step(K::Say, 0, U"\u00e9\u0436\u3042\u4e2d\uac00")}),
         160, 3000},
        {"a speed tag doubles the pace", PlanOf({Step(K::Speed, 200), Step(K::Say, 0, U"ab")}), 160,
         600},
        {"the pace is held at the fastest", PlanOf({Step(K::Speed, 1000), Step(K::Say, 0, U"ab")}),
         160, 2 * 6 * 16000 / 900},
        {"the pace is held at the slowest", PlanOf({Step(K::Speed, 10), Step(K::Say, 0, U"a")}),
         160, 6 * 16000 / 60},
        {"the engine's own pace counts as the fastest", PlanOf({Step(K::Say, 0, U"ab")}), 0,
         2 * 6 * 16000 / 900},
        {"pauses are counted whole",
         PlanOf({Step(K::Pause, 500), Step(K::Say, 0, U"a"), Step(K::Pause, 250)}), 160,
         8000 + 600 + 4000},
        {"a speed tag holds for the steps after it",
         PlanOf({Step(K::Say, 0, U"a"), Step(K::Speed, 50), Step(K::Say, 0, U"a"),
                 Step(K::Voice, 0, U"other"), Step(K::Say, 0, U"a")}),
         160, 600 + 1200 + 1200},
    };
    // Rounding down comes after the letters are added up: two at 900 give 192000 / 900 = 213, not
    // twice 106.
    for (const Case& c : cases)
        EXPECT_EQ(LowestSampleEstimate(c.plan, c.wpm, 60, 900, 16000), c.samples) << c.what;
}

// A text of past 2^31 samples is counted without overflow.
TEST(LowestSampleEstimate, AHugeTextIsCountedWhole) {
    SpeechPlan plan = PlanOf({Step(SpeechStep::Kind::Say, 0, std::u32string(3000000, U'a'))});
    // At 826.875 samples a letter this makes 2,480,625,000. The cast keeps the product before the
    // division in 64 bits.
    EXPECT_EQ(LowestSampleEstimate(plan, 160, 60, 900, 22050), uint64_t(3000000) * 826875 / 1000);
}

}  // namespace
