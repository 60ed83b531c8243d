/*
 * Checks the words shown for a place in a text: the nearest heading, the notice on continuing
 * there, and a bookmark's name. Each test runs a table of cases through one function and compares
 * the result. Positions are character offsets into a wxString, not UTF-8 bytes.
 */
#include <gtest/gtest.h>

#include "ui/main/place_words.h"

namespace {
wxString U(const char* utf8) {
    return wxString::FromUTF8(utf8);
}
}  // namespace

TEST(PlaceWords, NearestHeadingIsTheLastChapterLikeLineBeforeThePlace) {
    const wxString book =
        U("My Book\n\nCHAPTER I.\n\nIt was a dark night.\n\nChapter 2: The Storm\n\n"
          "Rain fell. Partly cloudy later.\n\nPart of it was true.\n\nEpilogue\n\nThe end.\n");
    // A heading counts from its own first character, so a place at or inside "Chapter 2: The
    // Storm" already gives that line, while "My Book" has no heading yet.
    struct Case {
        const char* before;  // the place is at the start of this text
        const char* heading;
    };
    const Case cases[] = {
        {"My Book", ""},
        {"CHAPTER I.", "CHAPTER I."},
        {"dark night", "CHAPTER I."},
        {"Chapter 2", "Chapter 2: The Storm"},
        {"The Storm", "Chapter 2: The Storm"},
        // Neither "Partly" nor a line "Part of it was true." names a part.
        {"Partly", "Chapter 2: The Storm"},
        {"Epilogue", "Epilogue"},
        {"The end.", "Epilogue"},
        {"Part of it", "Chapter 2: The Storm"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.before);
        // The first match is used, so each `before` must first occur at the place meant.
        const long pos = static_cast<long>(book.find(U(c.before)));
        ASSERT_NE(pos, static_cast<long>(wxString::npos));
        EXPECT_EQ(NearestHeading(book, pos).utf8_string(), c.heading);
    }
    // A place beyond the end counts as the end, which gives the last heading.
    EXPECT_EQ(NearestHeading(book, 100000), U("Epilogue"));
    EXPECT_EQ(NearestHeading(wxString(), 0), wxString());
}

// "Chapterhouse" and "Books" merely begin with a heading word; the "Chapter one" line is too long
// to be a heading.
TEST(PlaceWords, LongLinesAndWordsThatOnlyStartLikeHeadingsAreNoHeadings) {
    const wxString text =
        U("Chapterhouse meetings.\n\n"
          "Chapter one of the committee's report was read aloud to the members at length today.\n\n"
          "Books are heavy.\n\nHere.");
    EXPECT_EQ(NearestHeading(text, static_cast<long>(text.length())), wxString());
}

TEST(PlaceWords, ContinuingNoticeNamesTheHeadingElseHowFarIn) {
    struct Case {
        const char* heading;
        long pos, length;
        const char* notice;
    };
    // A heading wins over the percentage, loses its title after a colon or dash, and is otherwise
    // cut at a whole word when long. Percentages round down, 9999 of 10000 giving 99, and a length
    // of 0 gives 0 %.
    const Case cases[] = {
        {"Chapter 12: Onwards to the Sea", 1, 2, "Continuing at Chapter 12 \u2014 Play reads on"},
        {"Chapter 4", 5000, 10000, "Continuing at Chapter 4 \u2014 Play reads on"},
        {"", 3700, 10000, "Continuing at 37 % \u2014 Play reads on"},
        {"", 9999, 10000, "Continuing at 99 % \u2014 Play reads on"},
        {"", 5, 0, "Continuing at 0 % \u2014 Play reads on"},
        {"Chapter 12: In Which Our Heroes Finally Reach the Sea", 1, 2,
         "Continuing at Chapter 12 \u2014 Play reads on"},
        {"Chapter 12 \u2014 In Which Our Heroes Sail", 1, 2,
         "Continuing at Chapter 12 \u2014 Play reads on"},
        {"CHAPTER XII. THE SEA", 1, 2, "Continuing at CHAPTER XII. THE SEA \u2014 Play reads on"},
        {"Chapter Twelve In Which Our Heroes Sail", 1, 2,
         "Continuing at Chapter Twelve In\u2026 \u2014 Play reads on"},
    };
    for (const Case& c : cases)
        EXPECT_EQ(ContinuingNotice(U(c.heading), c.pos, c.length).utf8_string(), c.notice);
}

TEST(PlaceWords, BookmarkNameIsTheFirstWordsOfTheSentenceAtThePlace) {
    const wxString text =
        U("First sentence here. The second one goes on for quite a while, longer than a name "
          "should be!\n\nA new paragraph\nwrapped here.   \n\n   ");
    struct Case {
        long pos;
        const char* name;
    };
    // Position 3 goes back to its sentence's start. A line break within a paragraph becomes a
    // space, and a place with only blanks left falls back to "Bookmark".
    const Case cases[] = {
        {0, "First sentence here."},
        {3, "First sentence here."},
        {static_cast<long>(text.find("second")), "The second one goes on for quite a\u2026"},
        {static_cast<long>(text.find("wrapped")), "A new paragraph wrapped here."},
        {static_cast<long>(text.length()), "Bookmark"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.pos);
        EXPECT_EQ(BookmarkNameAt(text, c.pos).utf8_string(), c.name);
    }
}
