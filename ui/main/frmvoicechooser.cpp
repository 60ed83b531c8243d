/*
 * Shows a modal dialog in which one voice is picked from a tree of engines, languages and voices,
 * narrowed by a search box. Voices are known throughout by their index in the shared voice list,
 * and the current pick is a single index, -1 when there is none. Each change of the search text
 * rebuilds the tree, and rebuilding settles the pick again before the labels and buttons follow
 * it. Listening to a sample borrows the shared speech channel, which is given back when the dialog
 * is destroyed. The pick counts only when the modal result is OK.
 */
#include "ui/main/frmvoicechooser.h"

#include <functional>

#include <wx/button.h>
#include <wx/sizer.h>
#include <wx/srchctrl.h>
#include <wx/stattext.h>

#include "base/globals.h"
#include "speech/clsmactts.h"
#include "speech/multi_engine.h"
#include "ui/common/voice_reload.h"

namespace {

// A voice's place in the tree; engine and language rows carry none.
class VoiceItem : public wxTreeItemData {
  public:
    explicit VoiceItem(int index) : index(index) {}
    int index;
};

// Gives -1 for an invalid item as well as for a row without a voice, so callers need one test,
// index >= 0, to know they have a voice.
int VoiceAt(const wxTreeCtrl* tree, const wxTreeItemId& item) {
    if (!item.IsOk()) return -1;
    const auto* data = dynamic_cast<VoiceItem*>(tree->GetItemData(item));
    return data ? data->index : -1;
}

// The static empty list keeps the returned reference valid while no voices are loaded.
const VoiceList& Voices() {
    static const VoiceList none;
    return clsvoice().voices ? *clsvoice().voices : none;
}

wxString NameOf(int index) {
    const VoiceList& voices = Voices();
    if (index < 0 || index >= static_cast<int>(voices.entries.size())) return wxString();
    return voices.entries[static_cast<size_t>(index)].name;
}

}  // namespace

// The controls must exist before Fill, which reads the search box and writes the tree, labels and
// buttons. The size hints come after it, when the labels have their text.
frmvoicechooser::frmvoicechooser(wxWindow* parent, int current, wxWindowID id,
                                 const wxString& caption)
    : m_catalog(Voices()), m_chosen(current) {
    SetExtraStyle(wxWS_EX_BLOCK_EVENTS);
    wxDialog::Create(parent, id, caption, wxDefaultPosition, wxDefaultSize,
                     wxCAPTION | wxSYSTEM_MENU | wxCLOSE_BOX | wxRESIZE_BORDER | wxTAB_TRAVERSAL);
    CreateControls();
    Fill();
    GetSizer()->SetSizeHints(this);
    Centre();
    m_search->SetFocus();
}

frmvoicechooser::~frmvoicechooser() {
    // A sample still speaking ends with the chooser; the reading voice is the chosen one again.
    if (m_listened) {
        clsvoice().Stop();
        // No method here writes g_readerindex, so this restores whatever index it holds at
        // destruction, not m_chosen.
        clsvoice().SetVoice(g_readerindex);
    }
}

