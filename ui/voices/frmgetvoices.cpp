/*
 * Shows a catalogue of speech voices in a tree, grouped by language, and lets the user install or
 * remove them and set up the engine that speaks them. Slow jobs go through Start, which owns the
 * one worker thread: the job runs there, and its result and progress are posted back to the GUI
 * thread, which alone touches the controls, the catalogue and the licence map. Because there is
 * one thread, set-up, install, catalogue fetch and licence look-up exclude each other, and Busy
 * gates them all. Finished jobs refresh the window through ShowState, Fill and ShowPicked, which
 * may in turn start the next look-up.
 */
#include "ui/voices/frmgetvoices.h"

#include <algorithm>
#include <memory>

#include <wx/app.h>
#include <wx/button.h>
#include <wx/gauge.h>
#include <wx/sizer.h>
#include <wx/stattext.h>

namespace {

// A catalogue fetched within a day is shown as it is.
constexpr long kCatalogueFreshSeconds = 24 * 60 * 60;

wxString Utf8(const std::string& text) {
    return wxString::FromUTF8(text);
}

// Only "x_low" is put into words; any other value, such as "medium", is shown as the catalogue
// spells it.
wxString QualityText(const std::string& quality) {
    if (quality == "x_low") return _("very low");
    return Utf8(quality);
}

// The key of a voice row; language rows carry none.
class VoiceKey : public wxClientData {
  public:
    // The tree control takes ownership of the object and deletes it with its row, so nothing here
    // frees it.
    explicit VoiceKey(std::string key) : key(std::move(key)) {}
    std::string key;
};

}  // namespace

frmgetvoices::frmgetvoices(wxWindow* parent, wxWindowID id, const wxString& caption) {
    // Keeps command events of this dialog from travelling on to its parent window.
    SetExtraStyle(wxWS_EX_BLOCK_EVENTS);
    wxDialog::Create(parent, id, caption, wxDefaultPosition, wxDefaultSize,
                     wxCAPTION | wxSYSTEM_MENU | wxCLOSE_BOX | wxRESIZE_BORDER | wxTAB_TRAVERSAL);
    CreateControls();
    std::string error;
    // The error text is not shown: while the catalogue is empty, FetchCatalogueIfOld goes for a
    // new one, however recent the last fetch.
    m_store.LoadCatalogue(&m_catalogue, &error);
    m_piperState = m_piperSetup.State();
    ShowState();
    Fill();
    GetSizer()->SetSizeHints(this);
    Centre();
    // Comes last because it may start the worker, whose Start call uses the gauge and the buttons,
    // and it reads m_piperState set above.
    FetchCatalogueIfOld();
}

frmgetvoices::~frmgetvoices() {
    // Whatever runs is stopped: no download outlives the window.
    m_closing = true;
    m_store.Cancel();
    m_piperSetup.Cancel();
    // The members the worker uses must outlive it, and destroying a std::thread that is still
    // joinable ends the program. m_closing is set before this, so the worker does not post a
    // result to a window that is going away.
    if (m_worker.joinable()) m_worker.join();
}

