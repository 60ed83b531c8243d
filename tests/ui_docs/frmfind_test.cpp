/*
 * Drives the find and replace window against an editor in a shown frame and checks the text, the
 * selection and the stored search position. The window is reached through globals: gtxtbox names
 * the editor to work on, findform holds the character offset where the next search starts, and
 * IsFindFormShow tells whether a window is open. A command closes its window, so a repeated search
 * means a new window, and findform carries the position from one to the next. Tests that need
 * another start set findform after SetText and before the press.
 */
#include <gtest/gtest.h>

#include <wx/button.h>
#include <wx/frame.h>
#include <wx/textctrl.h>
#include <wx/uiaction.h>

#include "tests/support/gui_test.h"
#include "tests/ui_docs/dialog_hook.h"
#include "ui/main/editor_box.h"
#include "ui/main/frmfind.h"
#include "ui/main/main_globals.h"

namespace {

class FindWindow : public ::testing::Test {
  protected:
    void SetUp() override {
        frame = new wxFrame(nullptr, wxID_ANY, "main", wxPoint(0, 0), wxSize(500, 300));
        editor = new EditorBox(frame, wxID_ANY);
        ShowLikeTheProgram(frame);
        gtxtbox = editor;
        // Globals outlive a test, so the position is set back here; otherwise a search would start
        // where the previous test's search stopped.
        findform = 0;
    }
    void TearDown() override {
        // Cleared before the frame goes, because the editor is the frame's child and is destroyed
        // with it; the global would otherwise point to a dead window.
        gtxtbox = nullptr;
        DestroyAndWait(frame);
    }
    void SetText(const char* text) {
        editor->ProgramSetText(wxString::FromUTF8(text), true);
        // Clears the mark after loading, so a later IsDocModified reports the command under test
        // and not this setup.
        editor->SetDocModified(false);
    }
    // Opens the window the way the main window does.
    frmfind* Open() {
        EXPECT_FALSE(IsFindFormShow);
        auto* win = new frmfind(nullptr, 10029, "Find and Replace", wxDefaultPosition,
                                wxSize(400, 160), wxCAPTION | wxSYSTEM_MENU | wxCLOSE_BOX);
        // Set by the opener. Closing the window sets it back to false, which is what the waits in
        // these tests look for.
        IsFindFormShow = true;
        win->Show();
        return win;
    }
    // Fills the boxes, presses a button and waits until the window is gone.
    void Press(int buttonId, const char* what, const char* with = "") {
        // The window is gone when this returns, so win must not be kept. The ASSERT lines leave
        // this helper but not the calling test, which runs on after a failure.
        frmfind* win = Open();
        win->txtfind->SetValue(wxString::FromUTF8(what));
        win->txtreplace->SetValue(wxString::FromUTF8(with));
        auto* button = wxDynamicCast(win->FindWindow(buttonId), wxButton);
        ASSERT_NE(button, nullptr);
        wxCommandEvent click(wxEVT_BUTTON, buttonId);
        click.SetEventObject(button);
        // The click is handled synchronously, and as a command event it can travel from the button
        // up to the window that holds it. No pointer or focus is needed.
        button->GetEventHandler()->ProcessEvent(click);
        ASSERT_TRUE(WaitFor([] { return !IsFindFormShow; }));
    }
    std::string Selected() const {
        long from, to;
        editor->CharSelection(&from, &to);
        return editor->CharRange(from, to).utf8_string();
    }
    long SelectionStart() const {
        long from;
        editor->CharSelection(&from, nullptr);
        return from;
    }