void frmvoicechooser::CreateControls() {
    auto* rows = new wxBoxSizer(wxVERTICAL);
    SetSizer(rows);
    auto* searchLabel = new wxStaticText(this, wxID_STATIC, _("&Search:"));
    rows->Add(searchLabel, 0, wxLEFT | wxRIGHT | wxTOP, 10);
    m_search = new wxSearchCtrl(this, ID_VOICE_SEARCH, wxEmptyString, wxDefaultPosition,
                                wxDefaultSize, wxTE_PROCESS_ENTER);
    m_search->SetDescriptiveText(_("Name, language or engine"));
    m_search->ShowCancelButton(true);
    rows->Add(m_search, 0, wxEXPAND | wxALL, 10);
    m_tree = new wxTreeCtrl(this, ID_VOICE_TREE, wxDefaultPosition, wxSize(420, 320),
                            wxTR_HAS_BUTTONS | wxTR_HIDE_ROOT | wxTR_SINGLE | wxTR_LINES_AT_ROOT);
    rows->Add(m_tree, 1, wxEXPAND | wxLEFT | wxRIGHT, 10);
    m_fullName = new wxStaticText(this, wxID_ANY, wxEmptyString);
    rows->Add(m_fullName, 0, wxEXPAND | wxLEFT | wxRIGHT | wxTOP, 10);
    m_language = new wxStaticText(this, wxID_ANY, wxEmptyString);
    rows->Add(m_language, 0, wxEXPAND | wxLEFT | wxRIGHT | wxTOP, 10);

    auto* buttons = new wxBoxSizer(wxHORIZONTAL);
    rows->Add(buttons, 0, wxEXPAND | wxALL, 10);
    m_listen = new wxButton(this, ID_VOICE_LISTEN, _("&Listen"));
    buttons->Add(m_listen, 0, wxALIGN_CENTER_VERTICAL);
    m_getMore = new wxButton(this, ID_VOICE_GETMORE, _("&Get Voices..."));
    buttons->Add(m_getMore, 0, wxALIGN_CENTER_VERTICAL | wxLEFT, 5);
    buttons->AddStretchSpacer();
    m_ok = new wxButton(this, wxID_OK);
    // Cancel needs no handler, as wxDialog closes on wxID_CANCEL itself. m_chosen may have moved
    // by then, so the return code decides whether it counts.
    auto* cancel = new wxButton(this, wxID_CANCEL);
    buttons->Add(cancel, 0, wxALIGN_CENTER_VERTICAL | wxRIGHT, 5);
    buttons->Add(m_ok, 0, wxALIGN_CENTER_VERTICAL);

    m_search->Bind(wxEVT_TEXT, &frmvoicechooser::OnSearchText, this);
    m_search->Bind(wxEVT_KEY_DOWN, &frmvoicechooser::OnSearchKey, this);
    m_search->Bind(wxEVT_TEXT_ENTER, [this](wxCommandEvent&) {
        // Enter in the box takes the voice picked, as OK does.
        if (m_chosen >= 0 && Pick(m_chosen)) EndModal(wxID_OK);
    });
    m_tree->Bind(wxEVT_TREE_SEL_CHANGED, &frmvoicechooser::OnSelChanged, this);
    m_tree->Bind(wxEVT_TREE_ITEM_ACTIVATED, &frmvoicechooser::OnActivated, this);
    m_listen->Bind(wxEVT_BUTTON, &frmvoicechooser::OnListen, this);
    m_ok->Bind(wxEVT_BUTTON, &frmvoicechooser::OnOk, this);
    // Ends with a code of its own, so the opener can tell this from OK and Cancel.
    m_getMore->Bind(wxEVT_BUTTON, [this](wxCommandEvent&) { EndModal(ID_VOICE_GETMORE); });
    Bind(EVT_VOICES_RELOADED, &frmvoicechooser::OnVoicesReloaded, this);
}

void frmvoicechooser::OnVoicesReloaded(wxCommandEvent& event) {
    // The pick stays on its voice where the list put it; a voice that went leaves none.
    m_chosen = ReloadOf(event).Moved(m_chosen);
    // The pick is translated first and the catalogue rebuilt next, because Fill looks for m_chosen
    // among the new indexes. With no pick left, Fill falls back to the first voice shown.
    m_catalog = VoiceCatalog(Voices());
    Fill();
    ShowChosen();
}

void frmvoicechooser::Fill() {
    // Held in a local because a selection event sent during the rebuild would run OnSelChanged and
    // overwrite m_chosen.
    const int keep = m_chosen;
    m_tree->Freeze();
    m_tree->DeleteAllItems();
    const wxTreeItemId root = m_tree->AddRoot(wxEmptyString);
    const std::vector<VoiceGroup> groups = m_catalog.Groups(m_search->GetValue());
    const bool searching = !m_search->GetValue().Strip(wxString::both).empty();
    wxTreeItemId engine, pick, first;
    wxString engineName;
    for (const VoiceGroup& group : groups) {
        // Neighbouring groups of one engine share its row: (A, English), (A, German), (B, English)
        // give two engine rows, the first with two languages. The IsOk test makes the first row
        // even if its engine name is empty, which would equal the initial engineName.
        if (!engine.IsOk() || group.engine != engineName) {
            engineName = group.engine;
            engine = m_tree->AppendItem(root, group.engine);
        }
        const wxTreeItemId language = m_tree->AppendItem(
            engine, group.language.empty() ? wxString(_("Other languages")) : group.language);
        bool holdsPick = false;
        for (int index : group.voices) {
            const wxString shown =
                wxString::FromUTF8(VoiceNameWithoutEngine(std::string(NameOf(index).utf8_str())));
            // The tree owns the VoiceItem and deletes it with the row.
            const wxTreeItemId voice =
                m_tree->AppendItem(language, shown, -1, -1, new VoiceItem(index));
            if (!first.IsOk()) first = voice;
            if (index == keep) {
                pick = voice;
                holdsPick = true;
            }
        }
        // Everything found is in view while searching; otherwise only the way to the pick.
        if (searching || holdsPick) {
            m_tree->Expand(engine);
            m_tree->Expand(language);
        }
    }
    // The pick stays when it still matches; else the first voice found is picked.
    if (!pick.IsOk()) pick = first;
    if (pick.IsOk()) {
        m_tree->SelectItem(pick);
        m_tree->EnsureVisible(pick);
    }
    m_tree->Thaw();
    // A search can move the pick for good: with 3 picked and only 7 and 9 found, m_chosen becomes
    // 7, and clearing the box keeps 7. With nothing found, pick is invalid and this gives -1.
    m_chosen = VoiceAt(m_tree, pick);
    ShowChosen();
}

