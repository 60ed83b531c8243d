/*
 * Cuts a text into steps and answers questions about the result. BuildSpeechPlan scans for tags;
 * the text between them goes through AddSay, which puts in replacements, normalises and then adds
 * pauses, in that order, so replacements are normalised as well. Spans hold offsets into the
 * original text throughout, and ToSource uses them to get from said characters back to written
 * ones. The speed and voice lookups walk backwards from a step instead of storing state, so they
 * can be asked about any step.
 */
#include "speech/speech_plan.h"

#include <algorithm>
#include <utility>

#include "speech/said_text.h"
#include "speech/word_matcher.h"

namespace {

// The silence box of the tag window takes up to 99,999 seconds.
constexpr long kLongestPauseMs = 99999000;
constexpr long kFastestPercent = 1000;
constexpr size_t kLongestVoiceName = 200;

bool IsBlank(char32_t c) {
    return c == U' ' || (c >= U'\t' && c <= U'\r') || c == 0xa0 || c == 0x3000;
}

bool AllBlank(const std::u32string& text, size_t from, size_t to) {
    for (size_t i = from; i < to; ++i)
        if (!IsBlank(text[i])) return false;
    return true;
}

// ASCII letters of a tag's keyword match in either case, as hand-typed tags often differ.
bool KeywordAt(const std::u32string& text, size_t at, const char* keyword) {
    for (size_t k = 0; keyword[k]; ++k, ++at) {
        if (at >= text.size()) return false;
        char32_t c = text[at];
        if (c >= U'A' && c <= U'Z') c += 32;
        char32_t want = static_cast<unsigned char>(keyword[k]);
        if (want >= U'A' && want <= U'Z') want += 32;
        if (c != want) return false;
    }
    return true;
}

// Digits from `at` up to a closing backslash; false unless there are 1 to 9 of them.
bool NumberThenClose(const std::u32string& text, size_t at, long* value, size_t* end) {
    size_t i = at;
    long v = 0;
    // Reads up to ten digits so that a tenth shows the number to be too long; the tag is then
    // refused and its text spoken.
    while (i < text.size() && text[i] >= U'0' && text[i] <= U'9' && i - at < 10) {
        v = v * 10 + static_cast<long>(text[i] - U'0');
        ++i;
    }
    if (i == at || i - at > 9 || i >= text.size() || text[i] != U'\\') return false;
    *value = v;
    *end = i + 1;
    return true;
}

// A well-formed tag starting at the backslash at `at`: the step it asks for and where it ends.
bool ParseTag(const std::u32string& text, size_t at, SpeechStep* step, size_t* end) {
    long value = 0;
    if (KeywordAt(text, at, "\\Pau=")) {
        // For "\Pau=500\" at 0 the digits start at 5 and `end` becomes 9, one past the closing
        // backslash. A pause of 0 is accepted.
        if (!NumberThenClose(text, at + 5, &value, end)) return false;
        step->kind = SpeechStep::Kind::Pause;
        step->value = static_cast<int>(std::min(value, kLongestPauseMs));
        return true;
    }
    if (KeywordAt(text, at, "\\RSpd=")) {
        // A speed of 0 is refused, so such a tag is spoken as written; 5000 is cut to 1000.
        if (!NumberThenClose(text, at + 6, &value, end) || value == 0) return false;
        step->kind = SpeechStep::Kind::Speed;
        step->value = static_cast<int>(std::min(value, kFastestPercent));
        return true;
    }
    if (KeywordAt(text, at, "\\Vce=Speaker=")) {
        const size_t from = at + 13;
        size_t i = from;
        // A line end or an overlong name stops the search, so an unclosed tag does not swallow
        // text up to some later backslash.
        while (i < text.size() && text[i] != U'\\' && text[i] != U'\n' && text[i] != U'\r' &&
               i - from <= kLongestVoiceName)
            ++i;
        if (i >= text.size() || text[i] != U'\\') return false;
        size_t s = from, e = i;
        while (s < e && IsBlank(text[s])) ++s;
        while (e > s && IsBlank(text[e - 1])) --e;
        if (s == e) return false;
        step->kind = SpeechStep::Kind::Voice;
        step->text = text.substr(s, e - s);
        *end = i + 1;
        return true;
    }
    return false;
}

void AppendSpan(SpeechStep& step, const std::u32string& said, int source, int source_length,
                bool replaced) {
    // An empty replacement leaves no span, so the word is silent and ToSource has nothing to find
    // for it.
    if (said.empty()) return;
    step.spans.push_back({static_cast<int>(step.text.size()), static_cast<int>(said.size()), source,
                          source_length, replaced});
    step.text += said;
}

// The text from `from` to `to` as one step to say, its listed words replaced.
void AddSay(SpeechPlan& plan, const std::u32string& text, size_t from, size_t to,
            const WordMatcher& matcher, const std::vector<PronunciationRule>& rules,
            bool keepBlank) {
    if (from >= to || (!keepBlank && AllBlank(text, from, to))) return;
    SpeechStep step;
    step.kind = SpeechStep::Kind::Say;
    if (matcher.Empty()) {
        // Nothing to replace: one copy of a long text instead of three before the first word.
        step.text = text.substr(from, to - from);
        const int length = static_cast<int>(to - from);
        step.spans.push_back({0, length, static_cast<int>(from), length, false});
        NormalizeSaidText(step);
        PauseBetweenCells(step);
        plan.steps.push_back(std::move(step));
        return;
    }
    const std::u32string part = text.substr(from, to - from);
    size_t done = 0;
    const int base = static_cast<int>(from);
    // Needs the matches in text order without overlap, as start - done is unsigned. With "SQL"
    // said as "sequel", "the SQL text" gives the spans {0, 4, 0, 4}, {4, 6, 4, 3, replaced} and
    // {10, 5, 7, 5}; `base` shifts the source offsets when the stretch starts later in the text.
    for (const WordMatcher::Match& m : matcher.FindAll(part)) {
        const size_t start = static_cast<size_t>(m.start);
        AppendSpan(step, part.substr(done, start - done), base + static_cast<int>(done),
                   static_cast<int>(start - done), false);
        AppendSpan(step, rules[static_cast<size_t>(m.rule)].say, base + m.start, m.length, true);
        done = start + static_cast<size_t>(m.length);
    }
    AppendSpan(step, part.substr(done), base + static_cast<int>(done),
               static_cast<int>(part.size() - done), false);
    // Replacements may have left only blanks where the written stretch had words.
    if (!keepBlank && AllBlank(step.text, 0, step.text.size())) return;
    NormalizeSaidText(step);
    PauseBetweenCells(step);
    plan.steps.push_back(std::move(step));
}

}  // namespace

