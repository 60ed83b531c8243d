// Play and Save Audio take their text from the editor: the same choice as the plain rules over
// a copy of the whole text, cut at the limit on a character boundary.
#include <gtest/gtest.h>

#include <wx/frame.h>

#include "tests/support/gui_test.h"
#include "ui/main/editor_box.h"
#include "ui/main/editor_reading.h"
#include "ui/common/reading_text.h"

namespace {

class EditorReading : public ::testing::Test {
  protected:
    void SetUp() override {
        frame = new wxFrame(nullptr, wxID_ANY, "editor reading");
        editor = new EditorBox(frame, wxID_ANY);
        ShowLikeTheProgram(frame);
    }
    void TearDown() override { DestroyAndWait(frame); }
    wxFrame* frame = nullptr;
    EditorBox* editor = nullptr;
};

// `unit` repeated up to at least `chars` characters, then cut to exactly that many.
wxString Repeat(const wxString& unit, long chars) {
    wxString s;
    s.reserve(chars + unit.length());
    while (static_cast<long>(s.length()) < chars) s += unit;
    return s.Left(chars);
}

TEST_F(EditorReading, TakesWhatTheWholeTextRulesTakeCutOnCharacters) {
    const long limit = kReadingLimit;
    // Two, three and four bytes a character, so the limit falls inside a byte sequence when
    // counted in bytes.
    const wxString mixed =
        wxString::FromUTF8("d\xC3\xA9j\xC3\xA0 \xE2\x82\xAC vu \xF0\x9F\x98\x80. ");
    struct Case {
        const char* what;
        wxString text;
        long selFrom, selTo, caret;  // characters; selFrom == selTo: no selection
        bool cut;
    };
    const Case cases[] = {
        {"exactly the limit from the start", Repeat("word ", limit), 0, 0, 0, false},
        {"one over the limit", Repeat("word ", limit + 1), 0, 0, 0, true},
        {"multi-byte text from the caret", Repeat(mixed, limit + 50), 0, 0, 7, true},
        {"multi-byte text, the rest exactly the limit", Repeat(mixed, limit + 7), 0, 0, 7, false},
        {"caret at the end reads the whole text", Repeat(mixed, limit + 3), 0, 0, limit + 3, true},
        {"only blanks after the caret", Repeat(mixed, 30) + "   \n\n  ", 0, 0, 31, false},
        {"selection longer than the limit", Repeat(mixed, limit + 900), 5, limit + 800, 0, true},
        {"selection within the text", Repeat(mixed, 2000), 11, 1500, 0, false},
        {"blank selection reads the whole text", "Hello   world", 5, 8, 0, false},
        {"empty editor", "", 0, 0, 0, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        editor->ProgramSetText(c.text, true);
        if (c.selFrom < c.selTo)
            editor->SelectChars(c.selFrom, c.selTo);
        else
            editor->SetCharInsertionPoint(c.caret);
        // The rules over a copy of the whole text, as Play used to take it.
        ReadingChoice expected = ChooseReadingText(editor->GetText(), c.selFrom, c.selTo, c.caret);
        const bool expectedCut = LimitReadingText(expected.text);

        bool cut = !c.cut;
        const ReadingChoice got = ChooseFromEditor(editor, &cut);
        EXPECT_EQ(cut, c.cut);
        EXPECT_EQ(expectedCut, c.cut);
        EXPECT_EQ(got.base, expected.base);
        EXPECT_EQ(got.text.length(), expected.text.length());
        EXPECT_TRUE(got.text == expected.text);
        EXPECT_LE(static_cast<long>(got.text.length()), limit);
    }
}

TEST_F(EditorReading, CutTextEndsOnTheLastWholeCharacterBeforeTheLimit) {
    // Four-byte characters only: a cut counted in bytes would split one.
    const wxString smile = wxString::FromUTF8("\xF0\x9F\x98\x80");
    editor->ProgramSetText(Repeat(smile, kReadingLimit + 2), true);
    editor->SetCharInsertionPoint(1);
    bool cut = false;
    const ReadingChoice got = ChooseFromEditor(editor, &cut);
    EXPECT_TRUE(cut);
    EXPECT_EQ(got.base, 1);
    ASSERT_EQ(static_cast<long>(got.text.length()), kReadingLimit);
    EXPECT_EQ(got.text.Last(), smile[0]);
    EXPECT_EQ(got.text.utf8_string().size(), static_cast<size_t>(4 * kReadingLimit));
}

}  // namespace
