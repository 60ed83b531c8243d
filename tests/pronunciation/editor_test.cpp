/*
 * Drives the pronunciation dialog and compares three views of the same data: the grid, the two
 * text boxes and the list in memory. Each test works in a temporary program folder with its own
 * PE.xml, sets the list before the dialog is made, then acts through simulated mouse input or
 * hand-made events. Edits reach the list at once, but the file is written only when the dialog is
 * destroyed, so the tests of saving close it first and then read the file or load it back.
 */
#include <gtest/gtest.h>

#include <wx/app.h>
#include <wx/button.h>
#include <wx/frame.h>
#include <wx/generic/statbmpg.h>
#include <wx/grid.h>
#include <wx/textctrl.h>
#include <wx/uiaction.h>

#include "base/globals.h"
#include "pronunciation/pronunciation_store.h"
#include "pronunciation/ui/frmproeditor.h"
#include "ui/common/vox_delivery.h"
#include "tests/pronunciation/pair_list.h"
#include "tests/support/gui_test.h"
#include "tests/support/temp_dir.h"
#include "tests/ui_docs/dialog_hook.h"

namespace {

// A root without pairs. Finding these same bytes later shows that no save has happened yet.
const std::string kShipped = "<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n<Pronunciation/>\n";

// Each replacement is the pair's own row number, so a mix-up of rows shows in the values: after
// rows 2 and 4 go, the digits left must be 0, 1, 3, 5.
const Pairs kSix = {{"zero", "0"},  {"one", "1"},  {"two", "2"},
                    {"three", "3"}, {"four", "4"}, {"five", "5"}};

// The list in memory belongs to the process, not to this fixture, so it carries over between tests
// until Open or SetList replaces it. m_dlg is null whenever the fixture has no dialog open.
class ProEditor : public ::testing::Test {
  protected:
    void SetUp() override {
        CopyProgramFolder(m_dir.Path());
        UseProgramFolder(m_dir.Path());
        // Written last, over whatever PE.xml the copied folder may hold, so that each test starts
        // from the same bytes.
        WriteTextFile(m_dir.File("PE.xml"), kShipped);
    }

    void TearDown() override {
        // Closing writes PE.xml, so it has to happen here, while m_dir still exists: members are
        // destroyed only after TearDown. Close resets m_dlg, so a test that closed its dialog does
        // not get a second Destroy.
        if (m_dlg) Close();
    }

    frmproeditor& Open(const Pairs& list) {
        // The list has to be in place before the dialog is built, because the tests expect the
        // grid to show it straight after Open.
        SetList(list);
        m_dlg = new frmproeditor(nullptr, wxID_ANY);
        m_dlg->Show();
        // Simulated clicks go to screen coordinates, so the dialog must really be on screen. This
        // is an EXPECT because the ASSERT macros need a function that returns void.
        EXPECT_TRUE(WaitFor([this] { return m_dlg->IsShownOnScreen(); }));
        Settle();
        return *m_dlg;
    }

    // Destroys the dialog as the toolkit does after the modal loop ends.
    void Close() {
        // For a top-level window Destroy only queues the deletion, and the save comes with the
        // deletion. The pointer is dropped at once, then the wait runs until no top-level window
        // is left, so any other frame a test made must be destroyed too or the wait runs to its
        // limit.
        m_dlg->Destroy();
        m_dlg = nullptr;
        WaitFor([] { return wxTopLevelWindows.empty(); }, 60000);
    }

    std::string SavedFile() const { return ReadTextFile(m_dir.File("PE.xml")); }

    // What the grid shows, row by row.
    Pairs GridRows() const {
        // An empty list appears as one row of two empty strings, so the row count is not the
        // length of the list.
        Pairs rows;
        for (int r = 0; r < m_dlg->m_grid->GetNumberRows(); ++r)
            rows.emplace_back(m_dlg->m_grid->GetCellValue(r, 0).utf8_string(),
                              m_dlg->m_grid->GetCellValue(r, 1).utf8_string());
        return rows;
    }

    void SetBoxes(const std::string& source, const std::string& replacement) {
        m_dlg->m_txtSource->SetValue(wxString::FromUTF8(source));
        m_dlg->m_txtReplace->SetValue(wxString::FromUTF8(replacement));
    }

