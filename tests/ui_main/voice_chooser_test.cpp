// The voice chooser, opened from the Speech menu and from the button beside the speaker list:
// typing narrows the voices, the tree groups them by engine and language, Listen speaks in the
// voice picked, and OK makes it the reading voice everywhere.
#include <gtest/gtest.h>

#include <functional>

#include <wx/app.h>
#include <wx/button.h>
#include <wx/srchctrl.h>
#include <wx/stattext.h>
#include <wx/uiaction.h>

#include "base/globals.h"
#include "ui/common/editor_font.h"
#include "speech/clsmactts.h"
#include "tests/support/gui_test.h"
#include "tests/support/temp_dir.h"
#include "ui/main/editor_box.h"
#include "ui/main/frmmain.h"
#include "ui/main/frmvoicechooser.h"
#include "ui/common/window_globals.h"

namespace {

// Looks for the exact full name and returns the voice's index, or -1 when there is none, which the
// tests rule out before they use it.
int VoiceNamed(const wxString& name) {
    for (const VoiceInfo& v : clsvoice().voices->entries)
        if (v.name == name) return v.index;
    return -1;
}

// A chooser counts as open while it is both shown and modal. One that has been closed can still be
// among the top-level windows for a while, and this leaves it out.
frmvoicechooser* OpenChooser() {
    for (wxWindow* w : wxTopLevelWindows)
        if (auto* c = dynamic_cast<frmvoicechooser*>(w))
            if (c->IsShownOnScreen() && c->IsModal()) return c;
    return nullptr;
}

// Each test has its own copy of the program folder and its own main window, so a voice chosen in
// one does not carry over to the next.
class VoiceChooser : public ::testing::Test {
  protected:
    void SetUp() override {
        CopyProgramFolder(program.Path());
        UseProgramFolder(program.Path());
        g_readerindex = 0;
        g_speed = 0;
        ReadFontStyle();
        frame = new frmmain(nullptr);
        frame->Show();
        frame->Raise();
        // The window has to be active, not just visible, before a test opens the chooser or sends
        // keys.
        ASSERT_TRUE(WaitFor([&] { return frame->IsShownOnScreen() && frame->IsActive(); }));
    }
    void TearDown() override {
        frame->OnStopClick();
        DestroyAndWait(frame);
        g_readerindex = 0;
    }

    // Opens the chooser with `open`, runs `drive` on it while it is shown modally, and
    // returns once it has closed.
    void WithChooser(const std::function<void()>& open,
                     const std::function<void(frmvoicechooser*)>& drive) {
        bool driven = false;
        // This must be queued before open() is called: open() blocks while the chooser is modal,
        // and it is the chooser's own event loop that runs this function.
        wxTheApp->CallAfter([&] {
            frmvoicechooser* chooser = nullptr;
            // Without a window manager nothing gives a new window the focus.
            if (WaitFor([&] { return (chooser = OpenChooser()) != nullptr; }, 20000))
                chooser->Raise();
            // The pointer is looked up again at each poll, and the chooser must be active as well,
            // because the simulated keys go to the active window.
            if (!WaitFor(
                    [&] { return (chooser = OpenChooser()) != nullptr && chooser->IsActive(); },
                    20000)) {
                // The state of each chooser found is put into the failure message, which tells one
                // that did not open from one that just did not become active.
                std::string seen;
                for (wxWindow* w : wxTopLevelWindows)
                    if (auto* c = dynamic_cast<frmvoicechooser*>(w))
                        seen += std::string(" shown ") + (c->IsShownOnScreen() ? "1" : "0") +
                                " modal " + (c->IsModal() ? "1" : "0") + " active " +
                                (c->IsActive() ? "1" : "0");
                ADD_FAILURE() << "no voice chooser came up:" << seen;
                // A chooser that is open but not active is closed here, as open() would otherwise
                // not return.
                if (chooser) chooser->EndModal(wxID_CANCEL);
                // Set on this path too, so the failure already reported is not followed by a
                // second one.
                driven = true;
                return;
            }
            // `drive` has to end with the chooser closing, by a key or by EndModal, since the call
            // to open() below returns only then.
            drive(chooser);
            driven = true;
        });
        open();
        EXPECT_TRUE(driven);
        EXPECT_EQ(OpenChooser(), nullptr) << "the chooser closed";
    }

