// The marked word sits on its own characters, in every script. For each line of a table the
// test draws the line plain, then coloured up to the word (as reading does), then with the word
// marked, reads the pixels back from the X server and checks: colouring never moves a glyph,
// the word's own pixels lie in the box the editor reports for its characters, no neighbour
// reaches into that box, nothing opens a gap before it, and the marker covers exactly that box.
#include <gtest/gtest.h>

#include <algorithm>
#include <climits>
#include <cstring>
#include <functional>
#include <memory>
#include <string>

#include <wx/frame.h>
#include <wx/settings.h>

#include "platform/text_extents.h"
#include "tests/support/gui_test.h"
#include "tests/support/repaint_shots.h"
#include "ui/main/editor_box.h"

namespace {

enum class Ink { Letters, Emoji };

struct ScriptCase {
    const char* name;
    const char* text;  // UTF-8, one line
    const char* word;  // UTF-8, marked at its first occurrence
    Ink ink;
};

// clang-format off
const ScriptCase kCases[] = {
    {"word after ligatures", "the fifth flight officer finds fifty fine files today", "files",
     Ink::Letters},
    {"word made of ligatures", "the fifth flight officer finds fifty fine files today",
     "officer", Ink::Letters},
    {"welcome text", "Parlance is a professional text to speech program that converts any "
     "written text", "written", Ink::Letters},
    {"after combining marks", "cafe\xCC\x81 cre\xCC\x80me bru\xCC\x82le\xCC\x81" "e and more",
     "more", Ink::Letters},
    {"word with combining marks", "cafe\xCC\x81 cre\xCC\x80me bru\xCC\x82le\xCC\x81" "e and more",
     "bru\xCC\x82le\xCC\x81" "e", Ink::Letters},
    {"after a ZWJ family and a skin tone",
     "family \xF0\x9F\x91\xA8\xE2\x80\x8D\xF0\x9F\x91\xA9\xE2\x80\x8D\xF0\x9F\x91\xA7 waves "
     "\xF0\x9F\x91\x8B\xF0\x9F\x8F\xBD hello there", "hello", Ink::Letters},
    {"a ZWJ family", "our \xF0\x9F\x91\xA8\xE2\x80\x8D\xF0\x9F\x91\xA9\xE2\x80\x8D\xF0\x9F\x91"
     "\xA7 family", "\xF0\x9F\x91\xA8\xE2\x80\x8D\xF0\x9F\x91\xA9\xE2\x80\x8D\xF0\x9F\x91\xA7",
     Ink::Emoji},
    {"after flags", "flags \xF0\x9F\x87\xAB\xF0\x9F\x87\xB7 \xF0\x9F\x87\xA9\xF0\x9F\x87\xAA "
     "and words here", "words", Ink::Letters},
    {"a flag", "the flag \xF0\x9F\x87\xAF\xF0\x9F\x87\xB5 of Japan",
     "\xF0\x9F\x87\xAF\xF0\x9F\x87\xB5", Ink::Emoji},
    {"CJK without blanks", "\xE6\x88\x91\xE4\xBB\xAC\xE7\x9A\x84\xE4\xB8\xAD\xE6\x96\x87"
     "\xE6\xB5\x8B\xE8\xAF\x95\xE5\xAE\x8C\xE6\x88\x90", "\xE6\xB5\x8B\xE8\xAF\x95", Ink::Letters},
    {"Hebrew", "\xD7\xA9\xD7\x9C\xD7\x95\xD7\x9D \xD7\xA2\xD7\x95\xD7\x9C\xD7\x9D "
     "\xD7\x98\xD7\x95\xD7\x91 \xD7\x9E\xD7\x90\xD7\x95\xD7\x93", "\xD7\x98\xD7\x95\xD7\x91",
     Ink::Letters},
    {"Arabic", "\xD9\x85\xD8\xB1\xD8\xAD\xD8\xA8\xD8\xA7 \xD8\xA8\xD8\xA7\xD9\x84\xD8\xB9\xD8\xA7"
     "\xD9\x84\xD9\x85 \xD8\xA7\xD9\x84\xD8\xAC\xD9\x85\xD9\x8A\xD9\x84 \xD8\xA7\xD9\x84\xD9\x8A"
     "\xD9\x88\xD9\x85", "\xD8\xA7\xD9\x84\xD8\xAC\xD9\x85\xD9\x8A\xD9\x84", Ink::Letters},
    {"English after Hebrew", "hello \xD7\xA9\xD7\x9C\xD7\x95\xD7\x9D \xD7\xA2\xD7\x95\xD7\x9C"
     "\xD7\x9D world", "world", Ink::Letters},
    {"Hebrew between English", "hello \xD7\xA9\xD7\x9C\xD7\x95\xD7\x9D \xD7\xA2\xD7\x95\xD7\x9C"
     "\xD7\x9D world", "\xD7\xA2\xD7\x95\xD7\x9C\xD7\x9D", Ink::Letters},
};
// clang-format on

const wxColour kRead(0, 0, 255);

// Drawn ink, the same for a glyph in black or in the read blue: red and green fall with the
// glyph's coverage in both colours.
bool IsInk(const wxImage& image, int x, int y) {
    return std::min(image.GetRed(x, y), image.GetGreen(x, y)) < 200;
}
bool IsBlueInk(const wxImage& image, int x, int y) {
    const int r = image.GetRed(x, y), g = image.GetGreen(x, y), b = image.GetBlue(x, y);
    return b - std::max(r, g) > 60;
}
// Anything drawn at all: text in any colour, emoji.
bool IsDrawn(const wxImage& image, int x, int y) {
    return std::min({image.GetRed(x, y), image.GetGreen(x, y), image.GetBlue(x, y)}) < 235;
}
bool SamePixel(const wxImage& a, const wxImage& b, int x, int y) {
    return std::abs(a.GetRed(x, y) - b.GetRed(x, y)) <= 8 &&
           std::abs(a.GetGreen(x, y) - b.GetGreen(x, y)) <= 8 &&
           std::abs(a.GetBlue(x, y) - b.GetBlue(x, y)) <= 8;
}

struct Columns {
    int left = INT_MAX;
    int right = INT_MIN;  // inclusive
    bool Empty() const { return right < left; }
    void Add(int x) {
        left = std::min(left, x);
        right = std::max(right, x);
    }
};

class HighlightPixels : public ::testing::Test {
  protected:
    void SetUp() override {
        m_frame = new wxFrame(nullptr, wxID_ANY, "pixels", wxPoint(20, 20), wxSize(1000, 160));
        m_editor = new EditorBox(m_frame, wxID_ANY);
        m_editor->ApplyEditorFont(wxFont(wxFontInfo(16).FaceName("DejaVu Sans")));
        // A window manager gives the new window the focus: the editor's blinking caret would
        // come and go between two shots of the same text.
        m_editor->SetCaretStyle(wxSTC_CARETSTYLE_INVISIBLE);
        m_shots = std::make_unique<RepaintShots>(m_editor);
        ShowLikeTheProgram(m_frame);
        ASSERT_TRUE(m_shots->WaitFirstPaint());
    }
    void TearDown() override { m_frame->Destroy(); }