    wxFrame* frame = nullptr;
    EditorBox* editor = nullptr;
};

TEST_F(FindWindow, HasItsControlsIdsAndSize) {
    frmfind* win = Open();
    EXPECT_EQ(wxString(win->GetClassInfo()->GetClassName()), "frmfind");
    EXPECT_EQ(win->GetName(), "frame");
    // Open asks for a height of 160, yet the window comes out 200 high: the size passed in does
    // not decide it.
    EXPECT_EQ(win->GetSize(), wxSize(400, 200));
    EXPECT_EQ(win->GetTitle(), "Find and Replace");
    struct {
        int id;
        const char* label;
    } buttons[] = {{10037, "Find"}, {10038, "Replace"}, {10039, "Cancel"}, {10040, "Replace all"}};
    // Starts below zero so that a first button at y = 0 still passes the strict comparison.
    int lastY = -1;
    for (const auto& b : buttons) {
        auto* button = wxDynamicCast(win->FindWindow(b.id), wxButton);
        ASSERT_NE(button, nullptr) << b.label;
        EXPECT_EQ(button->GetLabel(), b.label);
        EXPECT_EQ(button->GetSize().x, 95);
        EXPECT_GT(button->GetPosition().y, lastY) << "buttons run top to bottom";
        lastY = button->GetPosition().y;
    }
    auto* findBox = wxDynamicCast(win->FindWindow(10033), wxTextCtrl);
    auto* replaceBox = wxDynamicCast(win->FindWindow(10034), wxTextCtrl);
    ASSERT_TRUE(findBox && replaceBox);
    EXPECT_TRUE(findBox->IsEmpty());
    EXPECT_LT(findBox->GetPosition().y, replaceBox->GetPosition().y);
    EXPECT_LT(findBox->GetRect().GetRight(), win->btnfind->GetPosition().x);
    win->Close();
    EXPECT_TRUE(WaitFor([] { return !IsFindFormShow; }));
}

TEST_F(FindWindow, RepeatedFindsWalkThroughTheTextAndStartOver) {
    SetText("one two one");
    Press(frmfind::ID_BTN_FIND, "one");
    EXPECT_EQ(SelectionStart(), 0);
    EXPECT_EQ(Selected(), "one");
    // The stored position is the end of the match: 0 + 3 here, then 8 + 3 = 11 for the second
    // "one".
    EXPECT_EQ(findform, 3);
    Press(frmfind::ID_BTN_FIND, "one");
    EXPECT_EQ(SelectionStart(), 8);
    EXPECT_EQ(findform, 11);
    Press(frmfind::ID_BTN_FIND, "one");
    // From 11 there is nothing left to find. The failed search does not wrap within the same
    // press; it sets the position to 0, and the next press finds the first word again.
    EXPECT_EQ(findform, 0);
    EXPECT_EQ(SelectionStart(), 8) << "a failed search leaves the selection alone";
    Press(frmfind::ID_BTN_FIND, "one");
    EXPECT_EQ(SelectionStart(), 0);
    EXPECT_EQ(Selected(), "one");
    EXPECT_EQ(editor->GetText(), "one two one");
    EXPECT_FALSE(editor->IsDocModified());
}

// The text has 12 characters but 17 bytes. Starting at 1 skips the first word, so the match is the
// last one, at characters 9 to 12; counted in bytes it would start at 12 and end at 17.
TEST_F(FindWindow, OffsetsAreCharactersNotBytes) {
    SetText("\xc3\xa9t\xc3\xa9 caf\xc3\xa9 \xc3\xa9t\xc3\xa9");
    findform = 1;
    Press(frmfind::ID_BTN_FIND, "\xc3\xa9t\xc3\xa9");
    EXPECT_EQ(SelectionStart(), 9);
    EXPECT_EQ(Selected(), "\xc3\xa9t\xc3\xa9");
    EXPECT_EQ(findform, 12);
}

TEST_F(FindWindow, ReplaceChangesOneOccurrenceSelectsItAndMarksTheDocument) {
    SetText("one two one");
    Press(frmfind::ID_BTN_REPLACE, "one", "three");
    EXPECT_EQ(editor->GetText(), "three two one");
    EXPECT_EQ(Selected(), "three");
    EXPECT_EQ(SelectionStart(), 0);
    // The position moves past the inserted text, 0 + 5, not past the old word's 3 characters, so a
    // replacement is not searched again. In the next step "1" goes in at 10 and leaves 11.
    EXPECT_EQ(findform, 5);
    EXPECT_TRUE(editor->IsDocModified());
    Press(frmfind::ID_BTN_REPLACE, "one", "1");
    EXPECT_EQ(editor->GetText(), "three two 1");
    EXPECT_EQ(findform, 11);
    editor->Undo();
    EXPECT_EQ(editor->GetText(), "three two one") << "one replacement, one undo step";
}

// The text has 11 characters, so 40 lies outside it. Replace then changes neither text nor
// position, while a find that fails puts the position at 0, from where the next replace reaches
// the first word.
TEST_F(FindWindow, PositionBeyondTheEndFailsReplaceUntilAFindResetsIt) {
    SetText("one two one");
    findform = 40;  // the user deleted text after an earlier search
    Press(frmfind::ID_BTN_REPLACE, "one", "1");
    EXPECT_EQ(editor->GetText(), "one two one");
    EXPECT_EQ(findform, 40);
    EXPECT_FALSE(editor->IsDocModified());
    Press(frmfind::ID_BTN_FIND, "one");
    EXPECT_EQ(findform, 0);
    Press(frmfind::ID_BTN_REPLACE, "one", "1");
    EXPECT_EQ(editor->GetText(), "1 two one");
}

// Matches are taken at 0 and 2 of the original text, giving "aa". Scanning the result again would
// shrink it to "a". The position 2 neither limits the range nor moves.
TEST_F(FindWindow, ReplaceAllReplacesLeftToRightAndLeavesThePosition) {
    SetText("aaaa");
    findform = 2;
    Press(frmfind::ID_BTN_REPLACEALL, "aa", "a");
    EXPECT_EQ(editor->GetText(), "aa");
    EXPECT_EQ(findform, 2);
    EXPECT_TRUE(editor->IsDocModified());
}

// A NUL character in the text once ended the text every command read.
TEST_F(FindWindow, ReplaceAllAndFindSeeTheTextAfterANul) {
    // The explicit length 15 keeps the characters after the first NUL; a plain literal would end
    // at "cat". "end" starts at 3 + 1 + 7 + 1 = 12.
    const std::string text("cat\0dog cat\0end", 15);
    editor->ProgramSetText(wxString::FromUTF8(text.data(), text.size()), true);
    ASSERT_EQ(editor->GetTextLength(), 15);
    Press(frmfind::ID_BTN_REPLACEALL, "cat", "cow");
    const wxCharBuffer after = editor->GetTextRaw();
    EXPECT_EQ(std::string(after.data(), after.length()), std::string("cow\0dog cow\0end", 15));
    findform = 0;
    Press(frmfind::ID_BTN_FIND, "end");
    EXPECT_EQ(SelectionStart(), 12);
}

TEST_F(FindWindow, EmptySearchTextAndCancelChangeNothing) {
    SetText("one two");
    findform = 4;
    Press(frmfind::ID_BTN_FIND, "");
    EXPECT_EQ(findform, 4);
    EXPECT_EQ(Selected(), "");
    // An empty search text still moves the caret to the stored position, with nothing selected,
    // and keeps that position.
    EXPECT_EQ(SelectionStart(), 4);
    Press(frmfind::ID_BTN_REPLACE, "", "x");
    Press(frmfind::ID_BTN_REPLACEALL, "", "x");
    Press(frmfind::ID_BTN_CANCEL, "one", "x");
    Press(frmfind::ID_BTN_FIND, "One");  // case matters
    EXPECT_EQ(editor->GetText(), "one two");
    EXPECT_FALSE(editor->IsDocModified());
    // The 0 comes from the last press: "One" is not found, and a failed find resets the position.
    EXPECT_EQ(findform, 0);
}

TEST_F(FindWindow, AClickOnTheRealButtonFindsAndCloses) {
    SetText("alpha beta");
    frmfind* win = Open();
    win->txtfind->SetValue("beta");
    ASSERT_TRUE(WaitFor([win] { return win->IsShownOnScreen(); }));
    Settle();
    wxUIActionSimulator sim;
    // The simulator moves the real pointer, so it needs screen coordinates and a window already on
    // screen. The offset puts the pointer inside the button rather than on its corner.
    sim.MouseMove(win->btnfind->GetScreenRect().GetPosition() + wxPoint(20, 8));
    Settle();
    sim.MouseClick();
    ASSERT_TRUE(WaitFor([] { return !IsFindFormShow; }));
    EXPECT_EQ(Selected(), "beta");
    EXPECT_EQ(findform, 10);
}

TEST_F(FindWindow, EnterInEitherBoxRunsFind) {
    for (bool inReplaceBox : {false, true}) {
        SetText("alpha beta gamma beta");
        // The first round leaves 10; without this reset the second would select the later "beta"
        // at 17 and end at 21.
        findform = 0;
        frmfind* win = Open();
        win->txtfind->SetValue("beta");
        wxTextCtrl* box = inReplaceBox ? win->txtreplace : win->txtfind;
        win->Raise();
        box->SetFocus();
        // Simulated keys go to whatever has the focus, and focus may arrive late, so Enter waits
        // for it.
        ASSERT_TRUE(WaitFor([&] { return wxWindow::FindFocus() == box; })) << inReplaceBox;
        wxUIActionSimulator sim;
        sim.Char(WXK_RETURN);
        ASSERT_TRUE(WaitFor([] { return !IsFindFormShow; })) << "Enter closes with a find";
        EXPECT_EQ(Selected(), "beta") << inReplaceBox;
        EXPECT_EQ(findform, 10) << inReplaceBox;
        // The replace box is empty, so a replace run by mistake would delete "beta" and show up
        // here.
        EXPECT_EQ(editor->GetText(), "alpha beta gamma beta") << "Enter never replaces";
    }
}

}  // namespace
