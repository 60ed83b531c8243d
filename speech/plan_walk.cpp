/*
 * Hands each step of a plan, in order, to the visitor's callback for its kind, working out for
 * each said step whether it closes a sentence.
 */
#include "speech/plan_walk.h"

bool EndsSentence(const std::u32string& text) {
    size_t i = text.size();
    while (i > 0 && (text[i - 1] == U' ' || text[i - 1] == U'\t')) --i;
    // Empty or all-blank text counts as ended; line ends are not skipped above, so they still
    // count.
    if (i == 0) return true;
    const char32_t last = text[i - 1];
    return last == U'.' || last == U'!' || last == U'?' || last == U':' || last == U';' ||
           last == U'\n' || last == U'\r' || last == 0x2026 || last == 0x3002;
}

size_t LastSayStep(const SpeechPlan& plan) {
    size_t last = 0;
    for (size_t i = 0; i < plan.steps.size(); ++i)
        if (plan.steps[i].kind == SpeechStep::Kind::Say) last = i;
    return last;
}

bool WalkPlan(const SpeechPlan& plan, const PlanVisit& visit, size_t first) {
    // The 0 returned for a plan without said steps does no harm here: only a Say step is compared
    // with it.
    const size_t last_say = LastSayStep(plan);
    for (size_t k = first; k < plan.steps.size(); ++k) {
        const SpeechStep& step = plan.steps[k];
        switch (step.kind) {
            case SpeechStep::Kind::Speed:
            case SpeechStep::Kind::Voice:
                if (visit.setting) visit.setting(k, step);
                break;
            case SpeechStep::Kind::Pause:
                if (visit.pause && !visit.pause(k, step.value)) return false;
                break;
            case SpeechStep::Kind::Say:
                // Say "Hello, ", Voice, Say "world" passes false, then true, because the last said
                // step closes whatever its text.
                if (visit.say && !visit.say(k, k >= last_say || EndsSentence(step.text)))
                    return false;
                break;
        }
    }
    return true;
}