void frmgetvoices::CreateControls() {
    auto* rows = new wxBoxSizer(wxVERTICAL);
    SetSizer(rows);
    auto* top = new wxBoxSizer(wxHORIZONTAL);
    rows->Add(top, 0, wxEXPAND | wxALL, 10);
    m_state = new wxStaticText(this, wxID_ANY, wxEmptyString);
    top->Add(m_state, 1, wxALIGN_CENTER_VERTICAL | wxRIGHT, 10);
    m_setup = new wxButton(this, ID_GETVOICES_SETUP, _("Install &natural voices..."));
    top->Add(m_setup, 0, wxALIGN_CENTER_VERTICAL);

    m_list = new wxTreeListCtrl(this, ID_GETVOICES_LIST, wxDefaultPosition, wxSize(560, 340),
                                wxTL_SINGLE);
    m_list->AppendColumn(_("Voice"), 260);
    m_list->AppendColumn(_("Quality"), 80);
    m_list->AppendColumn(_("Size"), 90, wxALIGN_RIGHT);
    m_list->AppendColumn(_("Installed"), 90);
    rows->Add(m_list, 1, wxEXPAND | wxLEFT | wxRIGHT, 10);
    m_details = new wxStaticText(this, wxID_ANY, wxEmptyString);
    rows->Add(m_details, 0, wxEXPAND | wxLEFT | wxRIGHT | wxTOP, 10);
    m_licence = new wxStaticText(this, wxID_ANY, wxEmptyString);
    rows->Add(m_licence, 0, wxEXPAND | wxLEFT | wxRIGHT | wxTOP, 10);
    m_step = new wxStaticText(this, wxID_ANY, wxEmptyString);
    rows->Add(m_step, 0, wxEXPAND | wxLEFT | wxRIGHT | wxTOP, 10);
    // The range of 1000 gives steps of a tenth of a percent; Report scales its fractions to it.
    m_gauge = new wxGauge(this, wxID_ANY, 1000);
    rows->Add(m_gauge, 0, wxEXPAND | wxLEFT | wxRIGHT | wxTOP, 10);

    auto* buttons = new wxBoxSizer(wxHORIZONTAL);
    rows->Add(buttons, 0, wxEXPAND | wxALL, 10);
    m_install = new wxButton(this, ID_GETVOICES_INSTALL, _("&Install"));
    m_remove = new wxButton(this, ID_GETVOICES_REMOVE, _("&Remove"));
    m_cancel = new wxButton(this, ID_GETVOICES_CANCEL, _("&Cancel"));
    auto* close = new wxButton(this, wxID_CLOSE);
    buttons->Add(m_install, 0, wxRIGHT, 5);
    buttons->Add(m_remove, 0, wxRIGHT, 5);
    buttons->Add(m_cancel, 0);
    buttons->AddStretchSpacer();
    buttons->Add(close, 0);
    SetEscapeId(wxID_CLOSE);

    m_setup->Bind(wxEVT_BUTTON, [this](wxCommandEvent&) { StartSetup(); });
    m_install->Bind(wxEVT_BUTTON, [this](wxCommandEvent&) { StartInstall(); });
    m_remove->Bind(wxEVT_BUTTON, [this](wxCommandEvent&) { RemovePicked(); });
    m_cancel->Bind(wxEVT_BUTTON, [this](wxCommandEvent&) { CancelWork(); });
    close->Bind(wxEVT_BUTTON, [this](wxCommandEvent&) {
        CancelWork();
        if (IsModal())
            EndModal(wxID_CLOSE);
        else
            Hide();
    });
    m_list->Bind(wxEVT_TREELIST_SELECTION_CHANGED, [this](wxTreeListEvent&) { ShowPicked(); });
    // Double-click or Enter on a row installs it. Language rows have an empty key and installed
    // voices are left alone.
    m_list->Bind(wxEVT_TREELIST_ITEM_ACTIVATED, [this](wxTreeListEvent&) {
        if (!PickedVoice().empty() && !PiperVoiceStore::IsInstalled(PickedVoice())) StartInstall();
    });
}

void frmgetvoices::ShowState() {
    const bool ready = m_piperState == PiperState::Ready;
    wxString text = ready ? wxString(_("Natural voices (Piper) are ready: install the voices you "
                                       "want. Each voice has its own licence."))
                          : Utf8(PiperStateMessage(m_piperState));
    if (ready && m_catalogue.empty()) text = _("Fetching the voice catalogue...");
    m_state->SetLabel(text);
    // Wrap breaks the label that is set at the moment, so it has to follow every SetLabel.
    m_state->Wrap(420);
    m_setup->Show(m_piperState == PiperState::NotInstalled);
    EnableButtons();
    Layout();
}

