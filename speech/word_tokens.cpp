/*
 * Splits text into words and ties an engine's position reports to them. NextWord does the
 * splitting for all callers: TokenizeWords runs it to the end, NextWordFrom takes one word per
 * call, and WordSnapper calls it only when a report reaches beyond the words it already holds.
 * Snap remembers the last reported word and moves only forward, so RestartAt must come before
 * reports from an earlier place.
 */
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
    // For ("Hi!") the run is 0 to 7; trimming leaves start 2 and length 2, while the scan position
    // stays at 7, past the trimmed marks.
    size_t s = start, e = k;
    while (s < e && IsLeadingMark(text[s])) ++s;
    while (e > s && IsTrailingMark(text[e - 1])) --e;
    // A run of punctuation alone stays a word: the engine may say it.
    if (s == e) s = start, e = k;
    *word = {static_cast<int>(s), static_cast<int>(e - s)};
    return true;
}

}  // namespace

bool NextWordFrom(const std::u32string& text, size_t* at, WordSpan* word) {
    return NextWord(text, at, word);
}

std::vector<WordSpan> TokenizeWords(const std::u32string& text) {
    std::vector<WordSpan> words;
    size_t i = 0;
    WordSpan w;
    while (NextWord(text, &i, &w)) words.push_back(w);
    return words;
}

int WordSnapper::IndexAtOrAfter(int position) {
    WordSpan next;
    while ((words_.empty() || words_.back().start + words_.back().length <= position) &&
           NextWord(text_, &scanned_, &next))
        words_.push_back(next);
    // Searching by word ends gives a position inside a word that word, and a position at its end
    // the next one: in "one two", 3 finds "two".
    auto it = std::upper_bound(words_.begin(), words_.end(), position,
                               [](int p, const WordSpan& w) { return p < w.start + w.length; });
    return it == words_.end() ? -1 : static_cast<int>(it - words_.begin());
}

bool WordSnapper::Snap(int position, int length, WordSpan* word, std::vector<WordSpan>* passed) {
    if (passed) passed->clear();
    if (length <= 0 || position < 0) return false;
    int index = IndexAtOrAfter(position);
    // A dropped report leaves the state alone, so the words it skipped can still be passed on
    // later.
    if (index < 0 || words_[index].start <= last_start_) return false;
    if (passed)
        for (int i = last_index_ + 1; i < index; ++i)
            if (words_[i].start > last_start_) passed->push_back(words_[i]);
    last_start_ = words_[index].start;
    last_index_ = index;
    *word = words_[index];
    return true;
}

void WordSnapper::RestartAt(int position) {
    // One less lets a word starting exactly here count as new, while a word begun earlier that
    // reaches across the position is refused.
    last_start_ = position - 1;
    // Every word before the new start counts as reported.
    int index = IndexAtOrAfter(position);
    last_index_ = (index < 0 ? static_cast<int>(words_.size()) : index) - 1;
    while (last_index_ >= 0 && words_[last_index_].start >= position) --last_index_;
}
