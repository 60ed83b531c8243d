/*
 * Builds a small dialog whose controls write straight into the shared globals g_readerindex,
 * g_speed and g_wc, with no OK step to confirm them. Create makes the window, then the controls,
 * and then calls formload to copy the globals into them. A voice or speed change goes first to the
 * global, next to the main window's matching control, and last to the speech engine unless an
 * export is running. The keep-above box is the exception: it changes nothing here and is read from
 * outside through KeepsAbove.
 */
#include "ui/mini/frmminiset.h"

#include <wx/checkbox.h>
#include <wx/choice.h>
#include <wx/scrolbar.h>
#include <wx/sizer.h>
#include <wx/stattext.h>

#include "ui/common/dialog_keys.h"
#include "ui/common/scroll_bar_keys.h"
#include "base/globals.h"
#include "speech/clsmactts.h"
#include "ui/mini/frmmini.h"
#include "ui/mini/mini_globals.h"
#include "ui/mini/mini_rules.h"
#include "ui/common/screen_fit.h"
#include "ui/common/voice_reload.h"

namespace {

constexpr int ID_CHOICE_READER = 10047;
constexpr int ID_SCROLLBAR_MINISPEED = 10048;
constexpr int ID_CHECKBOX = 10052;
constexpr int ID_CHECKBOX_ABOVE = 10053;

// Voice and speed act on the MiniBoard's reading from its next word, as its hotkeys do; a file
// being written keeps what it was started with.
bool ReadingTakesChanges() {
    // With no MiniBoard open thismini is null and the answer is true, so the engine takes the
    // change.
    return !(thismini && thismini->IsExporting());
}

}  // namespace

wxIMPLEMENT_DYNAMIC_CLASS(frmminiset, wxDialog);

wxBEGIN_EVENT_TABLE(frmminiset, wxDialog)
    EVT_CHOICE(ID_CHOICE_READER, frmminiset::OnChoiceReaderSelected)
    EVT_COMMAND(wxID_ANY, EVT_VOICES_RELOADED, frmminiset::OnVoicesReloaded)
    EVT_COMMAND_SCROLL(ID_SCROLLBAR_MINISPEED, frmminiset::OnScrollbarMinispeedScroll)
    EVT_CHECKBOX(ID_CHECKBOX, frmminiset::OnCheckboxClick)
wxEND_EVENT_TABLE()

frmminiset::frmminiset() {
    Init();
}

frmminiset::frmminiset(wxWindow* parent, wxWindowID id, const wxString& caption, const wxPoint& pos,
                       const wxSize& size, long style) {
    Init();
    Create(parent, id, caption, pos, size, style);
}

bool frmminiset::Create(wxWindow* parent, wxWindowID id, const wxString& caption,
                        const wxPoint& pos, const wxSize& size, long style) {
    // Command events stop at this dialog, so the Skip() calls in its handlers do not carry them on
    // to the parent window.
    SetExtraStyle(wxWS_EX_BLOCK_EVENTS);
    if (!wxDialog::Create(parent, id, caption, pos, size, style)) return false;
    CloseOnEscape(this);
    CreateControls();
    if (GetSizer()) GetSizer()->SetSizeHints(this);
    FitOnScreen(this);
    // Loading comes after CreateControls because it writes to the controls through their pointers,
    // which are null until then.
    formload();
    return true;
}

void frmminiset::Init() {
    m_reader = nullptr;
    m_speedValue = nullptr;
    m_speed = nullptr;
    m_watch = nullptr;
}

