#include "speech/plan_builder.h"

#include <utility>

namespace {

bool IsBlank(char32_t c) {
    return c == U' ' || (c >= U'\t' && c <= U'\r') || c == 0xa0 || c == 0x3000;
}

bool AllBlank(const std::u32string& text) {
    for (char32_t c : text)
        if (!IsBlank(c)) return false;
    return true;
}

// Appends a stretch of said text to a step; a stretch as written that goes on from the last
// one becomes part of it, as in a plan of the whole text.
void AppendSpan(SpeechStep& step, SourceSpan span) {
    if (!step.spans.empty() && !span.replaced) {
        SourceSpan& last = step.spans.back();
        if (!last.replaced && last.said + last.said_length == span.said &&
            last.source + last.source_length == span.source) {
            last.said_length += span.said_length;
            last.source_length += span.source_length;
            return;
        }
    }
    step.spans.push_back(span);
}

}  // namespace

SpeechPlanBuilder::SpeechPlanBuilder(std::vector<PronunciationRule> rules, PlanOptions options)
    : rules_(std::move(rules)), options_(options) {
    plain_ = !options_.tags && (!options_.pronunciations || rules_.empty());
    options_.keepBlankStretches = true;
}

void SpeechPlanBuilder::Add(const std::u32string& piece) {
    if (piece.empty()) return;
    SpeechPlan part = BuildSpeechPlan(piece, rules_, options_);
    for (SpeechStep& step : part.steps) {
        for (SourceSpan& span : step.spans) span.source += length_;
        // A stretch of text cut by the end of a piece goes on in the next one.
        const bool joins = step.kind == SpeechStep::Kind::Say && !plan_.steps.empty() &&
                           plan_.steps.back().kind == SpeechStep::Kind::Say;
        if (!joins) {
            plan_.steps.push_back(std::move(step));
            continue;
        }
        SpeechStep& last = plan_.steps.back();
        const int said = static_cast<int>(last.text.size());
        last.text += step.text;
        for (SourceSpan span : step.spans) {
            span.said += said;
            AppendSpan(last, span);
        }
    }
    length_ += static_cast<int>(piece.size());
}

SpeechPlan SpeechPlanBuilder::Finish() {
    SpeechPlan plan = std::move(plan_);
    plan_ = SpeechPlan();
    length_ = 0;
    if (plain_) {
        if (plan.steps.empty()) return PlainSpeechPlan(std::u32string());
        return plan;
    }
    // Stretches of only blanks say nothing; the whole text's plan has none.
    std::vector<SpeechStep> kept;
    kept.reserve(plan.steps.size());
    for (SpeechStep& step : plan.steps)
        if (step.kind != SpeechStep::Kind::Say || !AllBlank(step.text))
            kept.push_back(std::move(step));
    plan.steps = std::move(kept);
    return plan;
}