void frmgetvoices::Fill() {
    // The selection is read before the rows go, since DeleteAllItems takes the VoiceKey objects
    // with it. The key, unlike the row, can be found again afterwards.
    const std::string keep = PickedVoice();
    m_list->Freeze();
    m_list->DeleteAllItems();
    // The stored items point at deleted rows from here on, so the index is emptied together with
    // the list.
    m_items.clear();
    const std::vector<std::string> installed = PiperVoiceStore::Installed();
    auto isInstalled = [&](const std::string& key) {
        return std::find(installed.begin(), installed.end(), key) != installed.end();
    };
    wxTreeListItem language;
    std::string languageName;
    for (const CatalogueVoice& voice : m_catalogue) {
        // A new language row opens whenever the label differs from the previous voice's. This
        // relies on the catalogue keeping the voices of a language together; the order A, B, A
        // would give two rows for A.
        if (!language.IsOk() || voice.LanguageLabel() != languageName) {
            languageName = voice.LanguageLabel();
            language = m_list->AppendItem(m_list->GetRootItem(), Utf8(languageName));
        }
        const wxTreeListItem item = m_list->AppendItem(
            language,
            Utf8(voice.name + (voice.speakers > 1
                                   ? " (" + std::to_string(voice.speakers) + " speakers)"
                                   : std::string())),
            -1, -1, new VoiceKey(voice.key));
        m_list->SetItemText(item, 1, QualityText(voice.quality));
        m_list->SetItemText(item, 2, Utf8(MegabytesText(voice.DownloadSize())));
        m_list->SetItemText(item, 3, isInstalled(voice.key) ? _("installed") : wxString());
        m_items[voice.key] = item;
        // Languages with an installed voice are opened, the others stay folded.
        if (isInstalled(voice.key)) m_list->Expand(language);
    }
    // Files the user put into the voice folder are voices too.
    wxTreeListItem own;
    for (const std::string& key : installed) {
        // m_items holds just the catalogue voices at first, so this skips those already listed.
        // With "a" in the catalogue and "a" and "b" installed, only "b" lands here; with an empty
        // catalogue, every installed voice does.
        if (m_items.count(key)) continue;
        if (!own.IsOk()) {
            own = m_list->AppendItem(m_list->GetRootItem(), _("Voice files of your own"));
            m_list->Expand(own);
        }
        const wxTreeListItem item = m_list->AppendItem(own, Utf8(key), -1, -1, new VoiceKey(key));
        m_list->SetItemText(item, 3, _("installed"));
        m_items[key] = item;
    }
    m_list->Thaw();
    if (!keep.empty()) PickVoice(keep);
    ShowPicked();
}

// The pointer leads into m_catalogue and is good only until that vector is replaced. Work handed
// to the worker takes a copy of the voice instead. Returns null for voices that are not in the
// catalogue.
const CatalogueVoice* frmgetvoices::VoiceOf(const std::string& key) const {
    for (const CatalogueVoice& voice : m_catalogue)
        if (voice.key == key) return &voice;
    return nullptr;
}

std::string frmgetvoices::PickedVoice() const {
    const wxTreeListItem item = m_list->GetSelection();
    if (!item.IsOk()) return std::string();
    // A language row has no client data, and the cast of a null pointer is null, so such a row
    // gives an empty key.
    const auto* data = dynamic_cast<VoiceKey*>(m_list->GetItemData(item));
    return data ? data->key : std::string();
}

bool frmgetvoices::PickVoice(const std::string& key) {
    const auto found = m_items.find(key);
    if (found == m_items.end()) return false;
    // The parent is opened first so that the row can be shown and scrolled to.
    m_list->Expand(m_list->GetItemParent(found->second));
    m_list->Select(found->second);
    m_list->EnsureVisible(found->second);
    ShowPicked();
    return true;
}

wxString frmgetvoices::InstalledText(const std::string& key) const {
    const auto found = m_items.find(key);
    return found == m_items.end() ? wxString() : m_list->GetItemText(found->second, 3);
}

std::vector<std::string> frmgetvoices::ShownVoices() const {
    std::vector<std::string> keys;
    // GetNextItem walks the whole tree in depth-first order, folded branches included; rows
    // without a VoiceKey are passed over.
    for (wxTreeListItem item = m_list->GetFirstItem(); item.IsOk();
         item = m_list->GetNextItem(item))
        if (const auto* data = dynamic_cast<VoiceKey*>(m_list->GetItemData(item)))
            keys.push_back(data->key);
    return keys;
}

