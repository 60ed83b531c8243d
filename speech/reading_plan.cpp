/*
 * Builds a reading's speech plan by asking for both switches and, if wanted, copying the global
 * word list anew on each call, then passing everything to BuildSpeechPlan as code points.
 */
#include "speech/reading_plan.h"

#include <algorithm>

#include "pronunciation/pronunciation_store.h"
#include "settings/reading_switches.h"

std::u32string CodePoints(const wxString& text) {
    std::u32string out;
    out.reserve(text.length());
    for (wxString::const_iterator it = text.begin(); it != text.end(); ++it)
        out += static_cast<char32_t>(static_cast<wxUint32>((*it).GetValue()));
    return out;
}

std::vector<PronunciationRule> CurrentPronunciationRules() {
    std::vector<PronunciationRule> rules;
    // A negative length cast to size_t would be huge and make reserve throw; clamped to 0, it
    // yields an empty list.
    rules.reserve(static_cast<size_t>(std::max(WordReplaceLen, 0)));
    for (int i = 0; i < WordReplaceLen; ++i)
        rules.push_back({CodePoints(WordReplace[i].find), CodePoints(WordReplace[i].replace)});
    return rules;
}

SpeechPlan PlanForReading(const wxString& text) {
    PlanOptions options;
    options.pronunciations = ReadUsePronunciationList();
    options.tags = ReadObeyTags();
    std::vector<PronunciationRule> rules;
    // With the list switched off, the rules stay empty and no entry is converted.
    if (options.pronunciations) rules = CurrentPronunciationRules();
    return BuildSpeechPlan(CodePoints(text), rules, options);
}
