/*
 * Edits the pronunciation list held in memory through a grid and two text boxes, and saves it when
 * the dialog is destroyed. The button handlers change the global WordReplace array at once through
 * ModifyWordPE and DeleteWordPE, so there is no working copy and no way to cancel. Grid row r
 * stands for pair r: adding and modifying redraw the grid from the array, while deleting removes
 * the same index from both. A double click copies a row into the boxes and remembers it in
 * m_pickedRow, which later decides what Modify changes. Init must run before Create, since
 * SaveAndStop tells a built dialog from an unbuilt one by m_grid.
 */
#include "pronunciation/ui/frmproeditor.h"

#include <wx/app.h>
#include <wx/bitmap.h>
#include <wx/button.h>
#include <wx/filename.h>
#include <wx/generic/statbmpg.h>
#include <wx/grid.h>
#include <wx/log.h>
#include <wx/msgdlg.h>
#include <wx/sizer.h>
#include <wx/stattext.h>
#include <wx/textctrl.h>

#include "ui/common/dialog_keys.h"
#include "ui/common/message_caption.h"
#include "base/globals.h"
#include "pronunciation/pronunciation_store.h"
#include "speech/clsmactts.h"
#include "ui/common/picture_button.h"
#include "ui/common/pictures.h"
#include "ui/common/screen_fit.h"

// Creation by class name goes through the default constructor, which builds no window; Create has
// to follow.
wxIMPLEMENT_DYNAMIC_CLASS(frmproeditor, wxDialog);

wxBEGIN_EVENT_TABLE(frmproeditor, wxDialog)
    EVT_GRID_CMD_CELL_LEFT_CLICK(ID_GRID, frmproeditor::OnGridCellLeftClick)
    EVT_GRID_CMD_LABEL_LEFT_CLICK(ID_GRID, frmproeditor::OnGridLabelLeftClick)
    EVT_GRID_CMD_CELL_LEFT_DCLICK(ID_GRID, frmproeditor::OnGridCellLeftDClick)
    EVT_BUTTON(ID_BTN_DELETE, frmproeditor::OnButtonDeleteClick)
    EVT_BUTTON(ID_BTN_DELETE_ALL, frmproeditor::OnButtonDeleteAllClick)
    EVT_BUTTON(ID_BTN_ADD, frmproeditor::OnButtonAddClick)
    EVT_BUTTON(ID_BTN_MODIFY, frmproeditor::OnButtonModifyClick)
wxEND_EVENT_TABLE()

frmproeditor::frmproeditor() {
    Init();
}

frmproeditor::frmproeditor(wxWindow* parent, wxWindowID id, const wxString& caption,
                           const wxPoint& pos, const wxSize& size, long style) {
    Init();
    Create(parent, id, caption, pos, size, style);
}

frmproeditor::~frmproeditor() {
    // Destroying the dialog saves the list here: the toolkit's own destroy notification is sent
    // from the base class destructor, when this class's handlers can no longer run.
    SaveAndStop();
}

// Builds the window, then its controls, then fills the grid, which therefore has to exist before
// formload. When the base Create fails, m_grid is still null and the destructor writes nothing.
bool frmproeditor::Create(wxWindow* parent, wxWindowID id, const wxString& caption,
                          const wxPoint& pos, const wxSize& size, long style) {
    // Keeps command events of the controls, such as button clicks, from travelling on to the
    // parent window's handlers.
    SetExtraStyle(wxWS_EX_BLOCK_EVENTS);
    if (!wxDialog::Create(parent, id, caption, pos, size, style)) return false;
    CloseOnEscape(this);
    CreateControls();
    if (GetSizer()) GetSizer()->SetSizeHints(this);
    FitOnScreen(this);
    formload();
    return true;
}

void frmproeditor::Init() {
    m_grid = nullptr;
    m_btnDelete = nullptr;
    m_btnDeleteAll = nullptr;
    m_txtSource = nullptr;
    m_txtReplace = nullptr;
    m_bmpSpeaker = nullptr;
    m_btnAdd = nullptr;
    m_btnModify = nullptr;
    m_pickedRow = -1;
}

