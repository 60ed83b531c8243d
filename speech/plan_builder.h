#pragma once

#include <string>
#include <vector>

#include "speech/speech_plan.h"

/// Builds the plan of a long text from its pieces, so that the whole text is never held twice:
/// the result is BuildSpeechPlan's for the whole text, provided each piece but the last ends
/// just after a line end (no tag and no listed word reaches over a line end).
class SpeechPlanBuilder {
  public:
    SpeechPlanBuilder(std::vector<PronunciationRule> rules, PlanOptions options);

    /// The next piece of the text.
    void Add(const std::u32string& piece);
    /// The plan of everything added.
    SpeechPlan Finish();

  private:
    std::vector<PronunciationRule> rules_;
    PlanOptions options_;
    bool plain_ = false;  // neither tags nor listed words: one step, blanks and all
    SpeechPlan plan_;
    int length_ = 0;  // characters added so far
};
