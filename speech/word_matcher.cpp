/*
 * Finds listed words in a text by comparing case-folded code points, accepting a match only where
 * a word boundary lies at both its ends. The constructor folds the rules and indexes them by first
 * code point. FindAll then folds the text the same way, takes the boundaries from ICU and walks
 * the text once from left to right.
 */
#include "speech/word_matcher.h"

#include <unicode/ubrk.h>
#include <unicode/uchar.h>
#include <unicode/utf16.h>

#include <memory>

namespace {

bool IsCodePoint(char32_t c) {
    // The surrogate range is excluded because those values stand for halves of a UTF-16 pair, not
    // for characters.
    return c <= 0x10ffff && !(c >= 0xd800 && c <= 0xdfff);
}

}  // namespace

std::u32string FoldCase(const std::u32string& text) {
    std::u32string out(text);
    for (char32_t& c : out)
        if (IsCodePoint(c)) c = static_cast<char32_t>(u_foldCase(static_cast<UChar32>(c), 0));
    return out;
}

std::vector<bool> WordBoundaries(const std::u32string& text) {
    const size_t n = text.size();
    std::vector<bool> boundary(n + 1, false);
    boundary[0] = boundary[n] = true;
    if (n == 0) return boundary;
    // ICU walks UTF-16; remember which code point each unit belongs to.
    std::u16string units;
    // Translates ICU's unit offsets back to code points. For an "a", an emoji and a "b" it holds
    // 0, 1, 1, 2, 3, so a boundary at unit 3 is recorded at code point 2.
    std::vector<int> point_of_unit;
    units.reserve(n + n / 8);
    point_of_unit.reserve(n + n / 8 + 1);
    for (size_t i = 0; i < n; ++i) {
        // An invalid value becomes one replacement character, so it still takes up exactly one
        // place.
        const char32_t c = IsCodePoint(text[i]) ? text[i] : 0xfffd;
        if (c >= 0x10000) {
            units += static_cast<char16_t>(U16_LEAD(c));
            units += static_cast<char16_t>(U16_TRAIL(c));
            point_of_unit.push_back(static_cast<int>(i));
            point_of_unit.push_back(static_cast<int>(i));
        } else {
            units += static_cast<char16_t>(c);
            point_of_unit.push_back(static_cast<int>(i));
        }
    }
    // ICU also reports the end of the text as a boundary; this extra entry maps that offset to n.
    point_of_unit.push_back(static_cast<int>(n));
    UErrorCode status = U_ZERO_ERROR;
    std::unique_ptr<UBreakIterator, void (*)(UBreakIterator*)> words(
        ubrk_open(UBRK_WORD, "", units.data(), static_cast<int32_t>(units.size()), &status),
        ubrk_close);
    if (U_FAILURE(status) || !words) {
        // Without ICU's rules, any change between letters or digits and the rest is a boundary.
        for (size_t i = 1; i < n; ++i)
            boundary[i] = u_isalnum(static_cast<UChar32>(text[i - 1])) !=
                          u_isalnum(static_cast<UChar32>(text[i]));
        return boundary;
    }
    for (int32_t at = ubrk_first(words.get()); at != UBRK_DONE; at = ubrk_next(words.get()))
        boundary[point_of_unit[static_cast<size_t>(at)]] = true;
    return boundary;
}

WordMatcher::WordMatcher(const std::vector<PronunciationRule>& rules) {
    for (size_t i = 0; i < rules.size(); ++i) {
        // Skipping empty words also keeps folded[0] below valid. The stored rule number remains
        // the index in the full list, skipped rules included.
        if (rules[i].find.empty()) continue;
        words_.push_back({FoldCase(rules[i].find), static_cast<int>(i)});
        by_first_[words_.back().folded[0]].push_back(words_.size() - 1);
    }
}

std::vector<WordMatcher::Match> WordMatcher::FindAll(const std::u32string& text) const {
    std::vector<Match> found;
    if (words_.empty() || text.empty()) return found;
    // Folding is one to one, so offsets in the folded text also fit the boundaries taken from the
    // original.
    const std::u32string folded = FoldCase(text);
    const std::vector<bool> boundary = WordBoundaries(text);
    const size_t n = text.size();
    for (size_t i = 0; i < n;) {
        bool matched = false;
        auto candidates = boundary[i] ? by_first_.find(folded[i]) : by_first_.end();
        if (candidates != by_first_.end()) {
            for (size_t index : candidates->second) {
                const Word& w = words_[index];
                const size_t length = w.folded.size();
                // The length test comes first because boundary has only n + 1 entries.
                if (i + length > n || !boundary[i + length]) continue;
                if (folded.compare(i, length, w.folded) != 0) continue;
                found.push_back({static_cast<int>(i), static_cast<int>(length), w.rule});
                // Going on behind the match prevents overlaps. With "New" listed before "New
                // York", the text "New York" yields "New" alone, and the search resumes at the
                // space.
                i += length;
                matched = true;
                break;
            }
        }
        if (!matched) ++i;
    }
    return found;
}