    TempDir program;
    frmmain* frame = nullptr;
};

TEST_F(VoiceChooser, TypingNarrowsToTheVoicesThatMatchGroupedByEngine) {
    const int kal = VoiceNamed(wxString::FromUTF8("Flite \u2014 kal16 (US English, male)"));
    ASSERT_GE(kal, 0);
    WithChooser(
        [&] {
            wxCommandEvent menu(wxEVT_MENU, ID_MENU_CHOOSEVOICE);
            frame->ProcessWindowEvent(menu);
        },
        [&](frmvoicechooser* chooser) {
            EXPECT_EQ(wxWindow::FindFocus(), static_cast<wxWindow*>(chooser->m_search))
                << "the search box has the keys first";
            EXPECT_EQ(chooser->ShownVoices().size(), clsvoice().voices->entries.size())
                << "every voice before a search";
            EXPECT_EQ(chooser->ChosenVoice(), 0) << "the reading voice is picked at first";
            wxUIActionSimulator sim;
            // Typed as real keys, which reach the search box because it has the focus, so the path
            // from key to narrowed list is tested too.
            sim.Text("kal16");
            // The list narrows some time after the keys, so the test waits for the number of
            // voices to drop before it looks at them.
            ASSERT_TRUE(WaitFor([&] { return chooser->ShownVoices().size() < 5; }, 10000));
            for (int v : chooser->ShownVoices())
                EXPECT_TRUE(
                    clsvoice().voices->entries[static_cast<size_t>(v)].name.Contains("kal16"))
                    << clsvoice().voices->entries[static_cast<size_t>(v)].name;
            // The shown voices are given as indexes into the full list, so the first can be
            // compared with the one looked up by name.
            EXPECT_EQ(chooser->ShownVoices().front(), kal);
            // The first engine row is Flite, with its English group under it.
            wxTreeItemIdValue cookie;
            const wxTreeItemId engine =
                chooser->m_tree->GetFirstChild(chooser->m_tree->GetRootItem(), cookie);
            ASSERT_TRUE(engine.IsOk());
            EXPECT_EQ(chooser->m_tree->GetItemText(engine), "Flite");
            const wxTreeItemId language = chooser->m_tree->GetFirstChild(engine, cookie);
            EXPECT_EQ(chooser->m_tree->GetItemText(language), "English");
            EXPECT_EQ(chooser->m_fullName->GetLabel(),
                      wxString::FromUTF8("Flite \u2014 kal16 (US English, male)"));
            EXPECT_EQ(chooser->m_language->GetLabel(), "Language: English (en-us)");
            // Down into the voices found, Enter chooses the one picked.
            sim.Char(WXK_DOWN);
            // The focus must have moved to the tree before Enter is sent, so that Enter acts on
            // the voice picked there.
            ASSERT_TRUE(WaitFor(
                [&] { return wxWindow::FindFocus() == static_cast<wxWindow*>(chooser->m_tree); }));
            sim.Char(WXK_RETURN);
        });
    // Checked after the chooser has closed: OK sets the reading voice, and the speaker list in the
    // main window has to show the same one.
    EXPECT_EQ(g_readerindex, kal);
    EXPECT_EQ(frame->choice_speaker->GetSelection(), kal) << "the speaker list follows";
    EXPECT_EQ(frame->choice_speaker->GetStringSelection(),
              wxString::FromUTF8("Flite \u2014 kal16 (US English, male)"));
}

TEST_F(VoiceChooser, NothingFoundPicksNothingAndCancelKeepsTheVoice) {
    WithChooser(
        [&] {
            // Opens the chooser by the button beside the list, where the test before uses the
            // menu, so both ways in are covered.
            wxCommandEvent click(wxEVT_BUTTON, ID_BTN_VOICES);
            click.SetEventObject(frame->btn_voices);
            frame->btn_voices->ProcessWindowEvent(click);
        },
        [&](frmvoicechooser* chooser) {
            // Search is called directly here and the results are read at once, with no keys and no
            // wait.
            chooser->Search("no voice is called this");
            EXPECT_TRUE(chooser->ShownVoices().empty());
            EXPECT_EQ(chooser->ChosenVoice(), -1);
            EXPECT_EQ(chooser->m_fullName->GetLabel(), "No voice matches the search.");
            // With no voice picked there is nothing to accept or to play, so both buttons are off.
            EXPECT_FALSE(chooser->m_ok->IsEnabled());
            EXPECT_FALSE(chooser->m_listen->IsEnabled());
            // A search that finds voices again must bring the buttons back, so an empty result is
            // not a dead end.
            chooser->Search("German");
            ASSERT_FALSE(chooser->ShownVoices().empty());
            EXPECT_TRUE(chooser->m_ok->IsEnabled());
            wxUIActionSimulator sim;
            sim.Char(WXK_ESCAPE);
        });
    EXPECT_EQ(g_readerindex, 0) << "Escape changes nothing";
}

TEST_F(VoiceChooser, ListenSpeaksInThePickedVoiceAndTheReadingVoiceStays) {
    const int slt = VoiceNamed(wxString::FromUTF8("Flite \u2014 slt (US English, female)"));
    ASSERT_GE(slt, 0);
    WithChooser(
        [&] {
            wxCommandEvent menu(wxEVT_MENU, ID_MENU_CHOOSEVOICE);
            frame->ProcessWindowEvent(menu);
        },
        [&](frmvoicechooser* chooser) {
            chooser->Search("slt");
            ASSERT_TRUE(chooser->Pick(slt));
            // Words of the sample reach the window that receives speech events.
            g_wordhl_pos = g_wordhl_len = 0;
            // The space key presses the button that has the focus, so the focus is moved there and
            // waited for first.
            chooser->m_listen->SetFocus();
            ASSERT_TRUE(WaitFor([&] {
                return wxWindow::FindFocus() == static_cast<wxWindow*>(chooser->m_listen);
            }));
            wxUIActionSimulator sim;
            sim.Char(WXK_SPACE);
            // A word length above 0 can come only from the sample, as it was cleared before the
            // button was pressed. The time limit leaves room for the voice to start.
            EXPECT_TRUE(WaitFor([&] { return g_wordhl_len > 0; }, 30000)) << "Listen said nothing";
            // Closed by cancelling as soon as a word arrives, without waiting for the sample to
            // end.
            chooser->EndModal(wxID_CANCEL);
        });
    EXPECT_EQ(g_readerindex, 0) << "listening is not choosing";
}

}  // namespace