    // One pair wrapped as a list, so that the boxes compare and print like the grid and the list.
    Pairs Boxes() const {
        return {{m_dlg->m_txtSource->GetValue().utf8_string(),
                 m_dlg->m_txtReplace->GetValue().utf8_string()}};
    }

    // A real mouse click in the middle of a control.
    void ClickOn(wxWindow* window, bool twice = false) {
        wxUIActionSimulator sim;
        const wxSize size = window->GetSize();
        // The pointer's move is handled before the button goes down, so that the press reaches the
        // control now under the pointer. For a control of 80 by 30 the point is (40, 15).
        sim.MouseMove(window->ClientToScreen(wxPoint(size.x / 2, size.y / 2)));
        Settle();
        if (twice)
            sim.MouseDblClick();
        else
            sim.MouseClick();
        Settle();
    }

    void ClickOnCell(int row, int col, bool twice = false) {
        wxGrid* grid = m_dlg->m_grid;
        // A row outside the visible part has no screen position to click, so it is scrolled into
        // view before its rectangle is used.
        grid->MakeCellVisible(row, col);
        Settle();
        const wxRect rect = grid->CellToRect(row, col);
        // CellToRect counts from the grid's unscrolled origin, and CalcScrolledPosition turns that
        // into a position in the visible window. Going 20 pixels in and half a row down keeps the
        // pointer off the cell's edges.
        const wxPoint inWindow =
            grid->CalcScrolledPosition(rect.GetPosition()) + wxPoint(20, rect.height / 2);
        wxUIActionSimulator sim;
        sim.MouseMove(grid->GetGridWindow()->ClientToScreen(inWindow));
        Settle();
        if (twice)
            sim.MouseDblClick();
        else
            sim.MouseClick();
        Settle();
    }

    // A grid notification as the grid sends it, without the grid's own reaction to it.
    void SendGridEvent(wxEventType type, int row, int col) {
        wxGrid* grid = m_dlg->m_grid;
        wxGridEvent event(grid->GetId(), type, grid, row, col);
        // The dialog's handlers run, but no mouse press reaches the grid, so the selection stays
        // as the test made it. That lets a test name one row in the event and select others.
        grid->GetEventHandler()->ProcessEvent(event);
        HandleQueuedEvents();
    }

    void SelectRows(std::initializer_list<int> rows) {
        // SelectRow with true adds to the selection, so without this the rows of an earlier call
        // would stay selected.
        m_dlg->m_grid->ClearSelection();
        for (int r : rows) m_dlg->m_grid->SelectRow(r, true);
    }

