#include "speech/word_tokens.h"

#include <algorithm>

namespace {

bool IsSpace(char32_t c) {
    return c == U' ' || (c >= U'\t' && c <= U'\r') || c == 0 || c == 0x85 || c == 0xa0 ||
           c == 0x1680 || (c >= 0x2000 && c <= 0x200b) || c == 0x2028 || c == 0x2029 ||
           c == 0x202f || c == 0x205f || c == 0x3000 || c == 0xfeff || c < 0x20;
}

bool IsLeadingMark(char32_t c) {
    return c == U'(' || c == U'[' || c == U'{' || c == U'"' || c == U'\'' || c == U'`' ||
           c == U'*' || c == U'_' || c == 0xab || c == 0xa1 || c == 0xbf || c == 0x2018 ||
           c == 0x201a || c == 0x201c || c == 0x201e || c == 0x2039;
}

bool IsTrailingMark(char32_t c) {
    return c == U'.' || c == U',' || c == U';' || c == U':' || c == U'!' || c == U'?' ||
           c == U')' || c == U']' || c == U'}' || c == U'"' || c == U'\'' || c == U'*' ||
           c == U'_' || c == 0xbb || c == 0x2019 || c == 0x201d || c == 0x203a || c == 0x2026 ||
           c == 0x3001 || c == 0x3002;
}

// The next word from `i` on; false at the end of the text.
bool NextWord(const std::u32string& text, size_t* i, WordSpan* word) {
    const size_t n = text.size();
    size_t k = *i;
    while (k < n && IsSpace(text[k])) ++k;
    size_t start = k;
    while (k < n && !IsSpace(text[k])) ++k;
    *i = k;
    if (start == k) return false;
    size_t s = start, e = k;
    while (s < e && IsLeadingMark(text[s])) ++s;
    while (e > s && IsTrailingMark(text[e - 1])) --e;
    // A run of punctuation alone stays a word: the engine may say it.
    if (s == e) s = start, e = k;
    *word = {static_cast<int>(s), static_cast<int>(e - s)};
    return true;
}

}  // namespace

std::vector<WordSpan> TokenizeWords(const std::u32string& text) {
    std::vector<WordSpan> words;
    size_t i = 0;
    WordSpan w;
    while (NextWord(text, &i, &w)) words.push_back(w);
    return words;
}

bool WordSnapper::WordAtOrAfter(int position, WordSpan* word) {
    WordSpan next;
    while ((words_.empty() || words_.back().start + words_.back().length <= position) &&
           NextWord(text_, &scanned_, &next))
        words_.push_back(next);
    auto it = std::upper_bound(words_.begin(), words_.end(), position,
                               [](int p, const WordSpan& w) { return p < w.start + w.length; });
    if (it == words_.end()) return false;
    *word = *it;
    return true;
}

bool WordSnapper::Snap(int position, int length, WordSpan* word) {
    if (length <= 0 || position < 0) return false;
    WordSpan found;
    if (!WordAtOrAfter(position, &found)) return false;
    if (found.start <= last_start_) return false;
    last_start_ = found.start;
    *word = found;
    return true;
}