void frmminiset::CreateControls() {
    auto* rows = new wxBoxSizer(wxVERTICAL);
    SetSizer(rows);
    const int item = wxALL | wxALIGN_CENTER_VERTICAL;

    auto* row1 = new wxBoxSizer(wxHORIZONTAL);
    rows->Add(row1, 0, wxEXPAND | wxALL, 5);
    row1->Add(new wxStaticText(this, wxID_STATIC, _("Reader:")), 0, item, 5);
    row1->Add(40, 5, 0, item, 5);
    m_reader = new SpeakerChoice(this, ID_CHOICE_READER, wxDefaultPosition, wxSize(130, -1));
    row1->Add(m_reader, 1, item, 5);

    auto* row2 = new wxBoxSizer(wxHORIZONTAL);
    rows->Add(row2, 0, wxEXPAND | wxALL, 5);
    row2->Add(new wxStaticText(this, wxID_STATIC, _("Speed:")), 0, item, 5);
    // The longest speed text stands in at first, so the size worked out before formload sets the
    // real value has room for any speed.
    m_speedValue = new wxStaticText(this, wxID_STATIC, "-10");
    row2->Add(m_speedValue, 0, item, 5);
    row2->Add(18, 5, 0, item, 5);
    m_speed = new wxScrollBar(this, ID_SCROLLBAR_MINISPEED, wxDefaultPosition, wxDefaultSize,
                              wxSB_HORIZONTAL);
    // Start position 10, thumb 1, range 21: the thumb runs from 0 to 20, and taking off 10 gives
    // the speeds -10 to 10.
    m_speed->SetScrollbar(10, 1, 21, 1);
    GiveScrollBarKeys(m_speed);
    row2->Add(m_speed, 1, item, 5);

    auto* row3 = new wxBoxSizer(wxHORIZONTAL);
    rows->Add(row3, 0, wxALIGN_CENTER_HORIZONTAL | wxALL, 5);
    row3->Add(105, 5, 0, item, 5);
    m_watch = new wxCheckBox(this, ID_CHECKBOX, _("Watch Selected   "));
    row3->Add(m_watch, 0, item, 5);

    // The MiniBoard stands in for the main window while the user works elsewhere: behind the
    // program in use it could not be seen. Taken over by the MiniBoard when the dialog closes.
    auto* row4 = new wxBoxSizer(wxHORIZONTAL);
    rows->Add(row4, 0, wxALIGN_CENTER_HORIZONTAL | wxALL, 5);
    row4->Add(105, 5, 0, item, 5);
    // No entry in the event table listens to this box, so a click only changes its own state.
    m_above = new wxCheckBox(this, ID_CHECKBOX_ABOVE, _("Keep Above Other Windows"));
    row4->Add(m_above, 0, item, 5);
}

bool frmminiset::KeepsAbove() const {
    return m_above->IsChecked();
}

// Clears the box first so that it can run again after a voice reload. Voices are added in list
// order, because a position in the box is used as the voice index everywhere else. If
// g_readerindex no longer fits the new list, nothing is selected and the tooltip is made from an
// empty name.
void frmminiset::FillReaderList() {
    m_reader->Clear();
    if (clsvoice().voices)
        for (const VoiceInfo& voice : clsvoice().voices->entries) m_reader->Append(voice.name);
    if (g_readerindex >= 0 && g_readerindex < static_cast<int>(m_reader->GetCount()))
        m_reader->SetSelection(g_readerindex);
    m_reader->SetToolTip(SpeakerChoice::ToolTipFor(m_reader->GetStringSelection()));
}

void frmminiset::OnVoicesReloaded(wxCommandEvent&) {
    FillReaderList();
}

void frmminiset::formload() {
    FillReaderList();
    // The reverse of the scroll handler's sum: speed -10 is position 0 and speed 3 is position 13.
    m_speed->SetThumbPosition(g_speed + 10);
    m_speedValue->SetLabel(wxString::Format("%d", g_speed));
    m_watch->SetValue(g_wc);
    m_above->SetValue(MiniBoardKeepsAbove());
}

void frmminiset::OnChoiceReaderSelected(wxCommandEvent& event) {
    g_readerindex = m_reader->GetSelection();
    m_reader->SetToolTip(SpeakerChoice::ToolTipFor(m_reader->GetStringSelection()));
    // The sync reads g_readerindex, so it has to follow the assignment above.
    SyncMainSpeakerChoice();
    if (ReadingTakesChanges()) clsvoice().SetVoice(g_readerindex);
    event.Skip();
}

void frmminiset::OnScrollbarMinispeedScroll(wxScrollEvent& event) {
    // Position 13 gives speed 3; position 0 gives -10.
    g_speed = m_speed->GetThumbPosition() - 10;
    m_speedValue->SetLabel(wxString::Format("%d", g_speed));
    // The main window's label follows too, or it would show a stale speed on its return.
    SyncMainSpeedControls();
    if (ReadingTakesChanges()) clsvoice().SetRate(g_speed);
    event.Skip();
}

void frmminiset::OnCheckboxClick(wxCommandEvent& event) {
    g_wc = m_watch->IsChecked();
    event.Skip();
}
