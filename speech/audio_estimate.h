#pragma once

#include <cstdint>

#include "speech/speech_plan.h"

/// Samples an export of `plan` makes at least, at `sampleRate`: each letter or digit said at the
/// words per minute in force for it (`wpm` times the plan's speed percent, held within
/// `slowestWpm`..`fastestWpm`; `wpm` <= 0, the engine's own pace, counts as the fastest), plus
/// the plan's pauses. Kept well below what espeak-ng and Flite make, so that a text it says will
/// not fit surely does not.
uint64_t LowestSampleEstimate(const SpeechPlan& plan, int wpm, int slowestWpm, int fastestWpm,
                              int sampleRate);
