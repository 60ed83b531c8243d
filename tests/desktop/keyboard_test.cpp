// The main window without a mouse: Tab reaches the picture buttons and marks the one with the
// focus, Space and Enter press them as the mouse does, F5/F6/Ctrl+Shift+S run the reading
// commands; and the window keeps its controls whole at any size.
#include <gtest/gtest.h>

#include <algorithm>
#include <cstring>
#include <functional>
#include <set>
#include <vector>

#include <wx/choice.h>
#include <wx/dcclient.h>
#include <wx/dcmemory.h>
#include <wx/filedlg.h>
#include <wx/grid.h>
#include <wx/menu.h>
#include <wx/modalhook.h>
#include <wx/scrolbar.h>
#include <wx/statbmp.h>
#include <wx/stattext.h>
#include <wx/button.h>
#include <wx/testing.h>
#include <wx/uiaction.h>

#include "base/globals.h"
#include "pronunciation/ui/frmproeditor.h"
#include "ui/main/frmvoicechooser.h"
#include "ui/common/editor_font.h"
#include "speech/clsmactts.h"
#include "tests/support/gui_test.h"
#include "tests/support/temp_dir.h"
#include "ui/common/picture_button.h"
#include "ui/common/scroll_bar_keys.h"
#include "ui/main/editor_box.h"
#include "ui/main/frmmain.h"
#include "ui/main/main_globals.h"
#include "ui/mini/frmmini.h"
#include "ui/mini/mini_picture.h"

namespace {

// The folder is made on the first call and shared by the tests that follow in this process. The
// flag keeps the program's files from being copied again, and nothing here empties the folder
// between tests, so files left in it stay for the next one.
TempDir& ProgramFolder() {
    static TempDir folder;
    static bool copied = false;
    if (!copied) {
        CopyProgramFolder(folder.Path());
        copied = true;
    }
    return folder;
}

// True when the picture now shown has the same pixels as the PNG `file` under g_picPath. A file or
// bitmap that can't be read gives false, never a match.
bool Shows(wxStaticBitmapBase* picture, const wxString& file) {
    wxImage want(g_picPath + file, wxBITMAP_TYPE_PNG);
    wxImage have = picture->GetBitmap().ConvertToImage();
    if (!want.IsOk() || !have.IsOk() || want.GetSize() != have.GetSize()) return false;
    // Both buffers are known to be the same length here, because sizes that differ have already
    // returned false. wxImage keeps three bytes a pixel, so a 104x28 picture compares 8736 bytes;
    // transparency is stored apart from them and isn't compared.
    return memcmp(want.GetData(), have.GetData(), want.GetWidth() * want.GetHeight() * 3) == 0;
}

// The window's pixels inside `rect` (client coordinates of `window`), as drawn on screen.
wxImage Grab(wxWindow* window) {
    wxClientDC dc(window);
    const wxSize size = window->GetClientSize();
    wxBitmap bitmap(size);
    wxMemoryDC memory(bitmap);
    memory.Blit(0, 0, size.x, size.y, &dc, 0, 0);
    // The bitmap has to leave the memory DC before it is read, since a bitmap still selected there
    // may not be used elsewhere.
    memory.SelectObject(wxNullBitmap);
    return bitmap.ConvertToImage();
}

// Counts the pixels within 7 of `colour` in each channel, so slight differences in shade still
// count. For the focus mark (61, 178, 240) that takes red 54 to 68, green 171 to 185 and blue 233
// to 247.
int CountPixels(const wxImage& image, const wxColour& colour) {
    int count = 0;
    const unsigned char* p = image.GetData();
    for (int i = 0; i < image.GetWidth() * image.GetHeight(); ++i, p += 3)
        if (std::abs(p[0] - colour.Red()) < 8 && std::abs(p[1] - colour.Green()) < 8 &&
            std::abs(p[2] - colour.Blue()) < 8)
            ++count;
    return count;
}

// Builds the list of stops for a failure message, as class name and window id. A null entry is
// allowed, because FindFocus() returns null when none of the program's windows has the focus.
std::string Names(const std::vector<wxWindow*>& windows) {
    std::string names;
    for (wxWindow* w : windows)
        if (!w)
            names += "(none) ";
        else
            names += std::string(wxString(w->GetClassInfo()->GetClassName()).utf8_str()) + "#" +
                     std::to_string(w->GetId()) + " ";
    return names;
}

// Answers every modal dialog without showing it.
class DialogCounter : public wxModalDialogHook {
  public:
    // The hook works from construction to destruction, so the block that holds the object sets how
    // long dialogs are answered this way.
    explicit DialogCounter(std::function<int(wxDialog*)> answer) : m_answer(std::move(answer)) {
        Register();
    }
    ~DialogCounter() override { Unregister(); }

