// The main window names its document: the title carries the file's name and an unsaved mark,
// File > Open Recent offers the last ten documents (also handed to the desktop's own list),
// and a file dropped on the window opens as File > Open does.
#include <gtest/gtest.h>

#include <fstream>

#include <wx/menu.h>
#include <wx/uiaction.h>

#include "base/globals.h"
#include "ui/common/editor_font.h"
#include "settings/settings_store.h"
#include "tests/support/gui_test.h"
#include "tests/support/temp_dir.h"
#include "tests/ui_docs/dialog_hook.h"
#include "ui/common/file_drop_target.h"
#include "ui/main/editor_box.h"
#include "ui/main/frmmain.h"
#include "ui/main/main_globals.h"

namespace {

const char kPrompt[] = "The file has been modified,do you want to save it?";
// Decoded as UTF-8 explicitly: a plain narrow literal would go through the locale's conversion,
// which need not know the dash.
const wxString kDash = wxString::FromUTF8(" \u2014 ");
const wxString kMark = wxString::FromUTF8("\u2022 ");

// A new copy of the program folder for each test keeps the settings saved by one from reaching the
// next; the recent list test counts on starting with no documents.
class DocumentWindow : public ::testing::Test {
  protected:
    void SetUp() override {
        CopyProgramFolder(program.Path());
        UseProgramFolder(program.Path());
        g_readerindex = 0;
        g_speed = 0;
        ReadFontStyle();
        opentxtfilename.clear();
        frame = new frmmain(nullptr);
        frame->Show();
        ASSERT_TRUE(WaitFor([&] { return frame->IsShownOnScreen(); }));
    }
    // The modified mark is cleared first, so the window goes without unsaved text to ask about. By
    // then frame may be a second window, put there by a test that destroyed the first.
    void TearDown() override {
        frame->editor->SetDocModified(false);
        DestroyAndWait(frame);
        DestroyAllAndWait();
    }
    // Adds a line end to the text, so a file made from "Kept" shows in the editor as "Kept\n". The
    // path comes back in UTF-8, and callers convert it for the window.
    std::string MakeFile(const std::string& name, const std::string& text) {
        const std::string path = docs.File(name);
        WriteTextFile(path, text + "\n");
        return path;
    }
    FileDropTarget* EditorDrop() {
        return dynamic_cast<FileDropTarget*>(frame->editor->GetDropTarget());
    }
    FileDropTarget* WindowDrop() { return dynamic_cast<FileDropTarget*>(frame->GetDropTarget()); }
    // Joins the menu into one string, so a single comparison covers the entries' order, number and
    // enabled state. A disabled entry ends in "(off)|", an enabled one in "|".
    wxString RecentLabels() {
        wxString labels;
        for (wxMenuItem* item : frame->RecentMenu()->GetMenuItems())
            labels += item->GetItemLabelText() + (item->IsEnabled() ? "|" : "(off)|");
        return labels;
    }

