// Which words the editor draws on their own: those holding right-to-left letters.
#include <gtest/gtest.h>

#include <cstring>
#include <vector>

#include "ui/logic/rtl_words.h"

namespace {

// The expected runs are byte offsets into the UTF-8 text, the end being one past the last byte.
// Two Hebrew words of four two-byte letters give 0 to 8 and 9 to 17, with the blank at 8.
struct RunCase {
    const char* name;
    const char* text;  // UTF-8
    std::vector<ByteRun> expect;
};

TEST(RightToLeftWords, FindsTheWordsHoldingRightToLeftLetters) {
    const RunCase cases[] = {
        {"plain English", "the fifth flight", {}},
        {"Hebrew words",
         "\xD7\xA9\xD7\x9C\xD7\x95\xD7\x9D \xD7\xA2\xD7\x95\xD7\x9C\xD7\x9D",
         {{0, 8}, {9, 17}}},
        {"Arabic between English", "say \xD9\x85\xD8\xB1\xD8\xAD\xD8\xA8\xD8\xA7 now", {{4, 14}}},
        {"punctuation stays with its word", "(\xD7\x90\xD7\x91).", {{0, 7}}},
        {"tabs and line ends are blanks", "\t\xD7\x90\n\xD7\x91\r\n", {{1, 3}, {4, 6}}},
        {"presentation form", "\xEF\xAD\x8F x", {{0, 3}}},
        {"accented Latin, Greek, Cyrillic are not", "caf\xC3\xA9 \xCE\xB1 \xD0\xB4", {}},
        {"CJK and emoji are not", "\xE4\xB8\xAD\xE6\x96\x87 \xF0\x9F\x98\x80", {}},
        {"a cut-off sequence at the end", "a \xD7", {}},
        {"empty", "", {}},
    };
    for (const RunCase& c : cases) {
        // The length is passed separately and leaves out the closing zero, so in the cut-off row a
        // lone lead byte is the last byte given and must yield no run.
        EXPECT_EQ(RightToLeftWords(c.text, std::strlen(c.text)), c.expect) << c.name;
    }
}

}  // namespace
