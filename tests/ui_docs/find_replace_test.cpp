/*
 * Checks the find and replace logic on plain strings, with no window involved. A search or single
 * replace takes a start offset and returns the next one, which the caller passes to the following
 * call; that offset is the only state between calls. ReplaceEvery instead handles the whole text
 * at once and reports how many replacements it made.
 */
#include <gtest/gtest.h>

#include "ui/logic/find_replace.h"

TEST(FindReplace, RepeatedFindWalksThroughTheTextThenStartsOver) {
    const wxString text = "one two one";
    long start = 0;
    struct Step {
        bool found;
        long from, to;
    } steps[] = {{true, 0, 3}, {true, 8, 11}, {false, 0, 0}, {true, 0, 3}};
    // Each step starts where the last one ended: 0 finds 0 to 3, 3 finds 8 to 11, and 11 finds
    // nothing and returns 0, so the fourth step finds the first word again. Starting over thus
    // takes one failed search in between.
    for (const auto& s : steps) {
        const FindOutcome r = FindFrom(text, start, "one");
        EXPECT_EQ(r.found, s.found) << "from " << start;
        if (s.found) {
            EXPECT_EQ(r.selectFrom, s.from);
            EXPECT_EQ(r.selectTo, s.to);
            EXPECT_EQ(r.nextStart, s.to);
        } else {
            EXPECT_EQ(r.nextStart, 0);
        }
        start = r.nextStart;
    }
}

TEST(FindReplace, FindCases) {
    struct Case {
        const char* text;
        long start;
        const char* what;
        bool found;
        long from, to, next;
    } cases[] = {
        {"one", 0, "One", false, 0, 0, 0},      // case matters
        {"a.b", 0, ".", true, 1, 2, 2},         // literal, no wildcards
        {"abc", 9, "a", false, 0, 0, 0},        // start beyond the end resets
        {"abc", 3, "c", false, 0, 0, 0},        // start at the end resets
        {"abc", 1, "", true, 1, 1, 1},          // empty text: empty selection, stays
        {"abc", 9, "", true, 9, 9, 9},          // ... even past the end
        {"x\xc3\xa9x", 0, "x", true, 0, 1, 1},  // offsets are characters
    };
    for (const auto& c : cases) {
        const FindOutcome r =
            FindFrom(wxString::FromUTF8(c.text), c.start, wxString::FromUTF8(c.what));
        EXPECT_EQ(r.found, c.found) << c.text << " / " << c.what;
        // The selection is compared only for a match, while nextStart is checked for every row.
        if (r.found) {
            EXPECT_EQ(r.selectFrom, c.from) << c.text << " / " << c.what;
            EXPECT_EQ(r.selectTo, c.to) << c.text << " / " << c.what;
        }
        EXPECT_EQ(r.nextStart, c.next) << c.text << " / " << c.what;
    }
    // The text is four characters in six bytes. From character 2 the next "x" is character 3;
    // counting in bytes would give 2 instead.
    const FindOutcome second = FindFrom(wxString::FromUTF8("\xc3\xa9x\xc3\xa9x"), 2, "x");
    EXPECT_EQ(second.selectFrom, 3);
}

TEST(FindReplace, ReplaceChangesTheFirstOccurrenceFromTheStart) {
    // The from and to offsets describe the replaced range in the old text, while nextStart lies
    // after the new text: 0 plus the five letters of "three".
    const ReplaceOutcome r = ReplaceFrom("one two one", 0, "one", "three");
    ASSERT_TRUE(r.replaced);
    EXPECT_EQ(r.from, 0);
    EXPECT_EQ(r.to, 3);
    EXPECT_EQ(r.nextStart, 5);

    // The replacement is shorter than the match here, so nextStart is 10 + 1 = 11, which lies
    // before the old end at 13.
    const ReplaceOutcome later = ReplaceFrom("three two one", 5, "one", "1");
    ASSERT_TRUE(later.replaced);
    EXPECT_EQ(later.from, 10);
    EXPECT_EQ(later.to, 13);
    EXPECT_EQ(later.nextStart, 11);
}

TEST(FindReplace, ReplaceThatFindsNothingKeepsTheStart) {
    struct Case {
        const char* text;
        long start;
        const char* what;
    } cases[] = {
        {"one two", 0, "three"},
        {"one two", 20, "one"},  // beyond the end: keeps failing until a Find resets
        {"one two", 0, ""},      // an empty search text changes nothing
        {"one", 0, "One"},
    };
    for (const auto& c : cases) {
        // Unlike a failed find, which returns 0, a failed replace hands back the start it was
        // given, so 20 stays 20.
        const ReplaceOutcome r = ReplaceFrom(c.text, c.start, c.what, "x");
        EXPECT_FALSE(r.replaced) << c.text << " / " << c.what;
        EXPECT_EQ(r.nextStart, c.start) << c.text << " / " << c.what;
    }
}

TEST(FindReplace, ReplaceEveryScansLeftToRightWithoutOverlap) {
    struct Case {
        const char* text;
        const char* what;
        const char* with;
        const char* expect;
        size_t count;
    } cases[] = {
        {"aaaa", "aa", "a", "aa", 2},
        {"aaa", "aa", "b", "ba", 1},
        {"one two one", "one", "three", "three two three", 2},
        {"abc", "b", "bb", "abbc", 1},  // inserted text is not rescanned
        {"abc", "", "x", "abc", 0},     // empty search text changes nothing
        {"abc", "B", "x", "abc", 0},
        {"abab", "ab", "", "", 2},
    };
    // In "aaaa" the pair matches at 0 and 2, giving "aa" and a count of 2. In "aaa" it matches at
    // 0 only, and the last letter is copied as it is, giving "ba".
    for (const auto& c : cases) {
        // Starts at a value no row expects, so the rows with a count of 0 prove that the function
        // writes it even when nothing matches.
        size_t count = 99;
        EXPECT_EQ(ReplaceEvery(c.text, c.what, c.with, &count), c.expect) << c.text;
        EXPECT_EQ(count, c.count) << c.text;
    }
}