  protected:
    // Any value but wxID_NONE becomes the result of ShowModal() and the dialog isn't shown;
    // wxID_NONE would let it open as usual.
    int Enter(wxDialog* dialog) override { return m_answer(dialog); }
    void Exit(wxDialog*) override {}

  private:
    std::function<int(wxDialog*)> m_answer;
};

// Gives each test a new main window that is on screen, active and holding a known text. The
// globals outlive the window, so SetUp and TearDown put back the ones these tests change.
class Keyboard : public ::testing::Test {
  protected:
    void SetUp() override {
        UseProgramFolder(ProgramFolder().Path());
        // These are globals: the speed bar test ends with g_speed at 10, yet counts its own key
        // presses from 0.
        g_readerindex = 0;
        g_speed = 0;
        ReadFontStyle();
        frame = new frmmain(nullptr);
        frame->Show();
        frame->Raise();
        // Simulated keys go to whichever window is active, so no test may begin before this one
        // is. A failure here skips the test body, but TearDown still runs.
        ASSERT_TRUE(WaitFor([&] { return frame->IsShownOnScreen() && frame->IsActive(); }));
        frame->editor->ProgramSetText("Words for the keyboard to start reading, long enough.",
                                      true);
    }

    void TearDown() override {
        // A test that fails after starting Play leaves the reading under way, so it is stopped
        // while the window still exists.
        frame->OnStopClick();
        DestroyAndWait(frame);
        DestroyAllAndWait();
        // The menu test waits for IsAddTagFormShow to become true; a true left over from an
        // earlier test would end that wait at once.
        IsFindFormShow = IsAddTagFormShow = false;
    }

    // Presses a key (with modifiers) into the focused window and waits for `done`.
    bool Key(int key, int modifiers, const std::function<bool()>& done) {
        wxUIActionSimulator sim;
        sim.Char(key, modifiers);
        // The key takes effect only when the event loop handles it, so the result is polled for
        // and not tested straight after sending. False means that `done` did not hold within the
        // limit.
        return WaitFor(done, 10000);
    }

