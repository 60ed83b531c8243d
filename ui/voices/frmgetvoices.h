#pragma once

#include <atomic>
#include <functional>
#include <map>
#include <string>
#include <thread>
#include <vector>

#include <wx/dialog.h>
#include <wx/treelist.h>

#include "platform/piper/piper_catalogue.h"
#include "platform/piper/piper_setup.h"
#include "platform/piper/piper_voice_store.h"

class wxButton;
class wxGauge;
class wxStaticText;

/// Control ids of the Get voices window.
enum {
    ID_FRMGETVOICES = 10160,
    ID_GETVOICES_SETUP = 10161,
    ID_GETVOICES_LIST = 10162,
    ID_GETVOICES_INSTALL = 10163,
    ID_GETVOICES_REMOVE = 10164,
    ID_GETVOICES_CANCEL = 10165,
};

/// Piper's natural voices: the catalogue by language with quality, size, licence and whether
/// each is installed; Install (with progress and Cancel) and Remove. Without Python, venv
/// support or the engine it says what is missing, and "Install natural voices…" sets the
/// engine up. The long work runs on a thread of its own; the window only shows its steps.
class frmgetvoices : public wxDialog {
  public:
    frmgetvoices(wxWindow* parent, wxWindowID id = ID_FRMGETVOICES,
                 const wxString& caption = _("Get Voices"));
    ~frmgetvoices() override;

    /// Runs on the GUI thread after a voice was installed or removed, or the engine set up.
    void SetVoicesChanged(std::function<void()> changed) { m_voicesChanged = std::move(changed); }
    /// Whether an install, a set-up or a fetch is under way.
    bool Busy() const { return m_worker.joinable(); }
    /// Selects the voice `key` in the list (opening its language); false when it is not shown.
    bool PickVoice(const std::string& key);
    /// The voice selected, empty when none (or a language row) is.
    std::string PickedVoice() const;
    /// What the list's Installed column says for `key` (empty when the voice is not shown).
    wxString InstalledText(const std::string& key) const;
    /// The voices the list shows, in its order.
    std::vector<std::string> ShownVoices() const;
    /// The install button, its state and the Cancel that stops the work under way.
    void StartSetup();
    void StartInstall();
    void RemovePicked();
    void CancelWork();

    wxStaticText* m_state = nullptr;
    wxButton* m_setup = nullptr;
    wxTreeListCtrl* m_list = nullptr;
    wxStaticText* m_details = nullptr;
    wxStaticText* m_licence = nullptr;
    wxStaticText* m_step = nullptr;
    wxGauge* m_gauge = nullptr;
    wxButton* m_install = nullptr;
    wxButton* m_remove = nullptr;
    wxButton* m_cancel = nullptr;

  private:
    void CreateControls();
    void ShowState();
    void Fill();
    void ShowPicked();
    void EnableButtons();
    // Runs `work` on the worker thread; `done` then runs on the GUI thread with its outcome.
    void Start(std::function<PiperOutcome()> work, std::function<void(const PiperOutcome&)> done);
    void Report(const PiperProgress& progress);
    void FetchCatalogueIfOld();
    void FetchLicenceOfPicked();
    const CatalogueVoice* VoiceOf(const std::string& key) const;

    PiperSetup m_piperSetup;
    PiperVoiceStore m_store;
    PiperState m_piperState = PiperState::NotInstalled;
    std::vector<CatalogueVoice> m_catalogue;
    std::map<std::string, std::string> m_licences;  // fetched licences ("" could not be had)
    std::map<std::string, wxTreeListItem> m_items;
    std::thread m_worker;
    std::atomic<bool> m_closing{false};
    std::function<void()> m_voicesChanged;
};
