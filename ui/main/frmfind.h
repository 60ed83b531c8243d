/*
 * Declares the window that searches and replaces in the shared editor, with the usual wxWidgets
 * choice of building it in one step or by a later Create.
 */
#pragma once

#include <wx/frame.h>

/// The "Find and Replace" window.
class frmfind : public wxFrame {
  public:
    // The native window does not exist until Create succeeds.
    frmfind();
    frmfind(wxWindow* parent, wxWindowID id, const wxString& caption = _("Find and Replace"),
            const wxPoint& pos = wxDefaultPosition, const wxSize& size = wxDefaultSize,
            long style = wxCAPTION | wxSYSTEM_MENU | wxCLOSE_BOX);
    bool Create(wxWindow* parent, wxWindowID id, const wxString& caption = _("Find and Replace"),
                const wxPoint& pos = wxDefaultPosition, const wxSize& size = wxDefaultSize,
                long style = wxCAPTION | wxSYSTEM_MENU | wxCLOSE_BOX);

  private:
    wxDECLARE_DYNAMIC_CLASS(frmfind);
};