void frmgetvoices::ShowPicked() {
    const std::string key = PickedVoice();
    const CatalogueVoice* voice = VoiceOf(key);
    if (key.empty()) {
        m_details->SetLabel(m_catalogue.empty() ? wxString()
                                                : _("Pick a voice to see its licence."));
        m_licence->SetLabel(wxString());
    } else if (!voice) {
        m_details->SetLabel(Utf8(key) + _(": a voice file of your own."));
        m_licence->SetLabel(wxString());
    } else {
        m_details->SetLabel(Utf8(voice->key + " — " + voice->LanguageLabel() + ", ") +
                            QualityText(voice->quality) + _(" quality, ") +
                            Utf8(MegabytesText(voice->DownloadSize())));
        // The map tells three cases apart: no entry means not looked up yet, an empty text means
        // the look-up gave nothing, and other text is the licence itself.
        const auto licence = m_licences.find(key);
        if (licence == m_licences.end())
            m_licence->SetLabel(_("Licence: looking it up..."));
        else if (licence->second.empty())
            m_licence->SetLabel(_("Licence: not known (its model card could not be read)"));
        else
            m_licence->SetLabel(_("Licence: ") + Utf8(licence->second));
        // When another job holds the worker this call does nothing, and the label stays at
        // "looking it up" until a later ShowPicked, such as the one that ends Fill, asks again.
        if (licence == m_licences.end()) FetchLicenceOfPicked();
    }
    EnableButtons();
    Layout();
}

void frmgetvoices::EnableButtons() {
    const bool busy = Busy();
    const std::string key = PickedVoice();
    const bool ready = m_piperState == PiperState::Ready;
    const bool installed = !key.empty() && PiperVoiceStore::IsInstalled(key);
    m_setup->Enable(!busy);
    // Installing needs the engine and a catalogue entry to download from. Removing needs only that
    // the voice is there, so it also works for the user's own files and without the engine.
    m_install->Enable(!busy && ready && VoiceOf(key) && !installed);
    m_remove->Enable(!busy && installed);
    m_cancel->Enable(busy);
}

void frmgetvoices::Start(std::function<PiperOutcome()> work,
                         std::function<void(const PiperOutcome&)> done) {
    // A second job is dropped, not queued. Assigning to m_worker while it is joinable would end
    // the program.
    if (Busy()) return;
    m_gauge->SetValue(0);
    m_worker = std::thread([this, work = std::move(work), done = std::move(done)] {
        const PiperOutcome outcome = work();
        if (m_closing) return;
        CallAfter([this, outcome, done] {
            // Busy stays true after the work has returned, until this join. It must come before
            // done, because done may call Start again, as the catalogue fetch after a set-up does.
            if (m_worker.joinable()) m_worker.join();
            done(outcome);
            EnableButtons();
        });
    });
    // Busy is true only once m_worker holds the thread, so the buttons are switched after the
    // assignment.
    EnableButtons();
}

void frmgetvoices::Report(const PiperProgress& progress) {
    if (m_closing) return;
    CallAfter([this, progress] {
        m_step->SetLabel(Utf8(progress.step));
        if (progress.fraction >= 0) m_gauge->SetValue(static_cast<int>(progress.fraction * 1000));
    });
}

void frmgetvoices::StartSetup() {
    m_step->SetLabel(_("Setting up natural voices (about 80 MB)..."));
    Start([this] { return m_piperSetup.Install([this](const PiperProgress& p) { Report(p); }); },
          [this](const PiperOutcome& outcome) {
              m_piperState = m_piperSetup.State();
              m_step->SetLabel(outcome.Ok() ? wxString(_("Natural voices are set up."))
                                            : Utf8(outcome.message));
              if (outcome.Ok()) m_gauge->SetValue(1000);
              // Voice files already in the folder are heard once the engine is there.
              if (outcome.Ok() && m_voicesChanged) m_voicesChanged();
              ShowState();
              // The engine may have just become ready, which is the condition this fetch waits
              // for.
              FetchCatalogueIfOld();
          });
}

