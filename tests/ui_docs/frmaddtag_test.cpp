/*
 * Tests the window that inserts speech tags by sending clicks to its buttons and reading the
 * result from an editor the window reaches through the global gtxtbox. The fixture swaps the
 * shared voice list for two known voices before it creates the window, and puts the old list back
 * once the window is gone. IsAddTagFormShow tells whether the window is alive: the test sets it
 * after creating the window, and closing or destroying the window clears it.
 */
#include <gtest/gtest.h>

#include <wx/button.h>
#include <wx/choice.h>
#include <wx/frame.h>
#include <wx/textctrl.h>

#include "speech/clsmactts.h"
#include "tests/support/gui_test.h"
#include "tests/ui_docs/dialog_hook.h"
#include "ui/main/editor_box.h"
#include "ui/main/frmaddtag.h"
#include "ui/main/main_globals.h"

namespace {

class TagWindow : public ::testing::Test {
  protected:
    void SetUp() override {
        // A known voice list, whatever the engine offers.
        if (!clsvoice().voices) clsvoice().GetVoicesInfo();
        // A full copy, because the shared list itself is overwritten below and restored in
        // TearDown.
        savedVoices = *clsvoice().voices;
        VoiceList known;
        for (const char* name : {"V1", "Voice Two"}) {
            VoiceInfo v;
            // The index is taken before the count goes up, so V1 gets 0, Voice Two gets 1, and the
            // count ends at 2, matching the number of entries.
            v.index = known.count++;
            v.name = name;
            known.entries.push_back(v);
        }
        *clsvoice().voices = known;
        frame = new wxFrame(nullptr, wxID_ANY, "main", wxPoint(0, 0), wxSize(500, 300));
        editor = new EditorBox(frame, wxID_ANY);
        ShowLikeTheProgram(frame);
        gtxtbox = editor;
        editor->ProgramSetText("Hello world", true);
        editor->SetDocModified(false);
        // Between "Hello" and " world", which is where most tests expect the first tag.
        editor->SetCharInsertionPoint(5);
        // Created after the voice list is in place, as the speaker list is filled from it. Without
        // a parent the window does not go away with the frame, so TearDown has to destroy it
        // separately.
        win = new frmaddtag(nullptr, wxID_ANY);
        IsAddTagFormShow = true;
        win->Show();
    }
    void TearDown() override {
        // A test may have closed the window already, and then win no longer points to a live
        // object.
        if (IsAddTagFormShow) {
            win->Destroy();
            // Destroy on a top-level window only schedules the deletion, so events must run until
            // the flag drops. The editor and the voice list are taken away after that.
            EXPECT_TRUE(WaitFor([] { return !IsAddTagFormShow; }));
        }
        gtxtbox = nullptr;
        DestroyAndWait(frame);
        *clsvoice().voices = savedVoices;
    }
    // The click is handled before this returns, so callers can check the text at once. A missing
    // button fails the test but ends only this helper, not its caller.
    void Press(int buttonId) {
        auto* button = wxDynamicCast(win->FindWindow(buttonId), wxButton);
        ASSERT_NE(button, nullptr);
        wxCommandEvent click(wxEVT_BUTTON, buttonId);
        click.SetEventObject(button);
        button->GetEventHandler()->ProcessEvent(click);
    }
    std::string Text() const { return editor->GetText().utf8_string(); }