void frmproeditor::CreateControls() {
    const int labelFlags = wxALIGN_CENTER_VERTICAL | wxLEFT | wxRIGHT | wxBOTTOM;
    auto* top = new wxBoxSizer(wxVERTICAL);
    SetSizer(top);

    top->Add(new wxStaticText(this, wxID_STATIC, _("Pronunciation:")), 0,
             wxALIGN_LEFT | wxLEFT | wxRIGHT | wxTOP, 5);

    m_grid = new wxGrid(this, ID_GRID, wxDefaultPosition, wxSize(500, 200),
                        wxSUNKEN_BORDER | wxHSCROLL | wxVSCROLL);
    m_grid->SetDefaultColSize(210);
    m_grid->SetDefaultRowSize(25);
    m_grid->SetColLabelSize(25);
    m_grid->SetRowLabelSize(50);
    // The 20 rows are only a start: RefreshGrid cuts or extends them to the list. Selection works
    // by whole rows, so the handlers can test column 0 alone to learn whether a row is selected.
    m_grid->CreateGrid(20, 2, wxGrid::wxGridSelectRows);
    m_grid->SetColLabelValue(0, _("Word"));
    m_grid->SetColLabelValue(1, _("Say as"));
    // Proportion 1 gives the grid the extra height when the dialog grows; the rows below it have 0
    // and keep theirs.
    top->Add(m_grid, 1, wxGROW | wxLEFT | wxRIGHT | wxBOTTOM, 5);

    auto* deleteRow = new wxBoxSizer(wxHORIZONTAL);
    top->Add(deleteRow, 0, wxGROW | wxALL, 5);
    m_btnDelete = new wxButton(this, ID_BTN_DELETE, _("Delete"));
    deleteRow->Add(m_btnDelete, 0, labelFlags, 5);
    m_btnDeleteAll = new wxButton(this, ID_BTN_DELETE_ALL, _("Delete All"));
    deleteRow->Add(m_btnDeleteAll, 0, labelFlags, 5);
    // A stretching spacer takes up the spare width, so both buttons stay at the left.
    deleteRow->Add(5, 5, 1, labelFlags, 5);

    auto* compose = new wxBoxSizer(wxVERTICAL);
    top->Add(compose, 0, wxALIGN_LEFT | wxALL, 5);

    auto* sourceRow = new wxBoxSizer(wxHORIZONTAL);
    compose->Add(sourceRow);
    sourceRow->Add(new wxStaticText(this, wxID_STATIC, _("Source Word")), 0, labelFlags, 5);
    sourceRow->Add(12, 5, 0, labelFlags, 5);
    m_txtSource =
        new wxTextCtrl(this, ID_TXT_SOURCE, wxString(), wxDefaultPosition, wxSize(150, -1));
    sourceRow->Add(m_txtSource, 0, labelFlags, 5);

    auto* replaceRow = new wxBoxSizer(wxHORIZONTAL);
    compose->Add(replaceRow);
    replaceRow->Add(new wxStaticText(this, wxID_STATIC, _("Replace Word")), 0, labelFlags, 5);
    replaceRow->Add(5, 5, 0, labelFlags, 5);
    m_txtReplace =
        new wxTextCtrl(this, ID_TXT_REPLACE, wxString(), wxDefaultPosition, wxSize(150, -1));
    replaceRow->Add(m_txtReplace, 0, labelFlags, 5);
    // A generic picture is a window of its own, so it receives mouse clicks on every platform.
    m_bmpSpeaker = new PictureButton(this, ID_BMP_SPEAKER, GetBitmapResource("laba_normal.png"),
                                     _("Listen"), wxDefaultPosition, wxSize(24, 24), 0);
    replaceRow->Add(m_bmpSpeaker, 0, labelFlags, 5);

    auto* addRow = new wxBoxSizer(wxHORIZONTAL);
    compose->Add(addRow);
    m_btnAdd = new wxButton(this, ID_BTN_ADD, _("Add to list"));
    addRow->Add(m_btnAdd, 0, labelFlags, 5);
    m_btnModify = new wxButton(this, ID_BTN_MODIFY, _("Modify"));
    addRow->Add(m_btnModify, 0, labelFlags, 5);

    // Mouse events do not propagate to the parent as button commands do, so an entry in the
    // dialog's event table would not see this click. The handler is bound to the picture itself.
    m_bmpSpeaker->Bind(wxEVT_LEFT_DOWN, &frmproeditor::OnLeftDown_ID_BMP_SPEAKER, this);
}

