#include <gtest/gtest.h>

#include "speech/text_units.h"

namespace {

// Each unit as its text from its start to the next one's, blanks at its end left off: easier to
// read in a table than offsets.
std::vector<std::u32string> Units(const std::u32string& text, TextUnit unit) {
    const std::vector<size_t> starts = UnitStarts(text, unit);
    std::vector<std::u32string> out;
    for (size_t start : starts) {
        size_t from = 0, to = 0;
        UnitAround(text, starts, start, &from, &to);
        EXPECT_EQ(from, start);
        out.push_back(text.substr(from, to - from));
    }
    return out;
}

struct Case {
    std::u32string text;
    std::vector<std::u32string> units;
};

TEST(TextUnits, SentencesEndWhereAReaderWouldStop) {
    const Case cases[] = {
        {U"One. Two! Three? Four", {U"One.", U"Two!", U"Three?", U"Four"}},
        // Titles, abbreviations and initials read on.
        {U"Mr. Smith met Dr. Who. They left.", {U"Mr. Smith met Dr. Who.", U"They left."}},
        {U"See e.g. Paris. Or the U.S. Army.", {U"See e.g. Paris.", U"Or the U.S. Army."}},
        {U"J. R. R. Tolkien wrote. Yes.", {U"J. R. R. Tolkien wrote.", U"Yes."}},
        {U"It costs approx. three pounds. Fine.", {U"It costs approx. three pounds.", U"Fine."}},
        // A decimal or a stop without a blank after it is no end.
        {U"Pi is 3.14 today. The file.txt is here.",
         {U"Pi is 3.14 today.", U"The file.txt is here."}},
        // Closing quotes and brackets stay with their sentence.
        {U"He said \u201cGo.\u201d Then (he went.) \"Why?\" Done",
         {U"He said \u201cGo.\u201d", U"Then (he went.)", U"\"Why?\"", U"Done"}},
        {U"Wait... what? Yes\u2026 No", {U"Wait... what?", U"Yes\u2026", U"No"}},
        // A tag is never cut and opens the sentence it stands before.
        {U"Hello.\\Pau=500\\ Next one. \\Vce=Speaker=English (America)\\Speak. \\RSpd=1.5\\Go.",
         {U"Hello.\\Pau=500\\", U"Next one.", U"\\Vce=Speaker=English (America)\\Speak.",
          U"\\RSpd=1.5\\Go."}},
        // A paragraph's end ends its sentence, with or without a mark.
        {U"Chapter 1\n\nIt was dark.\nStill dark\n\n\nThe end",
         {U"Chapter 1", U"It was dark.", U"Still dark", U"The end"}},
        {U"  \n\n  Leading blanks.  ", {U"Leading blanks."}},
        {U"", {}},
        {U" \n\t ", {}},
    };
    for (const Case& c : cases) EXPECT_EQ(Units(c.text, TextUnit::Sentence), c.units);
}

TEST(TextUnits, ParagraphsAreKeptApartByEmptyLinesOrElseByLines) {
    const Case cases[] = {
        {U"First line\nwraps on.\n\nSecond.\n \t\nThird\r\n\r\nFourth",
         {U"First line\nwraps on.", U"Second.", U"Third", U"Fourth"}},
        // Without any empty line each line is a paragraph.
        {U"One\nTwo. Still two\r\nThree", {U"One", U"Two. Still two", U"Three"}},
        {U"\n\nOnly one. Two sentences.\n\n", {U"Only one. Two sentences."}},
        {U"", {}},
    };
    for (const Case& c : cases) EXPECT_EQ(Units(c.text, TextUnit::Paragraph), c.units);
}

TEST(TextUnits, StepsCountFromTheUnitHoldingThePlaceAndStopAtTheEnds) {
    // Sentences start at 0, 5, 10, 17.
    const std::u32string text = U"One. Two! Three? Four";
    const std::vector<size_t> starts = UnitStarts(text, TextUnit::Sentence);
    ASSERT_EQ(starts, (std::vector<size_t>{0, 5, 10, 17}));
    struct Step {
        size_t place;
        int steps;
        size_t target;
    };
    const Step steps[] = {
        {12, -1, 5}, {12, -2, 0}, {12, -3, 0}, {10, -1, 5}, {12, 1, 17}, {12, 5, 17},
        {5, 0, 5},   {7, 0, 5},   {20, 1, 17}, {0, -1, 0},  {4, 1, 5},   {12, -10, 0},
    };
    for (const Step& s : steps)
        EXPECT_EQ(StepUnits(starts, s.place, s.steps), s.target) << s.place << " " << s.steps;
    EXPECT_EQ(StepUnits({}, 7, -1), 7u);
}

TEST(TextUnits, UnitAroundAPlaceLeavesOutTheBlanksAfterIt) {
    const std::u32string text = U"One. Two!   Three?";
    const std::vector<size_t> starts = UnitStarts(text, TextUnit::Sentence);
    size_t from = 0, to = 0;
    UnitAround(text, starts, 6, &from, &to);
    EXPECT_EQ(from, 5u);
    EXPECT_EQ(to, 9u);
    UnitAround(text, starts, 10, &from, &to);  // a blank between two sentences
    EXPECT_EQ(from, 5u);
    EXPECT_EQ(to, 9u);
    UnitAround(text, starts, 17, &from, &to);
    EXPECT_EQ(from, 12u);
    EXPECT_EQ(to, 18u);
}

}  // namespace
