#pragma once

#include <wx/dialog.h>
#include <wx/treectrl.h>

#include "speech/voice_catalog.h"

class wxButton;
class wxSearchCtrl;
class wxStaticText;

/// Control ids of the voice chooser.
enum {
    ID_FRMVOICECHOOSER = 10150,
    ID_VOICE_SEARCH = 10151,
    ID_VOICE_TREE = 10152,
    ID_VOICE_LISTEN = 10153,
    /// Ends the chooser with this code: the user wants Piper's Get Voices window.
    ID_VOICE_GETMORE = 10154,
};

/// Finds one voice among hundreds: a search box narrows the voices as the user types, the
/// tree groups them by engine and language, Listen says a sample in the voice picked, and the
/// picked voice's whole name and language are shown below. OK (or Enter on a voice) chooses it.
class frmvoicechooser : public wxDialog {
  public:
    frmvoicechooser(wxWindow* parent, int current, wxWindowID id = ID_FRMVOICECHOOSER,
                    const wxString& caption = _("Choose a Voice"));
    ~frmvoicechooser() override;

    /// The voice picked in the tree, -1 when none is.
    int ChosenVoice() const { return m_chosen; }
    /// Puts `text` in the search box, as typing it would.
    void Search(const wxString& text);
    /// The voices the tree shows now, in its order.
    std::vector<int> ShownVoices() const;
    /// Picks the voice at `index` in the tree, when the tree shows it.
    bool Pick(int index);

    wxSearchCtrl* m_search = nullptr;
    wxTreeCtrl* m_tree = nullptr;
    wxStaticText* m_fullName = nullptr;
    wxStaticText* m_language = nullptr;
    wxButton* m_listen = nullptr;
    wxButton* m_getMore = nullptr;
    wxButton* m_ok = nullptr;

  private:
    void CreateControls();
    void Fill();
    void ShowChosen();
    void OnSearchText(wxCommandEvent& event);
    void OnSearchKey(wxKeyEvent& event);
    void OnSelChanged(wxTreeEvent& event);
    void OnActivated(wxTreeEvent& event);
    void OnListen(wxCommandEvent& event);
    void OnOk(wxCommandEvent& event);
    void OnVoicesReloaded(wxCommandEvent& event);

    VoiceCatalog m_catalog;
    int m_chosen;
    bool m_listened = false;
};