void frmproeditor::formload() {
    RefreshGrid();
}

wxBitmapBundle frmproeditor::GetBitmapResource(const wxString& name) {
    return LoadPicture(name);
}

void frmproeditor::RefreshGrid() {
    m_grid->BeginBatch();
    // The row that survives the next step would otherwise keep its old text when the list is
    // empty. With 3 pairs and 20 rows, the grid shrinks to 1 row and then grows by 2; with no
    // pairs, one blank row is left.
    m_grid->ClearGrid();
    if (m_grid->GetNumberRows() > 1) m_grid->DeleteRows(1, m_grid->GetNumberRows() - 1);
    // Row k is filled from pair k directly: filling "the blank row 0" again would let a pair
    // whose source word is empty be overwritten by the next one and shift every row after it.
    if (WordReplaceLen > 1) m_grid->AppendRows(WordReplaceLen - 1);
    for (int i = 0; i < WordReplaceLen; ++i) {
        m_grid->SetCellValue(i, 0, WordReplace[i].find);
        m_grid->SetCellValue(i, 1, WordReplace[i].replace);
    }
    // Cells only display the list. Text typed into a cell would not reach WordReplace, so changes
    // go through the boxes.
    m_grid->EnableEditing(false);
    m_grid->EndBatch();
}

// Runs before the grid handles the click, so it sees the selection as it was before: a first click
// with nothing selected leaves the boxes alone. m_pickedRow is not touched.
void frmproeditor::ClearBoxesIfSelection() {
    if (!m_grid->IsSelection()) return;
    m_txtSource->SetValue(wxString());
    m_txtReplace->SetValue(wxString());
}

void frmproeditor::OnGridCellLeftClick(wxGridEvent& event) {
    ClearBoxesIfSelection();
    // Without Skip the grid would take the click as handled and not select the row.
    event.Skip();
}

void frmproeditor::OnGridLabelLeftClick(wxGridEvent& event) {
    ClearBoxesIfSelection();
    event.Skip();
}

// The first click of the pair has already selected the row, so the selection tells which one to
// pick. With rows 2 and 5 selected, the search from the bottom picks 5.
void frmproeditor::OnGridCellLeftDClick(wxGridEvent& event) {
    if (m_grid->IsSelection()) {
        // The last selected row wins.
        for (int row = m_grid->GetNumberRows() - 1; row >= 0; --row) {
            if (!m_grid->IsInSelection(row, 0)) continue;
            m_pickedRow = row;
            m_txtSource->SetValue(m_grid->GetCellValue(row, 0));
            m_txtReplace->SetValue(m_grid->GetCellValue(row, 1));
            break;
        }
    }
    event.Skip();
}

void frmproeditor::OnButtonDeleteClick(wxCommandEvent&) {
    if (!m_grid->IsSelection()) return;
    m_grid->BeginBatch();
    // Row 0 always stays; after a deletion the same index holds the next row.
    int row = 1;
    int removedBeforePick = 0;
    bool pickRemoved = false;
    // `row` is the present index and `original` the one before any deletion, which is what
    // m_pickedRow refers to. With rows 1 and 3 of 0 to 4 selected and 4 picked, both deletions lie
    // before the pick, so it becomes 4 - 2 = 2.
    for (int original = 1; row < m_grid->GetNumberRows(); ++original) {
        if (m_grid->IsInSelection(row, 0)) {
            m_grid->DeleteRows(row, 1);
            // DeleteWordPE needs an index inside the list: it allocates one pair fewer and leaves
            // out just the matching one.
            if (row < WordReplaceLen) DeleteWordPE(row);
            if (original < m_pickedRow) ++removedBeforePick;
            if (original == m_pickedRow) pickRemoved = true;
        } else {
            ++row;
        }
    }
    m_grid->EndBatch();
    FollowPickedPair(pickRemoved, removedBeforePick);
}