void frmgetvoices::FetchCatalogueIfOld() {
    if (m_piperState != PiperState::Ready || Busy()) return;
    // An empty catalogue is fetched regardless of age; one with voices in it only after 24 * 60 *
    // 60 = 86400 seconds.
    if (!m_catalogue.empty() && m_store.CatalogueFresh(kCatalogueFreshSeconds)) return;
    m_step->SetLabel(_("Fetching the voice catalogue..."));
    m_gauge->Pulse();
    Start([this] { return m_store.FetchCatalogue(); },
          [this](const PiperOutcome& outcome) {
              std::vector<CatalogueVoice> voices;
              std::string error;
              // Loaded into a local vector first, so a failed fetch or load leaves the voices
              // already listed in place.
              if (outcome.Ok() && m_store.LoadCatalogue(&voices, &error))
                  m_catalogue = std::move(voices);
              m_step->SetLabel(outcome.Ok() ? wxString() : Utf8(outcome.message));
              m_gauge->SetValue(0);
              ShowState();
              Fill();
          });
}

void frmgetvoices::FetchLicenceOfPicked() {
    const CatalogueVoice* voice = VoiceOf(PickedVoice());
    if (!voice || m_piperState != PiperState::Ready || Busy()) return;
    const CatalogueVoice copy = *voice;
    // Shared by both callbacks: the worker fills it and done reads it. No lock is needed, as the
    // thread is joined before done runs.
    auto licence = std::make_shared<std::string>();
    Start([this, copy, licence] { return m_store.FetchLicence(copy, licence.get()); },
          [this, copy, licence](const PiperOutcome& outcome) {
              // A cancelled look-up is tried again at the next pick.
              if (outcome.kind != PiperOutcome::Kind::Cancelled) m_licences[copy.key] = *licence;
              // Shows whatever is picked now. If the user moved to another voice meanwhile, this
              // starts the look-up for that one.
              ShowPicked();
          });
}

void frmgetvoices::StartInstall() {
    const CatalogueVoice* voice = VoiceOf(PickedVoice());
    if (!voice || Busy() || m_piperState != PiperState::Ready) return;
    const CatalogueVoice copy = *voice;
    m_step->SetLabel(_("Installing ") + Utf8(copy.key) + "...");
    Start([this,
           copy] { return m_store.Install(copy, [this](const PiperProgress& p) { Report(p); }); },
          [this, copy](const PiperOutcome& outcome) {
              wxString said;
              if (outcome.Ok())
                  said = Utf8(copy.key) + _(" is installed: it is in the speaker lists now.");
              else
                  said = Utf8(outcome.message);
              // A successful install can still carry a message, which is added after the
              // confirmation.
              if (outcome.Ok() && !outcome.message.empty()) said += " " + Utf8(outcome.message);
              m_gauge->SetValue(outcome.Ok() ? 1000 : 0);
              Fill();
              m_step->SetLabel(said);
              m_step->Wrap(540);
              Layout();
              // Called last, when the window already shows the new state. The callback is
              // optional, and calling an empty std::function would throw.
              if (outcome.Ok() && m_voicesChanged) m_voicesChanged();
          });
}

void frmgetvoices::RemovePicked() {
    const std::string key = PickedVoice();
    if (key.empty() || Busy()) return;
    // Runs directly on the GUI thread, without Start, so the list can be refilled at once.
    const PiperOutcome outcome = PiperVoiceStore::Remove(key);
    Fill();
    m_step->SetLabel(outcome.Ok() ? Utf8(key) + _(" is removed.") : Utf8(outcome.message));
    m_gauge->SetValue(0);
    if (outcome.Ok() && m_voicesChanged) m_voicesChanged();
}

// Asks both helpers to stop without waiting. The window counts as busy until the worker's result
// has come back through Start.
void frmgetvoices::CancelWork() {
    m_store.Cancel();
    m_piperSetup.Cancel();
}
