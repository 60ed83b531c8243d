/*
 * Offers three kinds of tag for the text in the main editor: speaker, silence and speed. Each
 * button's handler turns the value of its control into tag text and passes it to InsertTag, which
 * alone touches the shared editor gtxtbox. The speaker list follows the entries of
 * clsvoice().voices by position and is filled again when EVT_VOICES_RELOADED arrives. Destroying
 * the window clears the shared flag IsAddTagFormShow.
 */
#include "ui/main/frmaddtag.h"

#include <wx/bitmap.h>
#include <wx/button.h>
#include <wx/choice.h>
#include <wx/msgdlg.h>
#include <wx/sizer.h>
#include <wx/stattext.h>
#include <wx/textctrl.h>

#include "speech/clsmactts.h"
#include "ui/common/message_caption.h"
#include "ui/main/editor_box.h"
#include "ui/main/main_globals.h"
#include "ui/main/tag_text.h"
#include "ui/common/screen_fit.h"
#include "ui/common/voice_reload.h"

wxIMPLEMENT_DYNAMIC_CLASS(frmaddtag, wxFrame);

// The reload event is taken with wxID_ANY, so it arrives whatever id its sender gave it.
wxBEGIN_EVENT_TABLE(frmaddtag, wxFrame)
    EVT_WINDOW_DESTROY(frmaddtag::OnDestroy)
    EVT_BUTTON(ID_BTN_SPEAKER, frmaddtag::OnButtonSpeakerClick)
    EVT_COMMAND(wxID_ANY, EVT_VOICES_RELOADED, frmaddtag::OnVoicesReloaded)
    EVT_BUTTON(ID_BTN_SILENCE, frmaddtag::OnButtonSilenceClick)
    EVT_BUTTON(ID_BTN_SPEED, frmaddtag::OnButtonSpeedClick)
wxEND_EVENT_TABLE()

    ;

frmaddtag::frmaddtag() {
    Init();
}

// The toolkit sends the destroy event from its base destructor, where this class's event table
// is no longer reached; sending it here lets OnDestroy clear IsAddTagFormShow.
frmaddtag::~frmaddtag() {
    SendDestroyEvent();
}

frmaddtag::frmaddtag(wxWindow* parent, wxWindowID id, const wxString& caption, const wxPoint& pos,
                     const wxSize& size, long style) {
    // Create does not call Init itself. Running it first leaves the control pointers null, not
    // undefined, if the window cannot be made.
    Init();
    Create(parent, id, caption, pos, size, style);
}

bool frmaddtag::Create(wxWindow* parent, wxWindowID id, const wxString& caption, const wxPoint& pos,
                       const wxSize& size, long style) {
    if (!wxFrame::Create(parent, id, caption, pos, size, style, "frame")) return false;
    CreateControls();
    // Without a size from the caller the window takes the size its controls ask for.
    if (size == wxDefaultSize) GetSizer()->SetSizeHints(this);
    FitOnScreen(this);
    // The voices are filled in after the window has been sized, so long voice names have no part
    // in its width.
    formload();
    return true;
}

void frmaddtag::Init() {
    btnspeaker = nullptr;
    cbospeaker = nullptr;
    btnsilence = nullptr;
    txtsilence = nullptr;
    btnspeed = nullptr;
    cbospeed = nullptr;
}

void frmaddtag::CreateControls() {
    auto* top = new wxBoxSizer(wxHORIZONTAL);
    SetSizer(top);

    auto* speakerColumn = new wxBoxSizer(wxVERTICAL);
    top->Add(speakerColumn);
    btnspeaker = new wxButton(this, ID_BTN_SPEAKER, _("Insert Speaker Tag"));
    speakerColumn->Add(btnspeaker, 0, wxALIGN_CENTER_HORIZONTAL | wxALL, 5);
    cbospeaker = new wxChoice(this, ID_CHOICE_SPEAKER);
    speakerColumn->Add(cbospeaker, 0, wxEXPAND | wxALL, 5);

    auto* silenceColumn = new wxBoxSizer(wxVERTICAL);
    top->Add(silenceColumn);
    btnsilence = new wxButton(this, ID_BTN_SILENCE, _("Insert Silence Tag"));
    silenceColumn->Add(btnsilence, 0, wxALIGN_CENTER_HORIZONTAL | wxALL, 5);
    auto* silenceRow = new wxBoxSizer(wxHORIZONTAL);
    silenceColumn->Add(silenceRow, 0, wxEXPAND);
    txtsilence = new wxTextCtrl(this, ID_TXT_SILENCE, "1");
    // Five characters are just enough for 99999, the top of the range named in the message of
    // OnButtonSilenceClick.
    txtsilence->SetMaxLength(5);
    silenceRow->Add(txtsilence, 1, wxALIGN_CENTER_VERTICAL | wxLEFT | wxRIGHT, 5);
    silenceRow->Add(new wxStaticText(this, wxID_STATIC, _("Seconds")), 0, wxALIGN_CENTER_VERTICAL);

    auto* speedColumn = new wxBoxSizer(wxVERTICAL);
    top->Add(speedColumn);
    btnspeed = new wxButton(this, ID_BTN_SPEED, _("Insert Speed Tag"));
    speedColumn->Add(btnspeed, 0, wxALIGN_CENTER_HORIZONTAL | wxALL, 5);
    wxArrayString speeds;
    // Steps run upwards without gaps, so an entry's index is its step plus 10: index 0 is -10,
    // index 10 is 0, index 20 is 10. OnButtonSpeedClick counts on this.
    for (int k = -10; k <= 10; ++k) speeds.Add(wxString::Format("%d", k));
    cbospeed = new wxChoice(this, ID_CHOICE_SPEED, wxDefaultPosition, wxDefaultSize, speeds);
    cbospeed->SetStringSelection("1");
    speedColumn->Add(cbospeed, 0, wxEXPAND | wxALL, 5);
}

