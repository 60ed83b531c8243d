/*
 * Checks the speaker box at three levels: the text rule for the closed box, its drawing on
 * bitmaps, and its behaviour in a shown window. The fixture builds a frame with three voices, the
 * first one selected, and collects the choice events that reach the parent panel. Drawing tests
 * call the box's draw method directly and compare or scan the pixels, while the later ones grab
 * the painted box from the window. Those need the box shown and settled first, which SetUp waits
 * for.
 */
#include "ui/common/speaker_choice.h"

#include <gtest/gtest.h>

#include <algorithm>

#include <wx/dcmemory.h>
#include <wx/frame.h>
#include <wx/panel.h>
#include <wx/sizer.h>
#include <wx/tooltip.h>
#include <wx/button.h>
#include <wx/choice.h>
#include <wx/uiaction.h>

#include "tests/support/gui_test.h"
#include "tests/support/window_grab.h"

namespace {

// The engine and the voice's own name are parted by a dash written as UTF-8 bytes. The third name
// has no dash and so no engine to drop. The fixture adds them in this order, as items 0, 1 and 2.
const char* const kEspeak = "eSpeak NG \xe2\x80\x94 English (America)";
const char* const kFlite = "Flite \xe2\x80\x94 slt (US English, female)";
const char* const kPlain = "Voice C";

// The box with its drawing reachable, as the toolkit calls it.
class ProbedChoice : public SpeakerChoice {
  public:
    using SpeakerChoice::OnDrawItem;
    using SpeakerChoice::SpeakerChoice;
};

// What `draw` puts on a white bitmap of `size`, as RGB bytes.
template <typename Draw>
std::vector<unsigned char> Pixels(const wxSize& size, const wxFont& font, Draw draw) {
    wxBitmap bitmap(size, 24);
    {
        // The drawing context lives in its own block so that it lets go of the bitmap before the
        // bitmap is converted to an image.
        wxMemoryDC dc(bitmap);
        dc.SetBackground(*wxWHITE_BRUSH);
        dc.Clear();
        // Font and colour are set here for both the box's drawing and the reference drawing, so a
        // difference in pixels comes from what `draw` does.
        dc.SetFont(font);
        dc.SetTextForeground(*wxBLACK);
        draw(dc);
    }
    const wxImage image = bitmap.ConvertToImage();
    // Three bytes a pixel, row by row. They are copied into the vector because the image ends with
    // this function.
    return {image.GetData(), image.GetData() + size.x * size.y * 3};
}

class SpeakerChoiceTest : public ::testing::Test {
  protected:
    void SetUp() override {
        m_frame = new wxFrame(nullptr, wxID_ANY, "Speakers", wxDefaultPosition, wxSize(300, 120));
        auto* panel = new wxPanel(m_frame);
        m_box = new ProbedChoice(panel, 4711, wxPoint(10, 10), wxSize(114, -1));
        m_box->Append(wxString::FromUTF8(kEspeak));
        m_box->Append(wxString::FromUTF8(kFlite));
        m_box->Append(wxString::FromUTF8(kPlain));
        m_box->SetSelection(0);
        // Choice events travel up from the box to its parent. The id keeps out events from other
        // controls on the same panel, such as the plain wxChoice one test adds.
        panel->Bind(wxEVT_CHOICE, [this](wxCommandEvent& e) {
            if (e.GetId() == 4711) m_chosen.push_back(e.GetInt());
        });
        ShowLikeTheProgram(m_frame);
        ASSERT_TRUE(WaitFor([this] { return m_box->IsShownOnScreen(); }));
        Settle();
    }
    void TearDown() override {
        // Destroying a frame merely schedules its deletion, so the queue is run here to have it
        // gone before the next test builds its own.
        m_frame->Destroy();
        HandleQueuedEvents();
    }

    wxFrame* m_frame = nullptr;
    ProbedChoice* m_box = nullptr;
    std::vector<int> m_chosen;
};

}  // namespace

TEST(SpeakerChoiceText, ClosedBoxShowsTheVoiceWithoutItsEngine) {
    struct Case {
        const char* full;
        const char* closed;
    } cases[] = {
        {kEspeak, "English (America)"},
        {kFlite, "slt (US English, female)"},
        {kPlain, "Voice C"},
        {"", ""},
    };
    // The part up to the dash is cut off. A name without a dash, and the empty name, come back as
    // they are.
    for (const Case& c : cases)
        EXPECT_EQ(SpeakerChoice::ClosedText(wxString::FromUTF8(c.full)).utf8_string(), c.closed)
            << c.full;
}