void frmvoicechooser::ShowChosen() {
    const bool any = m_chosen >= 0;
    m_fullName->SetLabel(any ? NameOf(m_chosen) : wxString(_("No voice matches the search.")));
    const wxString language = any ? m_catalog.LanguageOf(m_chosen) : wxString();
    m_language->SetLabel(language.empty() ? wxString() : _("Language: ") + language);
    m_listen->Enable(any);
    m_ok->Enable(any);
    Layout();
}

void frmvoicechooser::Search(const wxString& text) {
    m_search->SetValue(text);  // sends the text event, as typing does
}

// Walks depth first, so the indexes come in the order of the rows, collapsed ones included.
std::vector<int> frmvoicechooser::ShownVoices() const {
    std::vector<int> shown;
    std::function<void(const wxTreeItemId&)> walk = [&](const wxTreeItemId& item) {
        wxTreeItemIdValue cookie;
        for (wxTreeItemId child = m_tree->GetFirstChild(item, cookie); child.IsOk();
             child = m_tree->GetNextChild(item, cookie)) {
            const int index = VoiceAt(m_tree, child);
            if (index >= 0) shown.push_back(index);
            walk(child);
        }
    };
    if (m_tree->GetRootItem().IsOk()) walk(m_tree->GetRootItem());
    return shown;
}

// Finds only voices now in the tree; for one the search has filtered out it returns false and
// leaves the pick alone. The index must not be negative, since group rows read as -1 and would
// match.
bool frmvoicechooser::Pick(int index) {
    std::function<wxTreeItemId(const wxTreeItemId&)> find = [&](const wxTreeItemId& item) {
        wxTreeItemIdValue cookie;
        for (wxTreeItemId child = m_tree->GetFirstChild(item, cookie); child.IsOk();
             child = m_tree->GetNextChild(item, cookie)) {
            if (VoiceAt(m_tree, child) == index) return child;
            const wxTreeItemId deeper = find(child);
            if (deeper.IsOk()) return deeper;
        }
        return wxTreeItemId();
    };
    const wxTreeItemId item = find(m_tree->GetRootItem());
    if (!item.IsOk()) return false;
    m_tree->EnsureVisible(item);
    m_tree->SelectItem(item);
    // Set directly, because selecting a row that is already selected need not send an event.
    m_chosen = index;
    ShowChosen();
    return true;
}

void frmvoicechooser::OnSearchText(wxCommandEvent&) {
    Fill();
}

void frmvoicechooser::OnSearchKey(wxKeyEvent& event) {
    // Down goes from the box into the voices found.
    if (event.GetKeyCode() == WXK_DOWN && !event.HasAnyModifiers()) {
        // Returning without Skip keeps the key from the search box; Down with a modifier still
        // reaches it.
        m_tree->SetFocus();
        return;
    }
    event.Skip();
}

void frmvoicechooser::OnSelChanged(wxTreeEvent& event) {
    const int index = VoiceAt(m_tree, event.GetItem());
    // An engine or language row picks nothing: the voice picked before stays.
    if (index >= 0) {
        // Since a group row leaves m_chosen alone, Listen and OK go on acting on the earlier voice
        // while the group row is highlighted.
        m_chosen = index;
        ShowChosen();
    }
    event.Skip();
}

void frmvoicechooser::OnActivated(wxTreeEvent& event) {
    const int index = VoiceAt(m_tree, event.GetItem());
    if (index < 0) {
        event.Skip();  // a group row opens or closes
        return;
    }
    m_chosen = index;
    EndModal(wxID_OK);
}

void frmvoicechooser::OnListen(wxCommandEvent&) {
    if (m_chosen < 0) return;
    // Tells the destructor that the channel's voice was changed and has to be put back.
    m_listened = true;
    clsvoice().Stop();
    clsvoice().SetVoice(m_chosen);
    clsvoice().SetRate(g_speed);
    clsvoice().Speak(_("This is how this voice sounds."), clsmactts::kAsWritten);
}

void frmvoicechooser::OnOk(wxCommandEvent&) {
    if (m_chosen >= 0) EndModal(wxID_OK);
}