// Pair 0 stays in the list together with row 0. The others go from the end, so a list of 4 loses
// indexes 3, 2 and 1.
void frmproeditor::OnButtonDeleteAllClick(wxCommandEvent&) {
    if (m_grid->GetNumberRows() > 1) m_grid->DeleteRows(1, m_grid->GetNumberRows() - 1);
    while (WordReplaceLen > 1) DeleteWordPE(WordReplaceLen - 1);
    // A pick on row 0 survives; one further down went with its pair.
    FollowPickedPair(m_pickedRow > 0, 0);
}

void frmproeditor::FollowPickedPair(bool removed, int removedBefore) {
    // Modify must change the pair that was picked, which moved up with the rows deleted before
    // it, or none at all once it is gone.
    if (removed)
        m_pickedRow = -1;
    else if (m_pickedRow > 0)
        m_pickedRow -= removedBefore;
}

// Appends without looking for an equal source word, so duplicates are possible. An empty box makes
// the click do nothing. Existing indexes do not move, so m_pickedRow stays valid.
void frmproeditor::OnButtonAddClick(wxCommandEvent&) {
    const wxString source = m_txtSource->GetValue();
    const wxString replacement = m_txtReplace->GetValue();
    if (source.empty() || replacement.empty()) return;
    ModifyWordPE(-1, source, replacement);
    RefreshGrid();
}

void frmproeditor::OnButtonModifyClick(wxCommandEvent&) {
    const wxString source = m_txtSource->GetValue();
    const wxString replacement = m_txtReplace->GetValue();
    if (source.empty() || replacement.empty()) return;
    // Nothing picked yet, the picked pair deleted, or the blank row of an empty list: no pair
    // to change (and -1 would append).
    if (m_pickedRow < 0 || m_pickedRow >= WordReplaceLen) return;
    // Overwriting keeps the order of the list, so the same pair can be modified again without
    // another pick.
    ModifyWordPE(m_pickedRow, source, replacement);
    RefreshGrid();
}

// Speaks what the replacement box holds now, so a word can be heard before it is added. The voice
// and rate are set from the globals on each click, ahead of Speak.
void frmproeditor::OnLeftDown_ID_BMP_SPEAKER(wxMouseEvent& event) {
    clsvoice().SetVoice(g_readerindex);
    clsvoice().SetRate(g_speed);
    clsvoice().Speak(m_txtReplace->GetValue(), clsmactts::kAsWritten);
    event.Skip();
}

// Saves the list, stops speech and reports a save that did not reach the list's own file. Saved
// and LeftAlone leave the message empty and show nothing, since no edits are at stake.
void frmproeditor::SaveAndStop() {
    // Only a dialog that was built may write: an empty default-constructed one must not wipe
    // the file.
    if (!m_grid) return;
    const wxString path = PronunciationListPath();
    const PeSaveOutcome outcome = SaveWordXml(path);
    clsvoice().Stop();
    wxString message;
    if (outcome.kind == PeSaveOutcome::Kind::KeptBeside)
        message = wxString::Format(_("\"%s\" could not be read (%s), so it was left as it is.\n\n"
                                     "Your pronunciation list was saved to \"%s\"."),
                                   path, wxString::FromUTF8(outcome.reason),
                                   wxString::FromUTF8(outcome.keptPath));
    else if (outcome.kind == PeSaveOutcome::Kind::KeptElsewhere)
        message = wxString::Format(_("Could not save the pronunciation list to \"%s\": %s.\n\n"
                                     "Your pronunciation list was saved to \"%s\"."),
                                   path, wxString::FromUTF8(outcome.reason),
                                   wxString::FromUTF8(outcome.keptPath));
    else if (outcome.kind == PeSaveOutcome::Kind::Failed)
        message = wxString::Format(_("Could not save the pronunciation list to \"%s\": %s."), path,
                                   wxString::FromUTF8(outcome.reason));
    // The dialog is being destroyed: the message comes once it has gone.
    if (!message.empty() && wxTheApp)
        wxTheApp->CallAfter(
            [message] { wxMessageBox(message, MessageCaption(), wxOK | wxICON_WARNING); });
}
