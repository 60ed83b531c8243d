#pragma once

#include <wx/bmpbndl.h>
#include <wx/dialog.h>

/// The about box: picture, product name and version, OK.
class frmabout : public wxDialog {
  public:
    frmabout();
    frmabout(wxWindow* parent, wxWindowID id, const wxString& caption = _("About"),
             const wxPoint& pos = wxDefaultPosition, const wxSize& size = wxDefaultSize,
             long style = wxCAPTION | wxSYSTEM_MENU | wxCLOSE_BOX | wxTAB_TRAVERSAL);
    bool Create(wxWindow* parent, wxWindowID id, const wxString& caption = _("About"),
                const wxPoint& pos = wxDefaultPosition, const wxSize& size = wxDefaultSize,
                long style = wxCAPTION | wxSYSTEM_MENU | wxCLOSE_BOX | wxTAB_TRAVERSAL);

    void CreateControls();
    /// "about.png" from the program folder; null for any other name.
    wxBitmapBundle GetBitmapResource(const wxString& name);

  private:
    wxDECLARE_DYNAMIC_CLASS(frmabout);
};
