#pragma once

#include <cstddef>
#include <functional>
#include <string>

#include "speech/speech_plan.h"

/// What a walk through a plan does at each kind of step.
struct PlanVisit {
    /// A speed or voice step: what is said next changes.
    std::function<void(size_t index, const SpeechStep& step)> setting;
    /// A silence of `milliseconds`; false stops the walk.
    std::function<bool(size_t step, int milliseconds)> pause;
    /// A said text; `closing`: it ends with the pause that closes a sentence (the last said text
    /// does, and one that ends a sentence itself). false stops the walk.
    std::function<bool(size_t step, bool closing)> say;
};

/// Walks the steps of `plan` in order from step `first` on; false when a visit stopped it.
bool WalkPlan(const SpeechPlan& plan, const PlanVisit& visit, size_t first = 0);

/// The index of the plan's last said step (0 when there is none).
size_t LastSayStep(const SpeechPlan& plan);

/// Whether a said text ends a sentence or paragraph, so the pause after it belongs there.
bool EndsSentence(const std::u32string& text);
