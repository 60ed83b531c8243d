// The MiniBoard's text panel draws every word where it measures it, right-to-left words
// included: colouring the text read so far never moves a glyph, the word still to be read lies
// in the box the panel reports for its characters, and the word marker covers that box.
#include <gtest/gtest.h>

#include <algorithm>
#include <climits>
#include <cstring>
#include <functional>
#include <memory>
#include <string>

#include <wx/frame.h>

#include "tests/support/gui_test.h"
#include "tests/support/repaint_shots.h"
#include "ui/mini/mini_text_box.h"

namespace {

struct LineCase {
    const char* name;
    const char* text;  // UTF-8, one line
    const char* word;  // UTF-8, at its first occurrence
};

// clang-format off
const LineCase kCases[] = {
    {"Hebrew", "\xD7\xA9\xD7\x9C\xD7\x95\xD7\x9D \xD7\xA2\xD7\x95\xD7\x9C\xD7\x9D "
     "\xD7\x98\xD7\x95\xD7\x91 \xD7\x9E\xD7\x90\xD7\x95\xD7\x93", "\xD7\x98\xD7\x95\xD7\x91"},
    {"Arabic", "\xD9\x85\xD8\xB1\xD8\xAD\xD8\xA8\xD8\xA7 \xD8\xA8\xD8\xA7\xD9\x84\xD8\xB9\xD8\xA7"
     "\xD9\x84\xD9\x85 \xD8\xA7\xD9\x84\xD8\xAC\xD9\x85\xD9\x8A\xD9\x84 \xD8\xA7\xD9\x84\xD9\x8A"
     "\xD9\x88\xD9\x85", "\xD8\xA7\xD9\x84\xD8\xAC\xD9\x85\xD9\x8A\xD9\x84"},
    {"Hebrew between English", "hello \xD7\xA9\xD7\x9C\xD7\x95\xD7\x9D \xD7\xA2\xD7\x95\xD7\x9C"
     "\xD7\x9D world", "\xD7\xA2\xD7\x95\xD7\x9C\xD7\x9D"},
    {"English after Hebrew", "hello \xD7\xA9\xD7\x9C\xD7\x95\xD7\x9D \xD7\xA2\xD7\x95\xD7\x9C"
     "\xD7\x9D world", "world"},
    {"ligatures", "the fifth flight officer finds fifty fine files today", "files"},
};
// clang-format on

// Glyphs are white or cyan on dark blue: both are far greener than the background.
bool IsInk(const wxImage& image, int x, int y) {
    return image.GetGreen(x, y) > 110;
}
// Red values from 90 to 110 fall between this limit and the one in IsSpokenInk, so a blended edge
// pixel with red 100 is ink but belongs to neither colour.
bool IsWhiteInk(const wxImage& image, int x, int y) {
    return IsInk(image, x, y) && image.GetRed(x, y) > 110;
}
bool IsSpokenInk(const wxImage& image, int x, int y) {
    return IsInk(image, x, y) && image.GetRed(x, y) < 90;
}

class MiniTextPixels : public ::testing::Test {
  protected:
    void SetUp() override {
        m_frame = new wxFrame(nullptr, wxID_ANY, "mini pixels", wxPoint(20, 20), wxSize(900, 120));
        m_box = new MiniTextBox(m_frame, wxID_ANY, wxDefaultPosition, wxDefaultSize);
        // Attached before the frame is shown, so that the first paint falls within its watch.
        m_shots = std::make_unique<RepaintShots>(m_box);
        ShowLikeTheProgram(m_frame);
        ASSERT_TRUE(m_shots->WaitFirstPaint());
    }
    void TearDown() override { m_frame->Destroy(); }

    wxImage AfterChange(const std::function<void()>& change, const wxImage& before) {
        return m_shots->AfterChange(change, before);
    }