bool SpeechStep::ToSource(int pos, int len, int* start, int* end) const {
    const int last = pos + std::max(len, 1);
    // Finds the first span that ends after `pos`; the binary search needs the spans in said order.
    auto it = std::upper_bound(spans.begin(), spans.end(), pos, [](int p, const SourceSpan& s) {
        return p < s.said + s.said_length;
    });
    bool found = false;
    for (; it != spans.end() && it->said < last; ++it) {
        int s, e;
        // Touching any part of a replacement yields its whole source word. When "the SQL text" is
        // said as "the sequel text", pos 2 with len 4 covers written 2 to 4 and the word at 4 to
        // 7, so the result is 2 to 7.
        if (it->replaced) {
            s = it->source;
            e = it->source + it->source_length;
        } else {
            s = it->source + (std::max(pos, it->said) - it->said);
            e = it->source + (std::min(last, it->said + it->said_length) - it->said);
        }
        if (!found) {
            *start = s;
            *end = e;
            found = true;
        } else {
            *start = std::min(*start, s);
            *end = std::max(*end, e);
        }
    }
    return found;
}

SpeechPlan BuildSpeechPlan(const std::u32string& text, const std::vector<PronunciationRule>& rules,
                           const PlanOptions& options) {
    static const std::vector<PronunciationRule> kNone;
    // Binds to one list or the other without copying the rules.
    const std::vector<PronunciationRule>& used = options.pronunciations ? rules : kNone;
    const WordMatcher matcher(used);
    // Gives one step even for blank or empty text, while the tag path can end with no steps at
    // all.
    if (!options.tags && matcher.Empty()) return PlainSpeechPlan(text);

    SpeechPlan plan;
    size_t said_from = 0;
    if (options.tags) {
        for (size_t i = 0; i < text.size();) {
            SpeechStep tag;
            size_t end = 0;
            if (text[i] == U'\\' && ParseTag(text, i, &tag, &end)) {
                // The words before the tag go in first, to keep the steps in order. "Hi
                // \Pau=500\there" gives Say for 0 to 3, Pause 500, then Say from 12 on.
                AddSay(plan, text, said_from, i, matcher, used, options.keepBlankStretches);
                plan.steps.push_back(std::move(tag));
                i = said_from = end;
                continue;
            }
            ++i;
        }
    }
    AddSay(plan, text, said_from, text.size(), matcher, used, options.keepBlankStretches);
    return plan;
}

SpeechPlan PlainSpeechPlan(std::u32string text) {
    SpeechPlan plan;
    SpeechStep step;
    step.kind = SpeechStep::Kind::Say;
    const int length = static_cast<int>(text.size());
    step.text = std::move(text);
    if (length > 0) step.spans.push_back({0, length, 0, length, false});
    NormalizeSaidText(step);
    PauseBetweenCells(step);
    plan.steps.push_back(std::move(step));
    return plan;
}

int PlanSpeedAt(const SpeechPlan& plan, size_t index) {
    // Starts below `index`, so a speed step at `index` itself does not count yet; an index past
    // the end is cut to the number of steps.
    for (size_t i = std::min(index, plan.steps.size()); i-- > 0;)
        if (plan.steps[i].kind == SpeechStep::Kind::Speed) return plan.steps[i].value;
    return 100;
}

std::u32string PlanVoiceAt(const SpeechPlan& plan, size_t index,
                           const std::function<bool(const std::u32string&)>& known,
                           long user_voice_from) {
    for (size_t i = std::min(index, plan.steps.size()); i-- > 0;) {
        // With the default of -1 this does not stop the search. A name that `known` refuses is
        // passed over, and an earlier accepted one still holds.
        if (static_cast<long>(i) < user_voice_from) break;
        const SpeechStep& step = plan.steps[i];
        if (step.kind == SpeechStep::Kind::Voice && known(step.text)) return step.text;
    }
    return std::u32string();
}

bool PlanSaysMoreAfter(const SpeechPlan& plan, size_t index) {
    // Pause, speed and voice steps do not count; a Say step of blanks does, where blanks were
    // kept.
    for (size_t i = index + 1; i < plan.steps.size(); ++i)
        if (plan.steps[i].kind == SpeechStep::Kind::Say) return true;
    return false;
}
