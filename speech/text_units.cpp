#include "speech/text_units.h"

#include <algorithm>
#include <cctype>
#include <cwctype>

namespace {

bool IsBlank(char32_t c) {
    return c == U' ' || c == U'\t' || c == U'\n' || c == U'\r' || c == U'\f' || c == U'\v' ||
           c == 0xA0 || c == 0x2028 || c == 0x2029 || c == 0x3000;
}

bool IsLineEnd(char32_t c) {
    return c == U'\n' || c == U'\r' || c == 0x2028 || c == 0x2029;
}

bool IsEndMark(char32_t c) {
    return c == U'.' || c == U'!' || c == U'?' || c == 0x2026 || c == 0x203C || c == 0x3002;
}

bool IsCloser(char32_t c) {
    return c == U'"' || c == U'\'' || c == U')' || c == U']' || c == U'}' || c == 0x2019 ||
           c == 0x201D || c == 0x00BB || c == 0x203A;
}

bool IsLetter(char32_t c) {
    return std::iswalpha(static_cast<wint_t>(c)) != 0;
}

// The end of a tag opening at `i` ("\Pau=500\": one past its closing backslash), or `i` when
// none opens there: a backslash, letters, "=", and the closing backslash on the same line.
size_t TagEnd(const std::u32string& text, size_t i) {
    if (i >= text.size() || text[i] != U'\\') return i;
    size_t k = i + 1;
    while (k < text.size() && IsLetter(text[k])) ++k;
    if (k == i + 1 || k >= text.size() || text[k] != U'=') return i;
    for (++k; k < text.size() && !IsLineEnd(text[k]); ++k)
        if (text[k] == U'\\') return k + 1;
    return i;
}

// Words a full stop follows without ending the sentence; compared in small letters.
bool IsAbbreviation(const std::u32string& word) {
    static const char* const kWords[] = {
        "mr",     "mrs", "ms",   "mx",   "dr",   "prof", "sr",  "jr",   "st",  "mt",  "rev",
        "gen",    "col", "capt", "lt",   "sgt",  "hon",  "gov", "pres", "vs",  "etc", "cf",
        "approx", "no",  "nos",  "vol",  "fig",  "figs", "ch",  "pp",   "p",   "ed",  "eds",
        "inc",    "ltd", "co",   "corp", "dept", "est",  "jan", "feb",  "mar", "apr", "jun",
        "jul",    "aug", "sep",  "sept", "oct",  "nov",  "dec", "ave",  "rd",  "blvd"};
    std::string lower;
    for (char32_t c : word) {
        if (c > 0x7F) return false;
        lower += static_cast<char>(std::tolower(static_cast<int>(c)));
    }
    for (const char* w : kWords)
        if (lower == w) return true;
    return false;
}

// Whether the full stop at `dot` ends its sentence, given the first character after the blanks
// that follow it (`next`, 0 at the end of the text).
bool FullStopEnds(const std::u32string& text, size_t dot, char32_t next) {
    // "approx. three": a small letter reads on.
    if (next != 0 && std::iswlower(static_cast<wint_t>(next))) return false;
    size_t from = dot;
    while (from > 0 && !IsBlank(text[from - 1]) && text[from - 1] != U'(' &&
           text[from - 1] != U'"' && text[from - 1] != 0x201C)
        --from;
    const std::u32string word = text.substr(from, dot - from);
    if (word.empty()) return true;
    // "e.g.", "U.S.": a stop inside the word marks an abbreviation; one letter is an initial.
    if (word.find(U'.') != std::u32string::npos) return false;
    if (word.size() == 1 && IsLetter(word[0]) && std::iswupper(static_cast<wint_t>(word[0])))
        return false;
    return !IsAbbreviation(word);
}

// Line ends between each two stretches of text: 0 within a line.
template <typename Visit>
void EachTextStart(const std::u32string& text, Visit visit) {
    int lineEnds = -1;  // before the first text
    for (size_t i = 0; i < text.size(); ++i) {
        const char32_t c = text[i];
        if (IsLineEnd(c)) {
            if (c == U'\r' && i + 1 < text.size() && text[i + 1] == U'\n') ++i;
            if (lineEnds >= 0) ++lineEnds;
        } else if (!IsBlank(c)) {
            visit(i, lineEnds);
            lineEnds = 0;
        }
    }
}

std::vector<size_t> ParagraphStarts(const std::u32string& text) {
    bool emptyLines = false;
    EachTextStart(text, [&](size_t, int lineEnds) { emptyLines |= lineEnds >= 2; });
    const int apart = emptyLines ? 2 : 1;
    std::vector<size_t> starts;
    EachTextStart(text, [&](size_t i, int lineEnds) {
        if (lineEnds < 0 || lineEnds >= apart) starts.push_back(i);
    });
    return starts;
}

}  // namespace

std::vector<size_t> UnitStarts(const std::u32string& text, TextUnit unit) {
    std::vector<size_t> paragraphs = ParagraphStarts(text);
    if (unit == TextUnit::Paragraph) return paragraphs;
    std::vector<size_t> starts;
    size_t nextParagraph = 0;
    bool open = false;  // a sentence has started and not yet ended
    for (size_t i = 0; i < text.size();) {
        if (nextParagraph < paragraphs.size() && paragraphs[nextParagraph] <= i) {
            while (nextParagraph < paragraphs.size() && paragraphs[nextParagraph] <= i)
                ++nextParagraph;
            open = false;
        }
        if (IsBlank(text[i])) {
            ++i;
            continue;
        }
        if (!open) {
            starts.push_back(i);
            open = true;
        }
        const size_t tag = TagEnd(text, i);
        if (tag > i) {
            i = tag;
            continue;
        }
        if (!IsEndMark(text[i])) {
            ++i;
            continue;
        }
        const size_t mark = i;
        while (i < text.size() && IsEndMark(text[i])) ++i;
        const size_t lastMark = i - 1;
        while (i < text.size() && (IsCloser(text[i]) || TagEnd(text, i) > i))
            i = TagEnd(text, i) > i ? TagEnd(text, i) : i + 1;
        // "3.14", "end.Next": no blank, no end.
        if (i < text.size() && !IsBlank(text[i])) continue;
        size_t after = i;
        while (after < text.size() && IsBlank(text[after])) ++after;
        const char32_t next = after < text.size() ? text[after] : 0;
        // "Wait... what": a small letter reads on after any mark.
        const bool small = next != 0 && std::iswlower(static_cast<wint_t>(next));
        const bool ends =
            !small && (text[lastMark] != U'.' || lastMark > mark || FullStopEnds(text, mark, next));
        if (ends) open = false;
    }
    return starts;
}

size_t StepUnits(const std::vector<size_t>& starts, size_t place, int steps) {
    if (starts.empty()) return place;
    // The unit holding `place`: the last that starts at or before it (the first for blanks
    // before any).
    const auto after = std::upper_bound(starts.begin(), starts.end(), place);
    const long current =
        after == starts.begin() ? 0 : static_cast<long>(after - starts.begin()) - 1;
    const long target = std::clamp(current + steps, 0L, static_cast<long>(starts.size()) - 1);
    return starts[static_cast<size_t>(target)];
}

void UnitAround(const std::u32string& text, const std::vector<size_t>& starts, size_t place,
                size_t* from, size_t* to) {
    const auto after = std::upper_bound(starts.begin(), starts.end(), place);
    *from = after == starts.begin() ? 0 : *(after - 1);
    size_t end = after == starts.end() ? text.size() : *after;
    while (end > *from && IsBlank(text[end - 1])) --end;
    *to = end;
}
