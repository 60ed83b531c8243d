#pragma once

#include <wx/dialog.h>

/// The about box.
class frmabout : public wxDialog {
public:
    frmabout();
    frmabout(wxWindow* parent, wxWindowID id, const wxString& caption = _("About"),
          const wxPoint& pos = wxDefaultPosition, const wxSize& size = wxDefaultSize,
          long style = wxCAPTION | wxSYSTEM_MENU | wxCLOSE_BOX | wxTAB_TRAVERSAL);
    bool Create(wxWindow* parent, wxWindowID id, const wxString& caption = _("About"),
                const wxPoint& pos = wxDefaultPosition, const wxSize& size = wxDefaultSize,
                long style = wxCAPTION | wxSYSTEM_MENU | wxCLOSE_BOX | wxTAB_TRAVERSAL);

private:
    wxDECLARE_DYNAMIC_CLASS(frmabout);
};