    wxImage AfterChange(const std::function<void()>& change, const wxImage& before) {
        return m_shots->AfterChange(change, before);
    }

    wxFrame* m_frame = nullptr;
    EditorBox* m_editor = nullptr;
    std::unique_ptr<RepaintShots> m_shots;
    wxImage m_last;  // the previous case's last shot
};

TEST_F(HighlightPixels, MarkedWordSitsOnItsCharactersInEveryScript) {
    ASSERT_TRUE(TextExtentsPerCharacter());
    // The theme's selection colour, adjusted by the editor to stay legible.
    const wxColour markerColour = m_editor->Colours().markBack;
    for (const ScriptCase& c : kCases) {
        SCOPED_TRACE(c.name);
        const std::string text = c.text;
        const size_t byteFrom = text.find(c.word);
        ASSERT_NE(byteFrom, std::string::npos);
        const size_t byteTo = byteFrom + std::strlen(c.word);
        const long from = static_cast<long>(wxString::FromUTF8(text.substr(0, byteFrom)).length());
        const long to = static_cast<long>(wxString::FromUTF8(text.substr(0, byteTo)).length());
        const long all = static_cast<long>(wxString::FromUTF8(text).length());

        // The box the editor reports for the word's characters.
        m_editor->ProgramSetText(wxString::FromUTF8(text), true);
        const int x1 = m_editor->PointFromPosition(static_cast<int>(byteFrom)).x;
        const int x2 = m_editor->PointFromPosition(static_cast<int>(byteTo)).x;
        const int top = m_editor->PointFromPosition(0).y;
        const int bottom = top + m_editor->TextHeight(0);
        ASSERT_LT(x1, x2);
        ASSERT_EQ(m_editor->LineFromPosition(static_cast<int>(byteTo)), 0) << "one line";

        const wxImage plain = AfterChange([] {}, m_last);
        const wxImage readUpTo = AfterChange(
            [&] {
                m_editor->ColourChars(0, from, kRead);
                m_editor->ColourChars(to, all, kRead);
            },
            plain);
        EXPECT_EQ(MovedInk(plain, readUpTo, top, bottom, IsInk), 0) << "colour moved glyphs";
        EXPECT_EQ(MovedInk(readUpTo, plain, top, bottom, IsInk), 0) << "colour moved glyphs";

        // The word's own pixels: black among blue neighbours (letters), or the emoji's colours.
        Columns word;
        if (c.ink == Ink::Letters) {
            const wxImage allRead =
                AfterChange([&] { m_editor->ColourChars(0, all, kRead); }, readUpTo);
            EXPECT_EQ(MovedInk(plain, allRead, top, bottom, IsInk), 0) << "colour moved glyphs";
            for (int y = top; y < bottom; ++y)
                for (int x = 0; x < readUpTo.GetWidth(); ++x)
                    if (IsInk(readUpTo, x, y) && !IsBlueInk(readUpTo, x, y) &&
                        IsBlueInk(allRead, x, y))
                        word.Add(x);
        } else {
            // Colour emoji keep their colours: what colouring the text around left unchanged.
            for (int y = top; y < bottom; ++y)
                for (int x = 0; x < readUpTo.GetWidth(); ++x)
                    if (IsDrawn(readUpTo, x, y) && SamePixel(readUpTo, plain, x, y)) word.Add(x);
        }
        ASSERT_FALSE(word.Empty()) << "the word is drawn somewhere";
        EXPECT_GE(word.left, x1 - 2) << "word drawn left of its box";
        EXPECT_LE(word.left, x1 + 4) << "word drawn right of its box's start";
        EXPECT_LE(word.right, x2 + 1) << "word spills past its box";
        EXPECT_GE(word.right, x2 - 5) << "word ends before its box does";

        // No neighbour inside the box; the previous text ends where the word's box begins.
        Columns before;
        int intruding = 0;
        for (int y = top; y < bottom; ++y)
            for (int x = 0; x < readUpTo.GetWidth(); ++x) {
                if (x < x1 && IsDrawn(readUpTo, x, y)) before.Add(x);
                if (IsBlueInk(readUpTo, x, y) && x > x1 && x < x2 - 1) ++intruding;
            }
        EXPECT_EQ(intruding, 0) << "neighbouring glyphs inside the word's box";
        if (from > 0) {
            const int xBefore =
                m_editor->PointFromPosition(m_editor->PositionBefore(static_cast<int>(byteFrom))).x;
            const bool blank = text[byteFrom - 1] == ' ';
            ASSERT_FALSE(before.Empty());
            EXPECT_LE(x1 - before.right, (blank ? x1 - xBefore : 0) + 4) << "gap before the word";
        }

        // The marker covers exactly the reported box.
        const wxImage marked = AfterChange([&] { m_editor->MarkWordChars(from, to); }, readUpTo);
        Columns marker;
        for (int y = top; y < bottom; ++y)
            for (int x = 0; x < marked.GetWidth(); ++x)
                if (std::abs(marked.GetRed(x, y) - markerColour.Red()) <= 6 &&
                    std::abs(marked.GetGreen(x, y) - markerColour.Green()) <= 6 &&
                    std::abs(marked.GetBlue(x, y) - markerColour.Blue()) <= 6)
                    marker.Add(x);
        ASSERT_FALSE(marker.Empty()) << "marker drawn";
        EXPECT_NEAR(marker.left, x1, 1);
        EXPECT_NEAR(marker.right + 1, x2, 1);
        m_editor->ClearWordMark();
        m_editor->ResetColour();
        m_last = marked;
    }
}

}  // namespace
