/*
 * Checks the splitting of text into word spans and the matching of speech position reports to such
 * spans. The first test cuts each span out of its text and compares the words. The second feeds
 * one WordSnapper a series of reports whose answers depend on the words already given, so the
 * order of its calls matters.
 */
#include <gtest/gtest.h>

#include "speech/word_tokens.h"

namespace {

std::vector<std::u32string> Words(const std::u32string& text) {
    std::vector<std::u32string> out;
    // Spans count char32_t elements, so the emoji in the table is one element long and substr cuts
    // it out whole.
    for (const WordSpan& w : TokenizeWords(text)) out.push_back(text.substr(w.start, w.length));
    return out;
}

TEST(WordTokens, SplitsAtWhiteSpaceAndTrimsSurroundingPunctuation) {
    struct Case {
        std::u32string text;
        std::vector<std::u32string> words;
    };
    // A token made only of punctuation, such as the three dots, is kept whole rather than trimmed
    // to nothing.
    const Case cases[] = {
        {U"Hello café world, naïve test.", {U"Hello", U"café", U"world", U"naïve", U"test"}},
        {U"It costs $1,234.56 today.", {U"It", U"costs", U"$1,234.56", U"today"}},
        {U"a well-known fact, don't", {U"a", U"well-known", U"fact", U"don't"}},
        {U"(quoted) \"word\" «guillemets»", {U"quoted", U"word", U"guillemets"}},
        {U"line\nbreak\r\nand\ttab", {U"line", U"break", U"and", U"tab"}},
        {U"smile 😀 then 𝄞 clef", {U"smile", U"😀", U"then", U"𝄞", U"clef"}},
        {U"... !!! ?", {U"...", U"!!!", U"?"}},
        {U"", {}},
        {U"   \n ", {}},
    };
    for (const Case& c : cases) EXPECT_EQ(Words(c.text), c.words);
}

TEST(WordSnapper, SnapsReportsToWordsAndDropsEmptyRepeatedAndBackwardOnes) {
    // "End. then" : espeak reports "then" at the space before it with length 1.
    std::u32string text = U"End. then well-known $1,234.56 ok";
    // Words start at these offsets: End 0, then 5, well-known 10, $1,234.56 21, ok 31; the text is
    // 33 long.
    WordSnapper snapper(text);
    WordSpan w;
    ASSERT_TRUE(snapper.Snap(0, 3, &w));
    EXPECT_EQ(w.start, 0);
    EXPECT_EQ(w.length, 3);
    EXPECT_FALSE(snapper.Snap(1, 0, &w));  // empty
    ASSERT_TRUE(snapper.Snap(4, 1, &w));   // at the space before "then"
    EXPECT_EQ(text.substr(w.start, w.length), U"then");
    EXPECT_FALSE(snapper.Snap(0, 3, &w));  // backward
    ASSERT_TRUE(snapper.Snap(10, 4, &w));  // "well" of "well-known"
    EXPECT_EQ(text.substr(w.start, w.length), U"well-known");
    EXPECT_FALSE(snapper.Snap(15, 5, &w));  // "known": the same word again
    ASSERT_TRUE(snapper.Snap(21, 1, &w));
    EXPECT_EQ(text.substr(w.start, w.length), U"$1,234.56");
    EXPECT_FALSE(snapper.Snap(21, 1, &w));  // numbers give several reports at one place
    EXPECT_FALSE(snapper.Snap(23, 3, &w));
    ASSERT_TRUE(snapper.Snap(31, 2, &w));
    EXPECT_EQ(text.substr(w.start, w.length), U"ok");
    EXPECT_FALSE(snapper.Snap(40, 2, &w));  // past the end
    // The last word given was ok at 31, so a report at 21 would count as backward; restarting
    // there lets $1,234.56 be given again.
    snapper.RestartAt(21);
    ASSERT_TRUE(snapper.Snap(21, 1, &w));
    EXPECT_EQ(w.start, 21);
}

}  // namespace