    wxFrame* m_frame = nullptr;
    MiniTextBox* m_box = nullptr;
    std::unique_ptr<RepaintShots> m_shots;
    wxImage m_last;  // the previous case's last shot
};

// Takes three shots of each line: all white, everything but the word spoken, and everything
// spoken. Ink must stay put across all three, and the pixels that turn from white to spoken
// between the last two are the word itself, whose extent is then held against the measured box.
TEST_F(MiniTextPixels, WordsStayWhereTheyAreMeasuredWhileTheTextIsRead) {
    for (const LineCase& c : kCases) {
        SCOPED_TRACE(c.name);
        const std::string text = c.text;
        const size_t byteFrom = text.find(c.word);
        ASSERT_NE(byteFrom, std::string::npos);
        const size_t byteTo = byteFrom + std::strlen(c.word);
        // The panel is measured by UTF-8 byte offsets but painted by character indexes, so both
        // are worked out. In the ASCII line they agree, with "files" at 42 to 47 of 53; a Hebrew
        // or Arabic letter takes two bytes, so there the byte offsets run ahead.
        const long from = static_cast<long>(wxString::FromUTF8(text.substr(0, byteFrom)).length());
        const long to = static_cast<long>(wxString::FromUTF8(text.substr(0, byteTo)).length());
        const long all = static_cast<long>(wxString::FromUTF8(text).length());

        m_box->ShowText(wxString::FromUTF8(text));
        const int x1 = m_box->PointFromPosition(static_cast<int>(byteFrom)).x;
        const int x2 = m_box->PointFromPosition(static_cast<int>(byteTo)).x;
        const int top = m_box->PointFromPosition(0).y;
        const int bottom = top + m_box->TextHeight(0);
        // Even a right-to-left word must start to the left of its end here, because the checks
        // below treat x1 as the left edge.
        ASSERT_LT(x1, x2);
        ASSERT_EQ(m_box->LineFromPosition(static_cast<int>(byteTo)), 0) << "one line";

        // The lambda is empty because ShowText has already made the change; in the first case
        // m_last is still an empty image.
        const wxImage plain = AfterChange([] {}, m_last);
        const wxImage readAround = AfterChange(
            [&] {
                m_box->PaintSpoken(0, from);
                // When the word ends the line, as "world" does, to equals all and this range is
                // empty.
                m_box->PaintSpoken(to, all);
            },
            plain);
        // IsInk accepts both colours, so a glyph that only turns from white to spoken does not
        // count as moved.
        EXPECT_EQ(MovedInk(plain, readAround, top, bottom, IsInk), 0) << "colour moved glyphs";
        EXPECT_EQ(MovedInk(readAround, plain, top, bottom, IsInk), 0) << "colour moved glyphs";
        EXPECT_TRUE(m_box->IsSpokenAt(0));
        EXPECT_FALSE(m_box->IsSpokenAt(from));

        // The word: still white among spoken neighbours, spoken once everything is.
        const wxImage allRead = AfterChange([&] { m_box->PaintSpoken(0, all); }, readAround);
        EXPECT_EQ(MovedInk(plain, allRead, top, bottom, IsInk), 0) << "colour moved glyphs";
        // These start values leave left greater than right when no pixel matches, which the
        // ASSERT_LE after the loop turns into a failure.
        int left = INT_MAX, right = INT_MIN, intruding = 0;
        for (int y = top; y < bottom; ++y)
            for (int x = 0; x < readAround.GetWidth(); ++x) {
                if (IsWhiteInk(readAround, x, y) && IsSpokenInk(allRead, x, y)) {
                    left = std::min(left, x);
                    right = std::max(right, x);
                }
                // The box's first and last columns are exempt: with x1 = 100 and x2 = 140, only
                // columns 101 to 138 count.
                if (IsSpokenInk(readAround, x, y) && x > x1 && x < x2 - 1) ++intruding;
            }
        ASSERT_LE(left, right) << "the word is drawn somewhere";
        // Glyphs need not fill their box exactly: with x1 = 100 and x2 = 140, the leftmost word
        // pixel may lie at 98 to 104 and the rightmost at 135 to 141.
        EXPECT_GE(left, x1 - 2) << "word drawn left of its box";
        EXPECT_LE(left, x1 + 4) << "word drawn right of its box's start";
        EXPECT_LE(right, x2 + 1) << "word spills past its box";
        EXPECT_GE(right, x2 - 5) << "word ends before its box does";
        EXPECT_EQ(intruding, 0) << "neighbouring glyphs inside the word's box";

        m_box->PaintAllWhite();
        EXPECT_FALSE(m_box->IsSpokenAt(0));
        m_last = allRead;
    }
}

}  // namespace
