/*
 * Checks two integer parsers on tables of sample texts: one takes the number at the front of a
 * text and falls back to 0, the other accepts a text only when the whole of it is a number in
 * range.
 */
#include <gtest/gtest.h>

#include "settings/number_text.h"

TEST(NumberText, LeadingIntegerAsStartUpReadsIt) {
    struct Case {
        const char* text;
        int expected;
    } cases[] = {
        {"7", 7},
        {"-3", -3},
        {"12abc", 12},
        {"abc", 0},
        {"", 0},
        {"  5", 5},
        {"\t-10", -10},
        {"+4", 4},
        {"- 4", 0},
        {"3.9", 3},
        {"99999999999999999999", 2147483647},
        {"-99999999999999999999", -2147483647 - 1},
    };
    for (const auto& c : cases) EXPECT_EQ(ParseLeadingInt(c.text), c.expected) << c.text;
}

TEST(NumberText, WholeIntegerRejectsAnythingExtra) {
    struct Case {
        const char* text;
        bool ok;
        long value;
    } cases[] = {
        {"2", true, 2},
        {"99999", true, 99999},
        {"-1", true, -1},
        {"0", true, 0},
        {"1.5", false, 0},
        {"", false, 0},
        {"abc", false, 0},
        {"12 ", false, 0},
        {" 12", false, 0},
        {"-", false, 0},
        {"99999999999999999999", false, 0},
    };
    for (const auto& c : cases) {
        // The result starts at a value no row expects, so a call that returns true without storing
        // a number fails the comparison below.
        long v = -12345;
        EXPECT_EQ(ParseWholeInt(c.text, v), c.ok) << c.text;
        if (c.ok) {
            EXPECT_EQ(v, c.value) << c.text;
        }
    }
}