    // Created in SetUp and destroyed through DestroyAndWait in TearDown, so tests must not delete
    // it.
    frmmain* frame = nullptr;
};

// Records each window that takes the focus on one trip round and then looks for the picture
// buttons among them. The order of the stops isn't checked, only that each button is one of them.
TEST_F(Keyboard, TabReachesEveryPictureButtonFromTheEditor) {
    frame->editor->SetFocus();
    ASSERT_TRUE(WaitFor([&] { return wxWindow::FindFocus() == frame->editor; }));
    const std::vector<wxWindow*> buttons = {frame->btn_play,     frame->btn_stop, frame->btn_mp3,
                                            frame->btn_paul,     frame->btn_kate, frame->btn_more,
                                            frame->btn_miniboard};
    std::vector<wxWindow*> reached;
    wxUIActionSimulator sim;
    // Ctrl+Tab leaves the editor (Tab is typed into it), then Tab walks the window round.
    sim.Char(WXK_TAB, wxMOD_CONTROL);
    ASSERT_TRUE(WaitFor([&] { return wxWindow::FindFocus() != frame->editor; }));
    // The trip ends when the focus is back in the editor. The limit of 30 steps ends it too if the
    // focus gets stuck; a Tab that moves nothing only records the same window again.
    for (int step = 0; step < 30 && wxWindow::FindFocus() != frame->editor; ++step) {
        wxWindow* now = wxWindow::FindFocus();
        reached.push_back(now);
        sim.Char(WXK_TAB);
        WaitFor([&] { return wxWindow::FindFocus() != now; }, 2000);
    }
    for (wxWindow* button : buttons)
        EXPECT_NE(std::find(reached.begin(), reached.end(), button), reached.end())
            << "Tab never reached " << button->GetToolTipText() << " (stops: " << Names(reached)
            << ")";
    EXPECT_EQ(frame->editor->GetText(), "Words for the keyboard to start reading, long enough.")
        << "no Tab typed into the text";
}

TEST_F(Keyboard, FocusedPictureButtonShowsAMark) {
    const wxColour mark(61, 178, 240);
    frame->editor->SetFocus();
    ASSERT_TRUE(WaitFor([&] { return wxWindow::FindFocus() == frame->editor; }));
    ASSERT_TRUE(RepaintNow(frame->btn_mp3));
    // The picture may hold this colour itself, so the unfocused count is the baseline for the two
    // checks below.
    const int plain = CountPixels(Grab(frame->btn_mp3), mark);
    frame->btn_mp3->SetFocus();
    ASSERT_TRUE(WaitFor([&] { return wxWindow::FindFocus() == frame->btn_mp3; }));
    ASSERT_TRUE(WaitFor([&] { return CountPixels(Grab(frame->btn_mp3), mark) > plain + 100; }))
        << "no focus mark on the focused button";
    frame->btn_stop->SetFocus();
    ASSERT_TRUE(WaitFor([&] { return wxWindow::FindFocus() == frame->btn_stop; }));
    // Moving the focus to another button must bring the count back to the baseline; a mark left
    // behind would keep it higher.
    EXPECT_TRUE(WaitFor([&] { return CountPixels(Grab(frame->btn_mp3), mark) <= plain; }))
        << "the mark follows the focus";
}

// The mark goes round the button drawn in the picture, not round the picture's empty margin.
TEST_F(Keyboard, FocusMarkStaysOnTheButtonsItself) {
    const wxColour mark(61, 178, 240);
    // `drawn` is in the picture's own pixels. For MiniBoard, wxRect(7, 6, 120, 35) covers x 7 to
    // 126 and y 6 to 40, so a marked pixel at (127, 6) counts as outside.
    struct Case {
        const char* name;
        wxStaticBitmapBase* button;
        wxRect drawn;  // the button inside its picture
    } cases[] = {
        {"Save Audio", frame->btn_mp3, wxRect(0, 0, 104, 28)},
        {"Play", frame->btn_play, wxRect(0, 0, 104, 28)},
        {"MiniBoard", frame->btn_miniboard, wxRect(7, 6, 120, 35)},
    };
    for (const Case& c : cases) {
        frame->editor->SetFocus();
        ASSERT_TRUE(WaitFor([&] { return wxWindow::FindFocus() == frame->editor; }));
        ASSERT_TRUE(RepaintNow(c.button));
        // Counts mark-coloured pixels outside the drawn button, with the same tolerance as
        // CountPixels.
        auto outside = [&](const wxImage& image) {
            int count = 0;
            for (int y = 0; y < image.GetHeight(); ++y)
                for (int x = 0; x < image.GetWidth(); ++x) {
                    if (c.drawn.Contains(x, y)) continue;
                    const int r = image.GetRed(x, y), g = image.GetGreen(x, y),
                              b = image.GetBlue(x, y);
                    if (std::abs(r - mark.Red()) < 8 && std::abs(g - mark.Green()) < 8 &&
                        std::abs(b - mark.Blue()) < 8)
                        ++count;
                }
            return count;
        };
        // Taken without the focus, so that margin pixels which already have the mark's colour
        // aren't blamed on the mark.
        const int before = outside(Grab(c.button));
        c.button->SetFocus();
        ASSERT_TRUE(WaitFor([&] { return wxWindow::FindFocus() == c.button; }));
        // The mark has to be on screen before the margin is measured; otherwise the check below
        // would pass just because nothing was drawn yet.
        ASSERT_TRUE(WaitFor([&] { return CountPixels(Grab(c.button), mark) > 100; }))
            << c.name << ": no mark";
        EXPECT_LE(outside(Grab(c.button)), before) << c.name << ": the mark sticks out";
    }
}

// Reached by Shift+Tab from the speaker list, the speed bar shows a frame and answers the
// keys a slider does; the label and the reading speed follow.
TEST_F(Keyboard, SpeedBarShowsTheFocusAndAnswersArrowPageHomeAndEnd) {
    wxUIActionSimulator sim;
    const wxColour mark(61, 178, 240);
    frame->choice_speaker->SetFocus();
    ASSERT_TRUE(WaitFor([&] { return wxWindow::FindFocus() == frame->choice_speaker; }));
    EXPECT_FALSE(ScrollBarShowsFocus(frame->sbar_speed));
    ASSERT_TRUE(RepaintNow(frame->m_controlpanel));
    // The panel is grabbed, not the bar, because the frame is drawn round the bar.
    const int unmarked = CountPixels(Grab(frame->m_controlpanel), mark);
    sim.Char(WXK_TAB, wxMOD_SHIFT);
    ASSERT_TRUE(WaitFor(
        [&] { return wxWindow::FindFocus() == static_cast<wxWindow*>(frame->sbar_speed); }));
    ASSERT_TRUE(WaitFor([&] { return ScrollBarShowsFocus(frame->sbar_speed); }));
    // The frame is on screen round the bar.
    EXPECT_TRUE(WaitFor(
        [&] { return CountPixels(Grab(frame->m_controlpanel), mark) > unmarked + 200; }, 10000))
        << "no frame drawn round the speed bar: " << unmarked << " before, "
        << CountPixels(Grab(frame->m_controlpanel), mark) << " now";

    // The keys run in sequence, so each speed follows from the one before. Arrows move by 1 and
    // Page keys by 5, held within -10 to 10: from 0, Page Up gives 5, then 10, and a third press
    // stays at 10. After Home, Left stays at -10.
    struct Case {
        int key;
        int speed;
    } cases[] = {{WXK_RIGHT, 1},  {WXK_UP, 2},      {WXK_LEFT, 1},    {WXK_DOWN, 0},
                 {WXK_PAGEUP, 5}, {WXK_PAGEUP, 10}, {WXK_PAGEUP, 10}, {WXK_PAGEDOWN, 5},
                 {WXK_HOME, -10}, {WXK_LEFT, -10},  {WXK_END, 10},    {WXK_RIGHT, 10}};
    for (const Case& c : cases) {
        sim.Char(c.key);
        EXPECT_TRUE(WaitFor([&] { return g_speed == c.speed; }, 10000))
            << "key " << c.key << " gave " << g_speed << ", not " << c.speed;
        // The thumb counts from 0, so speed -10 is position 0, speed 0 is 10 and speed 10 is 20.
        EXPECT_EQ(frame->sbar_speed->GetThumbPosition(), c.speed + 10);
        EXPECT_EQ(frame->lbl_speed->GetLabel(), wxString::Format("Speed %d", c.speed));
    }
    sim.Char(WXK_TAB);
    ASSERT_TRUE(WaitFor([&] { return wxWindow::FindFocus() == frame->choice_speaker; }));
    EXPECT_TRUE(WaitFor([&] { return !ScrollBarShowsFocus(frame->sbar_speed); }))
        << "the frame goes with the focus";
}

TEST_F(Keyboard, SpaceAndEnterPressAndReleaseLikeTheMouse) {
    wxUIActionSimulator sim;
    frame->btn_play->SetFocus();
    ASSERT_TRUE(WaitFor([&] { return wxWindow::FindFocus() == frame->btn_play; }));
    // Down and up are sent separately, because Char() sends both at once and the pressed picture
    // could not be seen in between.
    sim.KeyDown(WXK_SPACE);
    ASSERT_TRUE(WaitFor([&] { return Shows(frame->btn_play, "mainplay_press.png"); }))
        << "pressed picture while the key is down";
    EXPECT_EQ(frame->isidle, 1) << "nothing starts before the key comes up";
    sim.KeyUp(WXK_SPACE);
    ASSERT_TRUE(WaitFor([&] { return frame->isidle == 0; })) << "release starts reading";
    EXPECT_TRUE(Shows(frame->btn_play, "mainplay_normal.png"));

    frame->btn_stop->SetFocus();
    ASSERT_TRUE(WaitFor([&] { return wxWindow::FindFocus() == frame->btn_stop; }));
    sim.Char(WXK_RETURN);
    // isidle is 1 when nothing is being read and 0 once a reading has started. Stop must also
    // leave the Play picture showing.
    ASSERT_TRUE(WaitFor([&] { return frame->isidle == 1 && frame->btn_play->IsShown(); }))
        << "Enter on Stop stops";
    EXPECT_TRUE(Shows(frame->btn_stop, "mainstop1_normal.png"));
}

TEST_F(Keyboard, MenuKeysPlayPauseStopAndSaveAudio) {
    frame->editor->SetFocus();
    ASSERT_TRUE(WaitFor([&] { return wxWindow::FindFocus() == frame->editor; }));
    ASSERT_TRUE(Key(WXK_F5, wxMOD_NONE, [&] { return frame->isidle == 0; })) << "F5 plays";
    ASSERT_TRUE(Key(WXK_F5, wxMOD_NONE, [&] { return frame->ispause == 1; })) << "F5 pauses";
    ASSERT_TRUE(Key(WXK_F5, wxMOD_NONE, [&] { return frame->isidle == 0; })) << "F5 resumes";
    // Stopping has to clear the pause flag as well as return to idle.
    ASSERT_TRUE(Key(WXK_F6, wxMOD_NONE, [&] { return frame->isidle == 1 && frame->ispause == 0; }))
        << "F6 stops";
    EXPECT_EQ(frame->editor->GetText(), "Words for the keyboard to start reading, long enough.");

    // Declared outside the block because the hook's lambda counts into it by reference and the
    // count is compared within the wait.
    int fileDialogs = 0;
    {
        // Any modal dialog is answered with Cancel, but only file dialogs are counted, so some
        // other dialog coming up instead would fail the test.
        DialogCounter counter([&](wxDialog* d) {
            if (dynamic_cast<wxFileDialog*>(d)) ++fileDialogs;
            return wxID_CANCEL;
        });
        ASSERT_TRUE(Key('S', wxMOD_CONTROL | wxMOD_SHIFT, [&] { return fileDialogs == 1; }))
            << "Ctrl+Shift+S opens Save Audio's file dialog";
    }
    EXPECT_EQ(frame->isidle, 1) << "a cancelled Save Audio writes nothing";

    // The menu names its keys.
    wxMenuBar* bar = frame->GetMenuBar();
    // FindMenu compares titles without their '&', so the plain word finds the menu wherever its
    // access key sits.
    const int speech = bar->FindMenu("Speech");
    ASSERT_NE(speech, wxNOT_FOUND);
    wxString labels;
    // A separator has an empty label and adds just a "|", which is why the expected text has "||"
    // where a group ends.
    for (wxMenuItem* item : bar->GetMenu(speech)->GetMenuItems())
        labels += item->GetItemLabel() + "|";
    EXPECT_EQ(
        labels,
        "&Play/Pause\tF5|&Stop\tF6||Previous S&entence\tAlt+Left|&Next Sentence\tAlt+Right|"
        "P&revious Paragraph\tAlt+Up|Next Para&graph\tAlt+Down||Save &Audio...\tCtrl+Shift+S||"
        "Ge&t Voices...|&Install Natural Voices...|Choose &Voice...|");
}

// Each menu and each of its items has one access key, unique among its neighbours; the
// captions are the old ones with only the '&' added.
TEST_F(Keyboard, EveryMenuAndItemHasItsOwnAccessKey) {
    wxMenuBar* bar = frame->GetMenuBar();
    const std::vector<std::string> titles = {"File",      "Edit",  "View", "Speech",
                                             "Bookmarks", "Tools", "Help", "Video Help"};
    // Must stop the test on a mismatch, since the loop below uses the index of `titles` for the
    // menu bar too.
    ASSERT_EQ(bar->GetMenuCount(), titles.size());
    // Returns the lower-case character after '&', or 0 if there is none, and puts the caption
    // without '&' and shortcut into `plain`. "Save &Audio...\tCtrl+Shift+S" gives 'a' and "Save
    // Audio...". Lower case makes "&S" and "&s" count as the same key.
    auto keyOf = [](const wxString& label, wxString* plain) -> wxChar {
        wxString text = label.BeforeFirst('\t');
        const int at = text.Find('&');
        text.Replace("&", "");
        *plain = text;
        // `at` was found in the part before the tab, which is the start of `label`, so the same
        // index is good in both.
        return at == wxNOT_FOUND || at + 1 >= static_cast<int>(label.length())
                   ? 0
                   : static_cast<wxChar>(wxTolower(label[static_cast<size_t>(at) + 1]));
    };
    std::set<wxChar> barKeys;
    for (size_t m = 0; m < titles.size(); ++m) {
        wxString plain;
        const wxChar key = keyOf(bar->GetMenuLabel(m), &plain);
        EXPECT_EQ(plain.utf8_string(), titles[m]);
        EXPECT_NE(key, 0) << titles[m] << " has no access key";
        // insert() reports false in `second` when the key is already in the set, which means an
        // earlier title uses it.
        EXPECT_TRUE(barKeys.insert(key).second) << titles[m] << " shares its key";
        // A new set for each menu: items need different keys only within their own menu.
        std::set<wxChar> itemKeys;
        for (wxMenuItem* item : bar->GetMenu(m)->GetMenuItems()) {
            if (item->IsSeparator()) continue;
            wxString itemPlain;
            const wxChar itemKey = keyOf(item->GetItemLabel(), &itemPlain);
            EXPECT_NE(itemKey, 0) << titles[m] << " > " << itemPlain << " has no access key";
            EXPECT_TRUE(itemKeys.insert(itemKey).second)
                << titles[m] << " > " << itemPlain << " shares its key";
        }
    }
    // The captions the user knows stay as they were.
    const int tools = bar->FindMenu("Tools");
    wxString labels;
    for (wxMenuItem* item : bar->GetMenu(tools)->GetMenuItems())
        labels += item->GetItemLabelText() + "|";
    EXPECT_EQ(labels, "Conversation Controls|Pronunciation Editor|Batch Converter||Settings|");
}

// Alt+T opens Tools from the editor; Return chooses its first item there, not in the text.
TEST_F(Keyboard, AltKeyOpensTheMenuAndItsKeysStayInIt) {
    frame->editor->SetFocus();
    ASSERT_TRUE(WaitFor([&] { return wxWindow::FindFocus() == frame->editor; }));
    const wxString before = frame->editor->GetText();
    bool opened = false;
    // Skip() passes the event on, so the window's own handling of an opening menu still runs.
    frame->Bind(wxEVT_MENU_OPEN, [&](wxMenuEvent& e) {
        opened = true;
        e.Skip();
    });
    wxUIActionSimulator sim;
    sim.Char('t', wxMOD_ALT);
    // Return may be sent only after the menu is open; sent earlier it would go to the editor,
    // which still has the focus.
    ASSERT_TRUE(WaitFor([&] { return opened; }, 10000)) << "Alt+T opened no menu";
    // Opened from the keyboard, the menu starts on its first item.
    sim.Char(WXK_RETURN);
    ASSERT_TRUE(WaitFor([&] { return IsAddTagFormShow; }, 10000))
        << "Return chose Tools > Conversation Controls";
    EXPECT_EQ(frame->editor->GetText(), before) << "no key reached the editor";
}

TEST_F(Keyboard, WindowCannotShrinkBelowItsControls) {
    frame->SetSize(wxSize(200, 150));
    // Kept from shrinking as far as asked: it takes the smallest size its controls allow.
    const wxSize least = frame->GetMinSize();
    // Each side is the larger of what was asked and what is allowed: if the least size were
    // 180x400, the window would end at 200x400.
    const wxSize expected(std::max(200, least.x), std::max(150, least.y));
    ASSERT_TRUE(WaitFor([&] { return frame->GetSize() == expected; }, 10000))
        << "at " << frame->GetSize().x << "x" << frame->GetSize().y << ", least " << least.x << "x"
        << least.y;
    const std::vector<wxWindow*> controls{frame->btn_mp3, frame->choice_speaker,
                                          frame->btn_miniboard};
    auto inside = [&](wxWindow* w) {
        // GetPosition() is relative to a control's parent, which need not be the frame, so the
        // place is converted by way of screen coordinates.
        const wxRect r(frame->ScreenToClient(w->GetScreenPosition()), w->GetSize());
        return wxRect(frame->GetClientSize()).Contains(r);
    };
    // The toolkit lays the controls out at its next frame after the new size.
    WaitFor([&] { return std::all_of(controls.begin(), controls.end(), inside); }, 10000);
    for (wxWindow* w : controls) EXPECT_TRUE(inside(w)) << w->GetName() << " clipped";
}

TEST_F(Keyboard, FillersCoverTheWindowAfterOneLargeResize) {
    // Starts from a small window and then grows in a single step, so the fillers get no sizes in
    // between to grow through.
    frame->SetSize(wxSize(790, 580));
    ASSERT_TRUE(WaitFor([&] { return frame->GetSize() == wxSize(790, 580); }));
    frame->SetSize(wxSize(1500, 980));
    ASSERT_TRUE(WaitFor([&] { return frame->GetSize() == wxSize(1500, 980); }));
    Settle();
    for (wxStaticBitmapBase* filler :
         {frame->m_leftfiller, frame->m_topfiller, frame->m_rightfiller, frame->m_bottomfiller}) {
        const wxSize shown = filler->GetSize();
        // The logical size is in the same units as GetSize(), also on a scaled display, so the two
        // can be compared. A bitmap smaller than its window would leave part of it uncovered.
        const wxSize drawn = filler->GetBitmap().GetLogicalSize();
        EXPECT_GE(drawn.x, shown.x);
        EXPECT_GE(drawn.y, shown.y);
    }
}

TEST_F(Keyboard, MiniBoardButtonsTakeTabAndSpace) {
    frame->btn_miniboard->SetFocus();
    ASSERT_TRUE(WaitFor([&] { return wxWindow::FindFocus() == frame->btn_miniboard; }));
    wxUIActionSimulator sim;
    sim.Char(WXK_SPACE);
    frmmini* mini = nullptr;
    // `mini` is set by the cast for each top-level window and becomes null for those of another
    // type, so it can be used only after this wait has succeeded.
    ASSERT_TRUE(WaitFor([&] {
        for (wxWindow* w : wxTopLevelWindows)
            if ((mini = dynamic_cast<frmmini*>(w)) && w->IsShownOnScreen()) return true;
        return false;
    })) << "Space on the MiniBoard picture opens the MiniBoard";
    mini->Raise();
    ASSERT_TRUE(WaitFor([&] { return mini->IsActive(); }));
    auto* stop = dynamic_cast<MiniPicture*>(mini->FindWindow(10120));
    ASSERT_NE(stop, nullptr);
    // Play, Stop, the watch switch, Save Audio, back, settings and the text slide.
    const std::vector<int> ids = {10119, 10120, 10078, 10121, 10122, 10123};
    mini->FindWindow(10119)->SetFocus();
    ASSERT_TRUE(WaitFor([&] { return wxWindow::FindFocus() == mini->FindWindow(10119); }));
    // Play has the focus already and is entered by hand, since the loop records only the windows
    // that a Tab moves to.
    std::vector<wxWindow*> reached = {wxWindow::FindFocus()};
    for (int step = 0; step < 12; ++step) {
        wxWindow* now = wxWindow::FindFocus();
        sim.Char(WXK_TAB);
        // A Tab that moves nothing ends the walk; the windows reached so far are then compared
        // with the ids.
        if (!WaitFor([&] { return wxWindow::FindFocus() != now; }, 2000)) break;
        reached.push_back(wxWindow::FindFocus());
    }
    for (int id : ids)
        EXPECT_NE(std::find(reached.begin(), reached.end(), mini->FindWindow(id)), reached.end())
            << "Tab never reached MiniBoard button " << id << " (stops: " << Names(reached) << ")";

    stop->SetFocus();
    ASSERT_TRUE(WaitFor([&] { return wxWindow::FindFocus() == stop; }));
    // The key is held until the pressed picture is seen, then released to check that the normal
    // one returns.
    sim.KeyDown(WXK_SPACE);
    ASSERT_TRUE(WaitFor([&] { return stop->PictureName() == "ministop_press.png"; }));
    sim.KeyUp(WXK_SPACE);
    ASSERT_TRUE(WaitFor([&] { return stop->PictureName() == "ministop_normal.png"; }));
    mini->Close();
    // Closing the MiniBoard has to bring back the main window.
    ASSERT_TRUE(WaitFor([&] { return frame->IsShown(); }));
}

TEST_F(Keyboard, PronunciationGridNamesItsColumns) {
    // Lives on the stack although it has a parent: it is destroyed at the end of the test body,
    // before TearDown destroys the frame, so it isn't deleted twice.
    frmproeditor editorWindow(frame, wxID_ANY, "Pronunciation Editor");
    EXPECT_EQ(editorWindow.m_grid->GetColLabelValue(0), "Word");
    EXPECT_EQ(editorWindow.m_grid->GetColLabelValue(1), "Say as");
}

// Forward from the list come the chooser's button and then the editor; backward come the speed bar
// and then Save Audio. The focus is set on the list again in between, so the second half doesn't
// depend on where the first ended.
TEST_F(Keyboard, TabLeavesTheSpeakerListBothWays) {
    wxUIActionSimulator sim;
    frame->choice_speaker->SetFocus();
    ASSERT_TRUE(WaitFor([&] { return wxWindow::FindFocus() == frame->choice_speaker; }));
    sim.Char(WXK_TAB);
    ASSERT_TRUE(WaitFor([&] {
        return wxWindow::FindFocus() == static_cast<wxWindow*>(frame->btn_voices);
    })) << "the voice chooser's button beside the list comes next";
    sim.Char(WXK_TAB);
    ASSERT_TRUE(WaitFor([&] { return wxWindow::FindFocus() == frame->editor; }));
    frame->choice_speaker->SetFocus();
    ASSERT_TRUE(WaitFor([&] { return wxWindow::FindFocus() == frame->choice_speaker; }));
    sim.Char(WXK_TAB, wxMOD_SHIFT);
    ASSERT_TRUE(WaitFor(
        [&] { return wxWindow::FindFocus() == static_cast<wxWindow*>(frame->sbar_speed); }));
    sim.Char(WXK_TAB, wxMOD_SHIFT);
    ASSERT_TRUE(WaitFor([&] { return wxWindow::FindFocus() == frame->btn_mp3; }));
}

}  // namespace
