/*
 * Declares a dialog that can be made in one step with the long constructor, or in two with the
 * default constructor followed by Create. Both ways run Init first, and Create then calls
 * CreateControls and formload in that order. The control pointers stay null until CreateControls
 * has run, so the methods that touch controls need a successful Create before them.
 */
#pragma once

#include <wx/dialog.h>

#include "ui/common/speaker_choice.h"

class wxCheckBox;
class wxScrollBar;
class wxScrollEvent;
class wxStaticText;

/// The MiniBoard settings dialog: voice, speed and the watch switch, each live at once.
class frmminiset : public wxDialog {
  public:
    frmminiset();
    frmminiset(wxWindow* parent, wxWindowID id, const wxString& caption = _("MiniBoard Settings"),
               const wxPoint& pos = wxDefaultPosition, const wxSize& size = wxDefaultSize,
               long style = wxCAPTION | wxSYSTEM_MENU | wxCLOSE_BOX | wxTAB_TRAVERSAL);
    bool Create(wxWindow* parent, wxWindowID id, const wxString& caption = _("MiniBoard Settings"),
                const wxPoint& pos = wxDefaultPosition, const wxSize& size = wxDefaultSize,
                long style = wxCAPTION | wxSYSTEM_MENU | wxCLOSE_BOX | wxTAB_TRAVERSAL);

    void Init();
    void CreateControls();
    void formload();
    // Used both for the first load and after a voice reload, so it must cope with a box that
    // already holds names.
    void FillReaderList();
    void OnVoicesReloaded(wxCommandEvent& event);

    void OnChoiceReaderSelected(wxCommandEvent& event);
    void OnScrollbarMinispeedScroll(wxScrollEvent& event);
    void OnCheckboxClick(wxCommandEvent& event);

    /// The "Keep Above Other Windows" box: whether the MiniBoard stays in front.
    bool KeepsAbove() const;
    wxCheckBox* KeepAboveBox() const { return m_above; }

  private:
    SpeakerChoice* m_reader = nullptr;
    wxStaticText* m_speedValue = nullptr;
    wxScrollBar* m_speed = nullptr;
    wxCheckBox* m_watch = nullptr;
    wxCheckBox* m_above = nullptr;

    wxDECLARE_DYNAMIC_CLASS(frmminiset);
    wxDECLARE_EVENT_TABLE();
};
