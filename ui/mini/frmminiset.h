#pragma once

#include <wx/dialog.h>

/// The MiniBoard settings dialog.
class frmminiset : public wxDialog {
public:
    frmminiset();
    frmminiset(wxWindow* parent, wxWindowID id, const wxString& caption = _("MiniBoard Settings"),
          const wxPoint& pos = wxDefaultPosition, const wxSize& size = wxDefaultSize,
          long style = wxCAPTION | wxSYSTEM_MENU | wxCLOSE_BOX | wxTAB_TRAVERSAL);
    bool Create(wxWindow* parent, wxWindowID id, const wxString& caption = _("MiniBoard Settings"),
                const wxPoint& pos = wxDefaultPosition, const wxSize& size = wxDefaultSize,
                long style = wxCAPTION | wxSYSTEM_MENU | wxCLOSE_BOX | wxTAB_TRAVERSAL);

private:
    wxDECLARE_DYNAMIC_CLASS(frmminiset);
};