TEST_F(SpeakerChoiceTest, ItemsKeepTheFullNamesAndTheTooltipFollowsTheChoice) {
    EXPECT_EQ(m_box->GetString(1).utf8_string(), kFlite);
    EXPECT_EQ(m_box->GetStringSelection().utf8_string(), kEspeak);
    ASSERT_NE(m_box->GetToolTip(), nullptr);
    EXPECT_EQ(m_box->GetToolTip()->GetTip().utf8_string(), kEspeak);
    // Selecting from code sends no event, so the tooltip has to be renewed by the selection itself
    // and not by a choice handler.
    m_box->SetSelection(1);
    EXPECT_EQ(m_box->GetToolTip()->GetTip().utf8_string(), kFlite);
    // A program's own choice is no user's: no notification.
    EXPECT_TRUE(m_chosen.empty());
}

TEST_F(SpeakerChoiceTest, ClosedBoxDrawsTheOwnNameAndTheListTheFullName) {
    const wxSize size(400, 30);
    const wxRect rect(wxPoint(0, 0), size);
    const wxFont font = m_box->GetFont();
    struct Case {
        int item;
        // wxODCB_PAINTING_CONTROL asks for the closed box, and 0 asks for a row of the open list.
        // Item 1 is drawn both ways to show that the flag alone picks the short or the full name.
        int flags;
        wxString expected;
    } cases[] = {
        {0, wxODCB_PAINTING_CONTROL, "English (America)"},
        {1, wxODCB_PAINTING_CONTROL, wxString::FromUTF8("slt (US English, female)")},
        {1, 0, wxString::FromUTF8(kFlite)},
    };
    for (const Case& c : cases) {
        const auto drawn =
            Pixels(size, font, [&](wxDC& dc) { m_box->OnDrawItem(dc, rect, c.item, c.flags); });
        // The same text drawn where the box puts it.
        const int x =
            c.flags ? std::max(m_box->GetMargins().x, SpeakerChoice::ClosedTextIndent()) : 2;
        // The closed box centres its text: with a character height of 16 in the 30 pixels here, y
        // is 7. A list row starts at the top of its rectangle.
        const auto expected = Pixels(size, font, [&](wxDC& dc) {
            const int y = c.flags ? (size.y - dc.GetCharHeight()) / 2 : 0;
            dc.DrawText(c.expected, x, y);
        });
        EXPECT_EQ(drawn, expected) << c.expected;
    }
}

TEST_F(SpeakerChoiceTest, NameTooLongForTheClosedBoxStaysInsideIt) {
    // 60 pixels cannot hold "slt (US English, female)" even in a smaller font.
    const wxSize size(120, 30);
    // The box gets the left half of a bitmap 120 pixels wide, so text that runs over lands in
    // columns 60 to 119, where it can be seen.
    const wxRect rect(0, 0, 60, 30);
    const auto drawn = Pixels(size, m_box->GetFont(), [&](wxDC& dc) {
        m_box->OnDrawItem(dc, rect, 1, wxODCB_PAINTING_CONTROL);
    });
    bool inked = false, outside = false;
    for (int y = 0; y < size.y; ++y)
        for (int x = 0; x < size.x; ++x) {
            // The red byte is enough for black text on white. Below 200 counts as ink, which
            // leaves out the faintest edges of smoothed letters.
            const bool ink = drawn[(y * size.x + x) * 3] < 200;
            inked |= ink;
            outside |= ink && x >= rect.width;
        }
    // Without this a box that drew nothing would pass the check below.
    EXPECT_TRUE(inked);
    EXPECT_FALSE(outside);
}

TEST_F(SpeakerChoiceTest, ArrowKeyChoosesTheNextVoiceAndTellsTheParent) {
    // The simulated key goes to whichever window has the focus, so the test waits for the box to
    // have it.
    m_box->SetFocus();
    ASSERT_TRUE(WaitFor([this] { return m_box->HasFocus(); }));
    wxUIActionSimulator sim;
    sim.Char(WXK_DOWN);
    ASSERT_TRUE(WaitFor([this] { return !m_chosen.empty(); }));
    // One key press must give exactly one event, carrying the new index: from 0 to 1.
    EXPECT_EQ(m_chosen, std::vector<int>{1});
    EXPECT_EQ(m_box->GetSelection(), 1);
    EXPECT_EQ(m_box->GetToolTip()->GetTip().utf8_string(), kFlite);
}