    TempDir m_dir;
    frmproeditor* m_dlg = nullptr;
};

TEST_F(ProEditor, EmptyListShowsOneBlankRowWhichTheFirstAddFills) {
    Open({});
    EXPECT_EQ(GridRows(), (Pairs{{"", ""}}));
    SetBoxes("AT&T", "A T and T");
    ClickOn(m_dlg->m_btnAdd);
    EXPECT_EQ(GridRows(), (Pairs{{"AT&T", "A T and T"}}));
    EXPECT_EQ(GetList(), (Pairs{{"AT&T", "A T and T"}}));
    EXPECT_EQ(Boxes(), (Pairs{{"AT&T", "A T and T"}})) << "the boxes keep their text";

    // The same source word again is a second pair, shown in a second row.
    SetBoxes("AT&T", "at and t");
    ClickOn(m_dlg->m_btnAdd);
    const Pairs both = {{"AT&T", "A T and T"}, {"AT&T", "at and t"}};
    EXPECT_EQ(GridRows(), both);
    EXPECT_EQ(GetList(), both);
}

TEST_F(ProEditor, GridShowsEveryPairReadOnlyWithWholeRowSelection) {
    // A pair read from the file may have an empty source word; the rows behind it stay in place.
    const Pairs list = {{"", "blank source"}, {"a", "b"}, {"c", ""}};
    Open(list);
    EXPECT_EQ(GridRows(), list);
    EXPECT_FALSE(m_dlg->m_grid->IsEditable());
    EXPECT_EQ(m_dlg->m_grid->GetSelectionMode(), wxGrid::wxGridSelectRows);
    EXPECT_EQ(m_dlg->GetTitle(), "Pronunciation Editor");
}

TEST_F(ProEditor, AddAndModifyRefuseAnEmptyBox) {
    Open({{"a", "1"}, {"b", "2"}});
    // Row 1 is picked first so that Modify has a valid target. Otherwise it would change nothing
    // for want of a picked row, and the empty boxes would not be what is tested.
    SelectRows({1});
    SendGridEvent(wxEVT_GRID_CELL_LEFT_DCLICK, 1, 0);
    ASSERT_EQ(m_dlg->m_pickedRow, 1);
    const Pairs boxes[] = {{{"", "x"}}, {{"x", ""}}, {{"", ""}}};
    for (const auto& b : boxes) {
        SetBoxes(b[0].first, b[0].second);
        ClickOn(m_dlg->m_btnAdd);
        ClickOn(m_dlg->m_btnModify);
        EXPECT_EQ(GetList(), (Pairs{{"a", "1"}, {"b", "2"}})) << b[0].first << "|" << b[0].second;
        EXPECT_EQ(GridRows(), (Pairs{{"a", "1"}, {"b", "2"}}));
    }
}

TEST_F(ProEditor, DoubleClickPicksTheLastSelectedRowAndModifyChangesIt) {
    Open(kSix);
    SelectRows({1, 3});
    // The event names row 1 while rows 1 and 3 are selected. The picked row must come out as 3, so
    // it is taken from the selection and not from the event.
    SendGridEvent(wxEVT_GRID_CELL_LEFT_DCLICK, 1, 0);
    EXPECT_EQ(m_dlg->m_pickedRow, 3);
    EXPECT_EQ(Boxes(), (Pairs{{"three", "3"}}));

    SetBoxes("three", "tree");
    ClickOn(m_dlg->m_btnModify);
    Pairs expected = kSix;
    expected[3] = {"three", "tree"};
    EXPECT_EQ(GetList(), expected);
    EXPECT_EQ(GridRows(), expected);
    EXPECT_EQ(Boxes(), (Pairs{{"three", "tree"}}));

    // The picked row stays for the next Modify.
    SetBoxes("3", "three");
    ClickOn(m_dlg->m_btnModify);
    expected[3] = {"3", "three"};
    EXPECT_EQ(GetList(), expected);
}

TEST_F(ProEditor, RealDoubleClickOnARowFillsTheBoxes) {
    Open(kSix);
    // Here the grid itself selects row 4 in answer to the mouse, so the pick is tested with a
    // selection that the test did not make. Column 1 shows that a click on the replacement picks
    // the pair as well.
    ClickOnCell(4, 1, true);
    EXPECT_EQ(Boxes(), (Pairs{{"four", "4"}}));
    EXPECT_EQ(m_dlg->m_pickedRow, 4);
}

TEST_F(ProEditor, ModifyWithoutAPickedPairChangesNothing) {
    {
        SCOPED_TRACE("nothing picked yet");
        Open(kSix);
        SetBoxes("x", "y");
        ClickOn(m_dlg->m_btnModify);
        EXPECT_EQ(GetList(), kSix);
        // Each block needs a new dialog, because a picked row lives in the dialog. Open overwrites
        // m_dlg, so the old dialog has to go first; the last block leaves its dialog to TearDown.
        Close();
    }
    {
        SCOPED_TRACE("the picked pair was deleted");
        Open({{"a", "1"}, {"b", "2"}, {"c", "3"}});
        SelectRows({2});
        SendGridEvent(wxEVT_GRID_CELL_LEFT_DCLICK, 2, 0);
        ASSERT_EQ(m_dlg->m_pickedRow, 2);
        // Row 2 is both selected and picked, so this removes the picked pair. Index 2 is now past
        // the end of a list of two, and Modify must neither write there nor append.
        ClickOn(m_dlg->m_btnDelete);
        SetBoxes("x", "y");
        ClickOn(m_dlg->m_btnModify);
        EXPECT_EQ(GetList(), (Pairs{{"a", "1"}, {"b", "2"}}));
        EXPECT_EQ(GridRows(), (Pairs{{"a", "1"}, {"b", "2"}}));
        Close();
    }
    {
        SCOPED_TRACE("the blank row of an empty list");
        Open({});
        SelectRows({0});
        SendGridEvent(wxEVT_GRID_CELL_LEFT_DCLICK, 0, 0);
        // Row 0 exists in the grid but has no pair behind it in the list, so a picked row of 0 is
        // not enough for Modify to go ahead.
        ASSERT_EQ(m_dlg->m_pickedRow, 0);
        SetBoxes("x", "y");
        ClickOn(m_dlg->m_btnModify);
        EXPECT_EQ(GetList(), Pairs{});
        EXPECT_EQ(GridRows(), (Pairs{{"", ""}}));
    }
}

TEST_F(ProEditor, DeleteRemovesExactlyTheSelectedRowsButNeverRowZero) {
    Open(kSix);
    ClickOn(m_dlg->m_btnDelete);
    EXPECT_EQ(GetList(), kSix) << "nothing selected";

    SelectRows({0});
    ClickOn(m_dlg->m_btnDelete);
    EXPECT_EQ(GetList(), kSix) << "only row 0 selected";
    EXPECT_EQ(GridRows(), kSix);

    // Each deletion moves the later rows up. Removing 2 and then 4 without allowing for that would
    // take "five" instead of "four", since "five" stands in row 4 once "two" is gone.
    SelectRows({2, 4});
    ClickOn(m_dlg->m_btnDelete);
    const Pairs left = {{"zero", "0"}, {"one", "1"}, {"three", "3"}, {"five", "5"}};
    EXPECT_EQ(GetList(), left);
    EXPECT_EQ(GridRows(), left);

    // Neighbouring rows, row 0 among them.
    SelectRows({0, 1, 2});
    // The rows are now zero, one, three, five. Rows 1 and 2 go, while row 0 stays although it is
    // selected, which leaves zero and five.
    ClickOn(m_dlg->m_btnDelete);
    EXPECT_EQ(GetList(), (Pairs{{"zero", "0"}, {"five", "5"}}));
    EXPECT_EQ(GridRows(), (Pairs{{"zero", "0"}, {"five", "5"}}));
}

TEST_F(ProEditor, DeleteAllKeepsTheFirstPairAndClosingSavesIt) {
    Open(kSix);
    SetBoxes("kept", "text");
    ClickOn(m_dlg->m_btnDeleteAll);
    EXPECT_EQ(GetList(), (Pairs{{"zero", "0"}}));
    EXPECT_EQ(GridRows(), (Pairs{{"zero", "0"}}));
    EXPECT_EQ(Boxes(), (Pairs{{"kept", "text"}}));
    EXPECT_EQ(SavedFile(), kShipped) << "nothing is written before the dialog goes";
    Close();
    // A load that fails leaves the list in memory as it was, so without this the check below would
    // pass on the old contents.
    SetList({});
    LoadWordXml(wxString::FromUTF8(m_dir.File("PE.xml")));
    EXPECT_EQ(GetList(), (Pairs{{"zero", "0"}}));
}

TEST_F(ProEditor, SingleClickWhileSomethingIsSelectedClearsTheBoxes) {
    // In a grid event the index that does not apply is -1: a column label has no row and a row
    // label has no column. The handler must cope with both.
    struct Case {
        const char* what;
        wxEventType type;
        int row;
        int col;
    } cases[] = {
        {"cell", wxEVT_GRID_CELL_LEFT_CLICK, 2, 1},
        {"column label", wxEVT_GRID_LABEL_LEFT_CLICK, -1, 0},
        {"row label", wxEVT_GRID_LABEL_LEFT_CLICK, 3, -1},
    };
    Open(kSix);
    for (const auto& c : cases) {
        // Drops the selection left by the case before. Each case then sends its event twice: with
        // nothing selected the boxes keep their text, with row 1 selected they are emptied.
        m_dlg->m_grid->ClearSelection();
        SetBoxes("a", "b");
        SendGridEvent(c.type, c.row, c.col);
        EXPECT_EQ(Boxes(), (Pairs{{"a", "b"}})) << c.what << " with nothing selected";
        SelectRows({1});
        SendGridEvent(c.type, c.row, c.col);
        EXPECT_EQ(Boxes(), (Pairs{{"", ""}})) << c.what << " with row 1 selected";
    }
}

TEST_F(ProEditor, RealClickClearsTheBoxesAndStillSelects) {
    Open(kSix);
    // The boxes are cleared only while something is selected, so a row is selected before the
    // click. It is a different row from the one clicked, to show that the selection moves.
    SelectRows({1});
    SetBoxes("a", "b");
    ClickOnCell(2, 0);
    EXPECT_EQ(Boxes(), (Pairs{{"", ""}}));
    EXPECT_TRUE(m_dlg->m_grid->IsInSelection(2, 0)) << "the click went on to the grid";
    EXPECT_FALSE(m_dlg->m_grid->IsInSelection(1, 0));
}

// Receives the speech notifications in place of the main window.
class SpeechListener : public wxFrame {
  public:
    SpeechListener() : wxFrame(nullptr, wxID_ANY, "listener") {
        // A notification of kind 1 gives a word as position and length, which are cut out of
        // `spoken`: in "doctor who", position 7 and length 3 give "who". Kind 2 marks the end of
        // speech.
        Bind(VOX_EVENT_ID_ALL, [this](VoxEvent& e) {
            if (e.kind == 1) words.push_back(spoken.Mid(e.pos, e.len));
            if (e.kind == 2) ++ends;
        });
    }
    // Must hold the text being spoken before the speech starts, or the positions would cut out the
    // wrong characters.
    wxString spoken;
    std::vector<wxString> words;
    int ends = 0;
};

TEST_F(ProEditor, SpeakerPictureSpeaksTheReplacementBox) {
    Open({{"Dr.", "doctor"}});
    auto* listener = new SpeechListener;
    // Speech notifications go to this global window, so the listener has to be in place before the
    // click that starts the speech.
    g_parent = listener;
    listener->spoken = "doctor who";
    SetBoxes("Dr.", "doctor who");
    ClickOn(m_dlg->m_bmpSpeaker);
    EXPECT_TRUE(WaitFor([&] { return listener->ends > 0; }, 60000)) << "speech ended";
    // Each reported position has to cut out a whole word; how many words are reported is left
    // open.
    for (const auto& word : listener->words) EXPECT_TRUE(word == "doctor" || word == "who") << word;
    // Reset before the frame is destroyed, so that nothing is sent to a window that is going away.
    g_parent = nullptr;
    listener->Destroy();
}

TEST_F(ProEditor, ClosingWritesTheListAfterEveryChange) {
    // This root differs from the shipped one in name and attribute. Both must survive the save,
    // while the entries are written anew from memory and numbered W0, W1.
    WriteTextFile(
        m_dir.File("PE.xml"),
        "<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n<Words v=\"2\"><W0><FindWord>a</FindWord>"
        "<ReplaceWord>b</ReplaceWord></W0></Words>\n");
    Open({{"a", "b"}});
    SetBoxes("c & d", "<e>");
    ClickOn(m_dlg->m_btnAdd);
    Close();
    EXPECT_EQ(SavedFile(),
              "<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n"
              "<Words v=\"2\">\n"
              "   <W0>\n"
              "      <FindWord>a</FindWord>\n"
              "      <ReplaceWord>b</ReplaceWord>\n"
              "   </W0>\n"
              "   <W1>\n"
              "      <FindWord>c &amp; d</FindWord>\n"
              "      <ReplaceWord>&lt;e&gt;</ReplaceWord>\n"
              "   </W1>\n"
              "</Words>\n");
}

TEST_F(ProEditor, ModalDialogOnTheStackSavesWhenItGoes) {
    SetList({{"a", "1"}, {"b", "2"}});
    {
        // As the main window opens it: modal, destroyed when the block ends.
        frmproeditor dlg(nullptr, wxID_ANY, _("Pronunciation Editor"));
        // ShowModal returns only once the modal loop ends, so the work is queued beforehand and
        // runs inside that loop. The reference to `dlg` stays valid because the dialog outlives
        // the loop.
        wxTheApp->CallAfter([&dlg] {
            dlg.m_txtSource->SetValue("c");
            dlg.m_txtReplace->SetValue("3");
            wxCommandEvent click(wxEVT_BUTTON, frmproeditor::ID_BTN_ADD);
            dlg.m_btnAdd->GetEventHandler()->ProcessEvent(click);
            dlg.EndModal(wxID_CANCEL);
        });
        dlg.ShowModal();
        // The modal loop has ended but the dialog still exists, so the file is untouched. The save
        // comes with its destruction at the end of this block.
        EXPECT_EQ(SavedFile(), kShipped);
    }
    SetList({});
    LoadWordXml(wxString::FromUTF8(m_dir.File("PE.xml")));
    EXPECT_EQ(GetList(), (Pairs{{"a", "1"}, {"b", "2"}, {"c", "3"}}));
}

// Rows deleted above the picked pair move it up: Modify still changes that pair, and once the
// pair itself is gone it changes none.
TEST_F(ProEditor, ModifyChangesOnlyThePickedPairAfterRowsMoved) {
    Open(kSix);
    SelectRows({3});
    SendGridEvent(wxEVT_GRID_CELL_LEFT_DCLICK, 3, 0);
    ASSERT_EQ(Boxes(), (Pairs{{"three", "3"}}));
    // Row 1 lies above the picked row 3, so deleting it moves "three" to row 2. A picked row left
    // at 3 would make Modify change "four".
    SelectRows({1});
    ClickOn(m_dlg->m_btnDelete);
    SetBoxes("three", "tree");
    ClickOn(m_dlg->m_btnModify);
    const Pairs expected = {
        {"zero", "0"}, {"two", "2"}, {"three", "tree"}, {"four", "4"}, {"five", "5"}};
    EXPECT_EQ(GetList(), expected) << "the pair picked, not the one now in its old row";
    EXPECT_EQ(GridRows(), expected);

    // Delete All keeps only the first pair: a later pick of row 0 is needed to change it.
    ClickOn(m_dlg->m_btnDeleteAll);
    SetBoxes("x", "y");
    ClickOn(m_dlg->m_btnModify);
    EXPECT_EQ(GetList(), (Pairs{{"zero", "0"}}));
}

// Answers one message box and notes that it came: the message follows the dialog's end.
class NotedMessage : public wxExpectModalBase<wxMessageDialog, NotedMessage> {
  public:
    // OnInvoked is const, so the results go out through pointers to the test's own variables,
    // which must outlive the expectation.
    NotedMessage(std::string* text, bool* shown) : m_text(text), m_shown(shown) {}

