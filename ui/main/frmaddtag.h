/*
 * Declares a frame whose three buttons are paired with a speaker choice, a silence text box and a
 * speed choice, with one click handler for each button.
 */
#pragma once

#include <wx/frame.h>

class wxButton;
class wxChoice;
class wxTextCtrl;

/// The tag window: inserts speaker, silence and speed tags at the editor's insertion point.
class frmaddtag : public wxFrame {
  public:
    // The event table picks a handler by id, so these must differ within the window; they also lie
    // outside 4999 to 5999, the range wxWidgets keeps for its own ids.
    enum {
        ID_BTN_SPEAKER = 10041,
        ID_CHOICE_SPEAKER = 10042,
        ID_BTN_SILENCE = 10043,
        ID_TXT_SILENCE = 10044,
        ID_BTN_SPEED = 10045,
        ID_CHOICE_SPEED = 10046,
    };

    // Creating the class by name, which wxDECLARE_DYNAMIC_CLASS provides for, needs a constructor
    // without arguments; the window itself then comes from a separate call to Create.
    frmaddtag();
    ~frmaddtag() override;
    frmaddtag(wxWindow* parent, wxWindowID id, const wxString& caption = _("Conversation Controls"),
              const wxPoint& pos = wxDefaultPosition, const wxSize& size = wxDefaultSize,
              long style = wxCAPTION | wxSYSTEM_MENU | wxCLOSE_BOX);
    bool Create(wxWindow* parent, wxWindowID id,
                const wxString& caption = _("Conversation Controls"),
                const wxPoint& pos = wxDefaultPosition, const wxSize& size = wxDefaultSize,
                long style = wxCAPTION | wxSYSTEM_MENU | wxCLOSE_BOX);

    void Init();
    void CreateControls();
    void formload();
    wxBitmap GetBitmapResource(const wxString& name);

    void OnDestroy(wxWindowDestroyEvent& event);
    void OnButtonSpeakerClick(wxCommandEvent& event);
    void OnVoicesReloaded(wxCommandEvent& event);
    void OnButtonSilenceClick(wxCommandEvent& event);
    void OnButtonSpeedClick(wxCommandEvent& event);

    wxButton* btnspeaker;
    wxChoice* cbospeaker;
    wxButton* btnsilence;
    wxTextCtrl* txtsilence;
    wxButton* btnspeed;
    wxChoice* cbospeed;

  private:
    void InsertTag(const wxString& tag);

    wxDECLARE_DYNAMIC_CLASS(frmaddtag);
    wxDECLARE_EVENT_TABLE();
};