// The first column from the left, past the box's frame, where the text's ink is: darker than
// any part of the box around it.
int FirstInkColumn(const wxImage& image) {
    // The middle half of the height is searched, rows 8 to 23 of a box 32 high, which keeps the
    // top and bottom frame out. The three colours must add up to less than 300. Without such a
    // pixel the result is -1.
    const int y0 = image.GetHeight() / 4, y1 = image.GetHeight() * 3 / 4;
    for (int x = 3; x < image.GetWidth(); ++x)
        for (int y = y0; y < y1; ++y)
            if (image.GetRed(x, y) + image.GetGreen(x, y) + image.GetBlue(x, y) < 3 * 100) return x;
    return -1;
}

TEST_F(SpeakerChoiceTest, ClosedBoxLeavesTheRoomBeforeTheNameThatGtksOwnComboLeaves) {
    // A native combo with the same text and width serves as the measure, placed below the box so
    // that neither covers the other.
    auto* own = new wxChoice(m_box->GetParent(), wxID_ANY, wxPoint(10, 60), wxSize(160, -1));
    own->Append("English (America)");
    own->SetSelection(0);
    m_box->SetSize(wxSize(160, -1));
    ASSERT_TRUE(WaitFor([own] { return own->IsShownOnScreen(); }));
    m_box->Refresh();
    Settle();
    // Both boxes are drawn with their text once the toolkit has painted them.
    int gtk = -1, ours = -1;
    // The result of the wait is left aside: the two assertions after it tell which of the boxes
    // still shows no ink.
    WaitFor(
        [&] {
            gtk = FirstInkColumn(GrabClientArea(own));
            ours = FirstInkColumn(GrabClientArea(m_box));
            return gtk > 0 && ours > 0;
        },
        10000);
    ASSERT_GT(gtk, 0);
    ASSERT_GT(ours, 0);
    EXPECT_NEAR(ours, gtk, 1) << "GTK's combo starts its text at " << gtk << ", ours at " << ours;
}

// With the focus the closed box keeps its text where and as it was, dark on the box's own
// colour, and a frame marks the focus; without the focus there is no frame.
TEST_F(SpeakerChoiceTest, FocusedClosedBoxKeepsItsTextAndShowsAFocusFrame) {
    auto* other = new wxButton(m_box->GetParent(), wxID_ANY, "Other", wxPoint(10, 60));
    ASSERT_TRUE(WaitFor([other] { return other->IsShownOnScreen(); }));
    int paints = 0;
    // Counts the paints and passes the event on. Without Skip the box's own paint handler would
    // not run and the box would stay undrawn.
    m_box->Bind(wxEVT_PAINT, [&paints](wxPaintEvent& e) {
        ++paints;
        e.Skip();
    });
    const auto shotWithFocusOn = [&](wxWindow* focus) {
        focus->SetFocus();
        EXPECT_TRUE(WaitFor([focus] { return wxWindow::FindFocus() == focus; }));
        // The count is taken before Refresh, so the wait ends with a paint that comes after the
        // focus change.
        const int before = paints;
        m_box->Refresh();
        EXPECT_TRUE(WaitFor([&] { return paints > before; }));
        Settle();
        return GrabClientArea(m_box);
    };
    // The order matters: the third picture is taken after the focus has left again, which shows
    // that the frame goes away.
    const wxImage unfocused = shotWithFocusOn(other);
    const wxImage focused = shotWithFocusOn(m_box);
    const wxImage unfocusedAgain = shotWithFocusOn(other);
    // Ensures that there is text to compare, as two pictures without ink would both give -1 and
    // count as equal.
    ASSERT_GT(FirstInkColumn(unfocused), 0);
    EXPECT_EQ(FirstInkColumn(focused), FirstInkColumn(unfocused)) << "the text moved or faded";
    ASSERT_EQ(focused.GetSize(), unfocused.GetSize());
    // Compares byte by byte over the size of `a`, so `b` must be at least as large. That is why
    // the sizes are checked before the first use.
    const auto same = [](const wxImage& a, const wxImage& b) {
        return std::equal(a.GetData(), a.GetData() + a.GetWidth() * a.GetHeight() * 3, b.GetData());
    };
    EXPECT_FALSE(same(focused, unfocused)) << "nothing marks the focus";
    EXPECT_TRUE(same(unfocusedAgain, unfocused)) << "the focus mark stayed";
}