// Appends the names in the order of the entries, without sorting, because OnButtonSpeakerClick
// uses the list index as an index into them. With no voices loaded the list stays empty and
// nothing is selected.
void frmaddtag::formload() {
    cbospeaker->Clear();
    if (clsvoice().voices)
        for (const VoiceInfo& voice : clsvoice().voices->entries) cbospeaker->Append(voice.name);
    if (cbospeaker->GetCount() > 0) cbospeaker->SetSelection(0);
}

void frmaddtag::OnVoicesReloaded(wxCommandEvent&) {
    // The speaker picked for the next tag stays picked where it is now.
    const wxString picked = cbospeaker->GetStringSelection();
    formload();
    // The old index may now belong to another voice, so the pick is found again by its name, upper
    // and lower case told apart. If that voice is gone, or nothing was picked, the first entry
    // chosen by formload stays selected.
    const int at = picked.empty() ? wxNOT_FOUND : cbospeaker->FindString(picked, true);
    if (at != wxNOT_FOUND) cbospeaker->SetSelection(at);
}

wxBitmap frmaddtag::GetBitmapResource(const wxString&) {
    return wxNullBitmap;
}

void frmaddtag::OnDestroy(wxWindowDestroyEvent& event) {
    // Destroy events climb from child windows to their parents, so one from a control can arrive
    // here too. Only the window's own may clear the flag.
    if (event.GetEventObject() == this) IsAddTagFormShow = false;
    event.Skip();
}

// Does nothing when there is no editor or the user is locked out. The lock has to be tested here
// because InsertAtCaret is a program edit and would pass it; for the same reason the modified mark
// is set by hand afterwards.
void frmaddtag::InsertTag(const wxString& tag) {
    // While reading, the spoken offsets point into the text as it was handed over.
    if (!gtxtbox || !gtxtbox->IsUserEditable()) return;
    // Insert at the caret; a selection around it is kept, not overwritten.
    gtxtbox->SetCharInsertionPoint(gtxtbox->CharInsertionPoint());
    gtxtbox->InsertAtCaret(tag);
    // Otherwise Save would skip the tags and closing would not ask.
    gtxtbox->SetDocModified(true);
}

void frmaddtag::OnButtonSpeakerClick(wxCommandEvent&) {
    const int i = cbospeaker->GetSelection();
    // The list is a copy made by formload, while the name is taken from the voices as they are
    // now, so the index is checked against their present number before it is used.
    if (i == wxNOT_FOUND || !clsvoice().voices ||
        static_cast<size_t>(i) >= clsvoice().voices->entries.size())
        return;
    InsertTag(SpeakerTag(clsvoice().voices->entries[static_cast<size_t>(i)].name));
}

void frmaddtag::OnButtonSilenceClick(wxCommandEvent&) {
    long milliseconds = 0;
    // CheckSilence judges the typed text and also fills in `milliseconds`, which is used only when
    // the answer is Valid. Text that is not a number ends quietly, a number out of range brings a
    // message, and neither inserts a tag.
    switch (CheckSilence(txtsilence->GetValue(), milliseconds)) {
        case SilenceInput::NotANumber:
            return;
        case SilenceInput::OutOfRange:
            wxMessageBox(_("Please put in a number rom among 1 - 99999"), MessageCaption(),
                         wxOK | wxCENTRE, nullptr);
            return;
        case SilenceInput::Valid:
            InsertTag(SilenceTag(milliseconds));
            return;
    }
}

void frmaddtag::OnButtonSpeedClick(wxCommandEvent&) {
    const int i = cbospeed->GetSelection();
    if (i == wxNOT_FOUND) return;
    // Turns the index back into the step: the entry "1", selected at the start, has index 11 and
    // gives 11 - 10 = 1. SpeedPercent then converts the step to the figure the tag carries.
    InsertTag(SpeedTag(SpeedPercent(i - 10)));
}