  protected:
    int OnInvoked(wxMessageDialog* dlg) const override {
        *m_text = dlg->GetMessage().utf8_string();
        EXPECT_EQ(dlg->GetTitle(), "Parlance");
        *m_shown = true;
        // Answers the box as if OK had been pressed, so no real message box waits for a user.
        return wxID_OK;
    }

  private:
    std::string* m_text;
    bool* m_shown;
};

TEST_F(ProEditor, AListFileThatDidNotLoadIsKeptAndEditsGoBesideIt) {
    // One unescaped "&": the whole file fails to load.
    const std::string broken =
        "<?xml version=\"1.0\"?>\n<P><W0><FindWord>AT&T</FindWord><ReplaceWord>A T and T"
        "</ReplaceWord></W0></P>\n";
    WriteTextFile(m_dir.File("PE.xml"), broken);
    SetList({});
    // The failed load has to come before the dialog opens: it is what marks PE.xml as a file that
    // must not be replaced.
    LoadWordXml(wxString::FromUTF8(m_dir.File("PE.xml")));
    {
        SCOPED_TRACE("opened and closed");
        Open({});
        // Without an edit there is nothing to rescue, so neither a message nor a second file may
        // appear.
        EXPECT_NO_DIALOG(Close());
        EXPECT_EQ(SavedFile(), broken);
        EXPECT_FALSE(FileExists(m_dir.File("PE.edited.xml")));
    }
    {
        SCOPED_TRACE("edited");
        Open({});
        SetBoxes("kept", "safe");
        ClickOn(m_dlg->m_btnAdd);
        std::string text;
        bool shown = false;
        // The message comes only after the dialog has ended, so the wait stands inside the watched
        // block. Leaving the block earlier would count as a message that never came.
        wxTEST_DIALOG(
            {
                Close();
                EXPECT_TRUE(WaitFor([&] { return shown; }, 5000));
            },
            NotedMessage(&text, &shown));
        EXPECT_EQ(SavedFile(), broken);
        const std::string kept = m_dir.File("PE.edited.xml");
        EXPECT_EQ(text, "\"" + m_dir.File("PE.xml") +
                            "\" could not be read (not well-formed (invalid token) at line 2), so "
                            "it was left as it is.\n\nYour pronunciation list was saved to \"" +
                            kept + "\".");
        SetList({});
        LoadWordXml(wxString::FromUTF8(kept));
        EXPECT_EQ(GetList(), (Pairs{{"kept", "safe"}}));
    }
}

}  // namespace
