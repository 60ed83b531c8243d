/*
 * Searches and changes the text of the editor that gtxtbox points to. Find and Replace start at
 * findform and store the position for the next search there; because their handlers also destroy
 * the window, this shared value is what lets a newly opened one go on where the last stopped.
 * Replace all works on the whole text and leaves findform alone. FindFrom, ReplaceFrom and
 * ReplaceEvery do the matching on a string, and the handlers apply the result to the editor.
 */
#include "ui/main/frmfind.h"

#include <wx/bitmap.h>
#include <wx/button.h>
#include <wx/sizer.h>
#include <wx/stattext.h>
#include <wx/textctrl.h>

#include "ui/main/editor_box.h"
#include "ui/logic/find_replace.h"
#include "ui/main/main_globals.h"
#include "ui/common/screen_fit.h"

wxIMPLEMENT_DYNAMIC_CLASS(frmfind, wxFrame);

wxBEGIN_EVENT_TABLE(frmfind, wxFrame)
    EVT_WINDOW_DESTROY(frmfind::OnDestroy)
    EVT_BUTTON(ID_BTN_FIND, frmfind::OnButtonFindClick)
    EVT_TEXT_ENTER(ID_TXT_FIND, frmfind::OnButtonFindClick)
    EVT_TEXT_ENTER(ID_TXT_REPLACE, frmfind::OnButtonFindClick)
    EVT_BUTTON(ID_BTN_REPLACE, frmfind::OnButtonReplaceClick)
    EVT_BUTTON(ID_BTN_CANCEL, frmfind::OnButtonCancelClick)
    EVT_BUTTON(ID_BTN_REPLACEALL, frmfind::OnButtonReplaceallClick)
wxEND_EVENT_TABLE()

    ;

frmfind::frmfind() {
    Init();
}

// The toolkit sends the destroy event from its base destructor, where this class's event table
// is no longer reached; sending it here lets OnDestroy clear IsFindFormShow.
frmfind::~frmfind() {
    SendDestroyEvent();
}

frmfind::frmfind(wxWindow* parent, wxWindowID id, const wxString& caption, const wxPoint& pos,
                 const wxSize& size, long style) {
    Init();
    Create(parent, id, caption, pos, size, style);
}

bool frmfind::Create(wxWindow* parent, wxWindowID id, const wxString& caption, const wxPoint& pos,
                     const wxSize& size, long style) {
    if (!wxFrame::Create(parent, id, caption, pos, size, style, "frame")) return false;
    CreateControls();
    FitOnScreen(this);
    // Runs last, so its 400 by 200 replaces the size passed in: OnFindClick in frmmain asks for
    // 400 by 160 and this still sets 400 by 200.
    formload();
    return true;
}

// Runs before Create, so that the control pointers are null rather than indeterminate until
// CreateControls fills them.
void frmfind::Init() {
    lblfind = nullptr;
    txtfind = nullptr;
    lblreplace = nullptr;
    txtreplace = nullptr;
    btnfind = nullptr;
    btnreplace = nullptr;
    btncancel = nullptr;
    btnreplaceall = nullptr;
}

