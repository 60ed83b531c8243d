#pragma once

#include <wx/frame.h>

class wxButton;
class wxStaticText;
class wxTextCtrl;

/// The "Find and Replace" window: every button does one action on the editor and closes it.
class frmfind : public wxFrame {
  public:
    enum {
        ID_TXT_FIND = 10033,
        ID_TXT_REPLACE = 10034,
        ID_BTN_FIND = 10037,
        ID_BTN_REPLACE = 10038,
        ID_BTN_CANCEL = 10039,
        ID_BTN_REPLACEALL = 10040,
    };

    frmfind();
    ~frmfind() override;
    frmfind(wxWindow* parent, wxWindowID id, const wxString& caption = _("Find and Replace"),
            const wxPoint& pos = wxDefaultPosition, const wxSize& size = wxDefaultSize,
            long style = wxCAPTION | wxSYSTEM_MENU | wxCLOSE_BOX);
    bool Create(wxWindow* parent, wxWindowID id, const wxString& caption = _("Find and Replace"),
                const wxPoint& pos = wxDefaultPosition, const wxSize& size = wxDefaultSize,
                long style = wxCAPTION | wxSYSTEM_MENU | wxCLOSE_BOX);

    void Init();
    void CreateControls();
    void formload();
    wxBitmap GetBitmapResource(const wxString& name);

    void OnDestroy(wxWindowDestroyEvent& event);
    void OnButtonFindClick(wxCommandEvent& event);
    void OnButtonReplaceClick(wxCommandEvent& event);
    void OnButtonCancelClick(wxCommandEvent& event);
    void OnButtonReplaceallClick(wxCommandEvent& event);

    wxStaticText* lblfind;
    wxTextCtrl* txtfind;
    wxStaticText* lblreplace;
    wxTextCtrl* txtreplace;
    wxButton* btnfind;
    wxButton* btnreplace;
    wxButton* btncancel;
    wxButton* btnreplaceall;

  private:
    wxDECLARE_DYNAMIC_CLASS(frmfind);
    wxDECLARE_EVENT_TABLE();
};