    TempDir program;
    TempDir docs;
    frmmain* frame = nullptr;
};

TEST_F(DocumentWindow, TitleNamesTheDocumentAndMarksUnsavedChanges) {
    EXPECT_EQ(frame->GetTitle(), "Parlance") << "the welcome text has no name";
    const std::string notes = MakeFile("notes.txt", "Some notes.");
    frame->OpenDocumentFile(wxString::FromUTF8(notes));
    ASSERT_EQ(frame->editor->GetText(), "Some notes.\n");
    EXPECT_EQ(frame->GetTitle(), "notes.txt" + kDash + "Parlance");

    // Typing, as the user does, marks it once the window is idle again.
    frame->editor->SetFocus();
    // The simulator's keys go to whatever has the keyboard focus, so typing has to wait until the
    // editor really holds it.
    ASSERT_TRUE(WaitFor([&] { return wxWindow::FindFocus() == frame->editor; }));
    wxUIActionSimulator sim;
    sim.Char('x');
    EXPECT_TRUE(WaitFor(
        [&] { return frame->GetTitle() == kMark + "notes.txt" + kDash + "Parlance"; }, 10000))
        << frame->GetTitle();

    // The first Save of an opened file asks for its name (the untitled mark stays after Open).
    wxCommandEvent save(wxEVT_MENU, wxID_SAVE);
    wxTEST_DIALOG(frame->ProcessWindowEvent(save),
                  ExpectFileDialog("Choose a file name", wxFD_SAVE | wxFD_OVERWRITE_PROMPT,
                                   wxString::FromUTF8(notes)));
    EXPECT_TRUE(
        WaitFor([&] { return frame->GetTitle() == "notes.txt" + kDash + "Parlance"; }, 10000))
        << "saved: no mark, " << frame->GetTitle();

    wxCommandEvent blank(wxEVT_MENU, wxID_NEW);
    frame->ProcessWindowEvent(blank);
    EXPECT_EQ(frame->GetTitle(), "Parlance") << "New has no name";
}

TEST_F(DocumentWindow, OpenRecentListsTheLastTenNewestFirst) {
    EXPECT_EQ(RecentLabels(), "No recent documents(off)|");
    std::vector<std::string> paths;
    for (int i = 1; i <= 11; ++i) {
        paths.push_back(MakeFile("doc" + std::to_string(i) + ".txt", "Text " + std::to_string(i)));
        frame->OpenDocumentFile(wxString::FromUTF8(paths.back()));
    }
    // Opening an earlier one again moves it to the top instead of listing it twice.
    frame->OpenDocumentFile(wxString::FromUTF8(paths[5]));
    const wxString folder = wxString::FromUTF8(docs.Path());
    wxString want = wxString::FromUTF8("1 doc6.txt  \u2014  ") + folder + "|";
    // Opening 1 to 11 leaves 11 down to 2 in the ten places; opening doc6 again then lifts it out
    // of the middle, which is why 6 is absent here and stands first in the expected text.
    const int order[] = {11, 10, 9, 8, 7, 5, 4, 3, 2};
    // The labels count from 2 after doc6, and the tenth shows 0: i = 0 gives 2, i = 8 gives 10 %
    // 10 = 0.
    for (int i = 0; i < 9; ++i)
        want += wxString::Format("%d doc%d.txt", (i + 2) % 10, order[i]) +
                wxString::FromUTF8("  \u2014  ") + folder + "|";
    EXPECT_EQ(RecentLabels(), want) << "doc1 fell off";

    // Choosing an entry opens it.
    wxCommandEvent choose(wxEVT_MENU, ID_MENU_RECENT_FIRST + 3);
    // The ids count from zero, so FIRST + 3 is the fourth entry of 6, 11, 10, 9: doc9. Opening it
    // also moves it to the top, which the settings file then shows.
    frame->ProcessWindowEvent(choose);
    EXPECT_EQ(frame->editor->GetText(), "Text 9\n");
    EXPECT_EQ(frame->GetTitle(), "doc9.txt" + kDash + "Parlance");

    // Kept in the settings file: a new window lists the same documents.
    EXPECT_EQ(ReadIniFile(g_iniPath, "Recent", "File1", ""), wxString::FromUTF8(paths[8]));
    // Only a window built afresh proves that the list was read back from the settings. The new one
    // goes into frame, so TearDown destroys it like the first.
    DestroyAndWait(frame);
    frame = new frmmain(nullptr);
    frame->Show();
    ASSERT_TRUE(WaitFor([&] { return frame->IsShownOnScreen(); }));
    EXPECT_TRUE(RecentLabels().StartsWith(wxString::FromUTF8("1 doc9.txt  \u2014  ")))
        << RecentLabels();
    EXPECT_EQ(frame->RecentList().Paths().size(), 10u);
}

TEST_F(DocumentWindow, OpenRecentOfAFileGoneSaysSoAndDropsIt) {
    const std::string gone = MakeFile("gone.txt", "Soon gone");
    frame->OpenDocumentFile(wxString::FromUTF8(gone));
    frame->OpenDocumentFile(wxString::FromUTF8(MakeFile("kept.txt", "Kept")));
    std::remove(gone.c_str());
    // kept.txt was opened last and holds the first place, so FIRST + 1 is the deleted file.
    wxCommandEvent choose(wxEVT_MENU, ID_MENU_RECENT_FIRST + 1);
    wxTEST_DIALOG(frame->ProcessWindowEvent(choose),
                  ExpectMessage("\"" + wxString::FromUTF8(gone) + "\" is no longer there.",
                                "Message", wxOK, wxID_OK));
    EXPECT_EQ(frame->editor->GetText(), "Kept\n");
    ASSERT_EQ(frame->RecentList().Paths().size(), 1u);
    EXPECT_TRUE(frame->RecentList().Paths()[0].EndsWith("kept.txt"));
}

TEST_F(DocumentWindow, OpenedDocumentsReachTheDesktopsRecentList) {
    const std::string path = MakeFile("desk top & more.txt", "For the desktop");
    frame->OpenDocumentFile(wxString::FromUTF8(path));
    // GTK writes its list from the event loop; the file is the desktop's, under HOME.
    const std::string xbel = std::string(getenv("HOME")) + "/.local/share/recently-used.xbel";
    // The name is escaped twice over: the blank becomes %20 as in any URI, and the ampersand
    // becomes &amp; because the list is an XML file.
    const std::string uri = "file://" + docs.Path() + "/desk%20top%20&amp;%20more.txt";
    EXPECT_TRUE(WaitFor(
        [&] {
            // Opened anew at each poll, since the list is rewritten while the test waits. Before
            // it exists the stream reads as empty, which simply counts as not found yet.
            std::ifstream in(xbel);
            std::string all((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
            return all.find(uri) != std::string::npos;
        },
        20000))
        << "no " << uri << " in " << xbel;
}

TEST_F(DocumentWindow, DroppedFileOpensAsFileOpenDoesPromptIncluded) {
    ASSERT_NE(EditorDrop(), nullptr) << "the editor takes dropped files";
    ASSERT_NE(WindowDrop(), nullptr) << "the rest of the window takes them too";
    const std::string first = MakeFile("first.txt", "First dropped");
    wxArrayString files;
    files.Add(wxString::FromUTF8(first));
    // A true result only says that the drop was accepted. The document is opened later from the
    // event queue, hence the wait for its text.
    EXPECT_TRUE(WindowDrop()->OnDropFiles(10, 10, files));
    EXPECT_TRUE(WaitFor([&] { return frame->editor->GetText() == "First dropped\n"; }, 10000));
    EXPECT_EQ(frame->GetTitle(), "first.txt" + kDash + "Parlance");

    // With unsaved changes the prompt comes first; Cancel keeps the text.
    frame->editor->ProgramSetText("Unsaved work", false);
    // Set by hand, so that the prompt is due whatever ProgramSetText does to the mark.
    frame->editor->SetDocModified(true);
    wxArrayString second;
    second.Add(wxString::FromUTF8(MakeFile("second.txt", "Second dropped")));
    {
        // The queued events must run inside the macro: the prompt appears only then, and the
        // expected answer holds just for the statements given here.
        wxTEST_DIALOG(
            {
                EXPECT_TRUE(EditorDrop()->OnDropFiles(5, 5, second));
                // The prompt comes from the event queue.
                HandleQueuedEvents();
            },
            ExpectMessage(kPrompt, "Parlance", wxYES_NO | wxCANCEL, wxID_CANCEL));
    }
    EXPECT_EQ(frame->editor->GetText(), "Unsaved work");
    {
        // The same file is dropped again, this time answered No: the unsaved text is given up and
        // the dropped file takes its place.
        wxTEST_DIALOG(
            {
                EXPECT_TRUE(EditorDrop()->OnDropFiles(5, 5, second));
                WaitFor([&] { return frame->editor->GetText() == "Second dropped\n"; }, 10000);
            },
            ExpectMessage(kPrompt, "Parlance", wxYES_NO | wxCANCEL, wxID_NO));
    }
    EXPECT_EQ(frame->editor->GetText(), "Second dropped\n");
    EXPECT_TRUE(frame->RecentList().Paths()[0].EndsWith("second.txt"));
}

TEST_F(DocumentWindow, TextDroppedOnTheEditorIsStillInserted) {
    frame->editor->ProgramSetText("ab", true);
    // As during a drag: the pointer over the editor first, then the drop.
    frame->editor->DoDragOver(1, 1, wxDragCopy);
    EXPECT_TRUE(EditorDrop()->OnDropText(1, 1, "XY"));
    EXPECT_TRUE(frame->editor->GetText().Contains("XY")) << frame->editor->GetText();
    EXPECT_FALSE(WindowDrop()->OnDropText(0, 0, "XY")) << "only the editor takes text";
}

}  // namespace