void frmfind::CreateControls() {
    auto* top = new wxBoxSizer(wxHORIZONTAL);
    SetSizer(top);

    auto* boxes = new wxBoxSizer(wxVERTICAL);
    top->Add(boxes, 1, wxALIGN_CENTER_VERTICAL | wxALL, 5);

    auto* findRow = new wxBoxSizer(wxHORIZONTAL);
    boxes->Add(findRow, 0, wxEXPAND);
    lblfind = new wxStaticText(this, wxID_STATIC, _("Find"));
    findRow->Add(lblfind, 0, wxALIGN_CENTER_VERTICAL | wxALL, 5);
    findRow->Add(20, 5, 0, wxALIGN_CENTER_VERTICAL);
    // Enter in either box runs Find, the window's main button.
    txtfind = new wxTextCtrl(this, ID_TXT_FIND, wxEmptyString, wxDefaultPosition, wxDefaultSize,
                             wxTE_PROCESS_ENTER);
    findRow->Add(txtfind, 1, wxALIGN_CENTER_VERTICAL | wxALL, 5);

    auto* replaceRow = new wxBoxSizer(wxHORIZONTAL);
    boxes->Add(replaceRow, 0, wxEXPAND);
    lblreplace = new wxStaticText(this, wxID_STATIC, _("Replace"));
    replaceRow->Add(lblreplace, 0, wxALIGN_CENTER_VERTICAL | wxALL, 5);
    replaceRow->Add(3, 5, 0, wxALIGN_CENTER_VERTICAL);
    txtreplace = new wxTextCtrl(this, ID_TXT_REPLACE, wxEmptyString, wxDefaultPosition,
                                wxDefaultSize, wxTE_PROCESS_ENTER);
    replaceRow->Add(txtreplace, 1, wxALIGN_CENTER_VERTICAL | wxALL, 5);

    auto* buttons = new wxBoxSizer(wxVERTICAL);
    top->Add(buttons, 0, wxALIGN_CENTER_VERTICAL | wxALL, 5);
    const wxSize buttonSize(95, -1);
    btnfind = new wxButton(this, ID_BTN_FIND, _("Find"), wxDefaultPosition, buttonSize);
    buttons->Add(btnfind, 0, wxALL, 5);
    btnreplace = new wxButton(this, ID_BTN_REPLACE, _("Replace"), wxDefaultPosition, buttonSize);
    buttons->Add(btnreplace, 0, wxALL, 5);
    btncancel = new wxButton(this, ID_BTN_CANCEL, _("Cancel"), wxDefaultPosition, buttonSize);
    buttons->Add(btncancel, 0, wxALL, 5);
    btnreplaceall =
        new wxButton(this, ID_BTN_REPLACEALL, _("Replace all"), wxDefaultPosition, buttonSize);
    buttons->Add(btnreplaceall, 0, wxALL, 5);
}

void frmfind::formload() {
    SetSize(wxSize(400, 200));
}

wxBitmap frmfind::GetBitmapResource(const wxString&) {
    return wxNullBitmap;
}

void frmfind::OnDestroy(wxWindowDestroyEvent& event) {
    // Destroy events are command events and travel up from child windows, so the handler can also
    // see those of the boxes and buttons. Only the frame's own may clear the flag that keeps
    // OnFindClick from opening a second window.
    if (event.GetEventObject() == this) IsFindFormShow = false;
    event.Skip();
}

void frmfind::OnButtonFindClick(wxCommandEvent&) {
    // The main window's destructor sets gtxtbox to null when it pointed to its editor; with no
    // editor the button just closes the window.
    if (gtxtbox) {
        const FindOutcome found = FindFrom(gtxtbox->GetText(), findform, txtfind->GetValue());
        if (found.found) {
            gtxtbox->SelectChars(found.selectFrom, found.selectTo);
            gtxtbox->Refresh();
            gtxtbox->Update();
        }
        // Stored whether or not there was a match, so the next search starts where FindFrom says
        // in both cases.
        findform = static_cast<int>(found.nextStart);
    }
    // A frame is not deleted here but later, at idle time, so the handler can still return through
    // its own window.
    Destroy();
}

void frmfind::OnButtonReplaceClick(wxCommandEvent&) {
    if (gtxtbox) {
        const wxString with = txtreplace->GetValue();
        const ReplaceOutcome r =
            ReplaceFrom(gtxtbox->GetText(), findform, txtfind->GetValue(), with);
        if (r.replaced) {
            // Measured by the new text, not the old: with r.from at 10 and a five-letter
            // replacement, the old characters go, the five are inserted at 10, and 10 to 15 end up
            // selected.
            const long withEnd = r.from + static_cast<long>(with.length());
            // One undo step for the whole replacement.
            gtxtbox->BeginUndoAction();
            gtxtbox->RemoveChars(r.from, r.to);
            gtxtbox->SetCharInsertionPoint(r.from);
            gtxtbox->InsertAtCaret(with);
            gtxtbox->EndUndoAction();
            gtxtbox->SelectChars(r.from, withEnd);
            gtxtbox->SetFocus();
            // Otherwise Save would skip the replaced text and closing would not ask.
            gtxtbox->SetDocModified(true);
            findform = static_cast<int>(r.nextStart);
        }
    }
    Destroy();
}

void frmfind::OnButtonCancelClick(wxCommandEvent&) {
    Destroy();
}

void frmfind::OnButtonReplaceallClick(wxCommandEvent&) {
    if (gtxtbox) {
        size_t count = 0;
        const wxString result =
            ReplaceEvery(gtxtbox->GetText(), txtfind->GetValue(), txtreplace->GetValue(), &count);
        // Without a match the editor is not touched, so the text and its modified mark stay as
        // they were.
        if (count > 0) {
            gtxtbox->ProgramSetText(result, false);
            gtxtbox->SetDocModified(true);
        }
    }
    Destroy();
}