    wxFrame* frame = nullptr;
    EditorBox* editor = nullptr;
    frmaddtag* win = nullptr;
    VoiceList savedVoices;
};

TEST_F(TagWindow, StartsWithItsInitialValuesInThreeColumns) {
    EXPECT_EQ(wxString(win->GetClassInfo()->GetClassName()), "frmaddtag");
    EXPECT_EQ(win->GetName(), "frame");
    auto* speakers = wxDynamicCast(win->FindWindow(10042), wxChoice);
    auto* silence = wxDynamicCast(win->FindWindow(10044), wxTextCtrl);
    auto* speeds = wxDynamicCast(win->FindWindow(10046), wxChoice);
    ASSERT_TRUE(speakers && silence && speeds);
    ASSERT_NE(clsvoice().voices, nullptr);
    ASSERT_EQ(speakers->GetCount(), clsvoice().voices->entries.size());
    for (size_t i = 0; i < speakers->GetCount(); ++i)
        EXPECT_EQ(speakers->GetString(i), clsvoice().voices->entries[i].name);
    EXPECT_EQ(speakers->GetSelection(), 0);
    EXPECT_EQ(silence->GetValue(), "1");
    // One entry for each whole number from -10 to 10, so index 0 is "-10" and index 20 is "10".
    ASSERT_EQ(speeds->GetCount(), 21u);
    EXPECT_EQ(speeds->GetString(0), "-10");
    EXPECT_EQ(speeds->GetString(20), "10");
    EXPECT_EQ(speeds->GetStringSelection(), "1");
    // Columns left to right: speaker, silence, speed; each button above its control.
    const int ids[][2] = {{10041, 10042}, {10043, 10044}, {10045, 10046}};
    // Holds the right edge of the previous column's button; -1 lets the first column start at 0.
    int lastX = -1;
    for (const auto& col : ids) {
        wxWindow* button = win->FindWindow(col[0]);
        wxWindow* control = win->FindWindow(col[1]);
        ASSERT_TRUE(button && control);
        EXPECT_GT(button->GetPosition().x, lastX);
        EXPECT_LT(button->GetPosition().y, control->GetPosition().y);
        lastX = button->GetRect().GetRight();
    }
    EXPECT_EQ(wxDynamicCast(win->FindWindow(10041), wxButton)->GetLabel(), "Insert Speaker Tag");
    EXPECT_EQ(wxDynamicCast(win->FindWindow(10043), wxButton)->GetLabel(), "Insert Silence Tag");
    EXPECT_EQ(wxDynamicCast(win->FindWindow(10045), wxButton)->GetLabel(), "Insert Speed Tag");
}

TEST_F(TagWindow, TagsGoInAtTheInsertionPointWhichMovesAfterThem) {
    EXPECT_NO_DIALOG(Press(frmaddtag::ID_BTN_SPEAKER));
    EXPECT_EQ(Text(), "Hello\\Vce=Speaker=V1\\ world");
    // The tag is 16 characters long, so the insertion point moves from 5 to 21.
    EXPECT_EQ(editor->CharInsertionPoint(), 21);
    EXPECT_TRUE(editor->IsDocModified());
    EXPECT_TRUE(IsAddTagFormShow) << "the window stays open";
    // The caret is not moved here, so the second tag lands directly behind the first.
    win->cbospeaker->SetSelection(1);
    Press(frmaddtag::ID_BTN_SPEAKER);
    EXPECT_EQ(Text(), "Hello\\Vce=Speaker=V1\\\\Vce=Speaker=Voice Two\\ world");

    editor->SetCharInsertionPoint(0);
    win->txtsilence->SetValue("2");
    Press(frmaddtag::ID_BTN_SILENCE);
    // Seconds become milliseconds: 2 gives 2000. The tag takes 10 characters, and the eleventh is
    // the "H" that stood at the start.
    EXPECT_EQ(Text().substr(0, 11), "\\Pau=2000\\H");
    win->cbospeed->SetStringSelection("-10");
    Press(frmaddtag::ID_BTN_SPEED);
    EXPECT_EQ(Text().substr(0, 20), "\\Pau=2000\\\\RSpd=30\\H");
    // The silence tag's 10 characters plus the speed tag's 9 put the insertion point at 19.
    EXPECT_EQ(editor->CharInsertionPoint(), 19);
}

TEST_F(TagWindow, ThreeSpeedTagsInARowWithNothingBetween) {
    // Offset 11 is the end of "Hello world", so the tags are appended, each one after the last.
    editor->SetCharInsertionPoint(11);
    for (int i = 0; i < 3; ++i) Press(frmaddtag::ID_BTN_SPEED);
    EXPECT_EQ(Text(), "Hello world\\RSpd=120\\\\RSpd=120\\\\RSpd=120\\");
    EXPECT_EQ(editor->CharInsertionPoint(), editor->CharCount());
}

TEST_F(TagWindow, SilenceOutsideTheRangeWarnsAndNonNumbersAreIgnored) {
    for (const char* bad : {"0", "-1"}) {
        win->txtsilence->SetValue(bad);
        wxTEST_DIALOG(
            Press(frmaddtag::ID_BTN_SILENCE),
            ExpectMessage("Please put in a number rom among 1 - 99999", "Parlance", wxOK, wxID_OK));
    }
    // Text that is not a whole number inserts nothing and also brings up no message, unlike a
    // whole number below the range.
    for (const char* ignored : {"1.5", "", "abc"}) {
        win->txtsilence->SetValue(ignored);
        EXPECT_NO_DIALOG(Press(frmaddtag::ID_BTN_SILENCE));
    }
    EXPECT_EQ(Text(), "Hello world");
    EXPECT_FALSE(editor->IsDocModified());
    // The largest accepted value: 99999 seconds become 99999000 milliseconds, which still fits in
    // a 32-bit integer.
    win->txtsilence->SetValue("99999");
    Press(frmaddtag::ID_BTN_SILENCE);
    EXPECT_EQ(Text(), "Hello\\Pau=99999000\\ world");
}

TEST_F(TagWindow, NothingIsInsertedWhileTheEditorIsLockedForReading) {
    editor->SetUserEditable(false);
    Press(frmaddtag::ID_BTN_SPEAKER);
    Press(frmaddtag::ID_BTN_SILENCE);
    Press(frmaddtag::ID_BTN_SPEED);
    EXPECT_EQ(Text(), "Hello world");
    EXPECT_FALSE(editor->IsDocModified());
    // Unlocking brings the button back to work, and the tag at offset 5 shows that the refused
    // presses did not move the insertion point.
    editor->SetUserEditable(true);
    Press(frmaddtag::ID_BTN_SPEED);
    EXPECT_EQ(Text(), "Hello\\RSpd=120\\ world");
}

TEST_F(TagWindow, ASelectionIsKeptAndTheTagGoesAtTheCaret) {
    editor->SetSelection(0, 5);  // "Hello", caret at its end
    Press(frmaddtag::ID_BTN_SPEED);
    EXPECT_EQ(Text(), "Hello\\RSpd=120\\ world");
}

TEST_F(TagWindow, WithoutVoicesTheSpeakerListIsEmptyAndItsButtonDoesNothing) {
    // The window from SetUp has already filled its speaker list, so it must be replaced by one
    // created after the voices are removed.
    win->Destroy();
    ASSERT_TRUE(WaitFor([] { return !IsAddTagFormShow; }));
    clsvoice().voices->entries.clear();
    // The count is stored separately from the entries and has to be kept in step with them.
    clsvoice().voices->count = 0;
    win = new frmaddtag(nullptr, wxID_ANY);
    // Set by hand as in SetUp; without it TearDown would leave this second window alive.
    IsAddTagFormShow = true;
    EXPECT_EQ(win->cbospeaker->GetCount(), 0u);
    Press(frmaddtag::ID_BTN_SPEAKER);
    EXPECT_EQ(Text(), "Hello world");
}

TEST_F(TagWindow, ClosingClearsTheFlag) {
    win->Close();
    // Closing takes effect only once events have run, so the flag is waited for. When it is false,
    // TearDown leaves the window alone.
    EXPECT_TRUE(WaitFor([] { return !IsAddTagFormShow; }));
}

}  // namespace
