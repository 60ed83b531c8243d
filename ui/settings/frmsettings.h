#pragma once

#include <wx/dialog.h>

/// The settings dialog.
class frmsettings : public wxDialog {
public:
    frmsettings();
    frmsettings(wxWindow* parent, wxWindowID id, const wxString& caption = _("Settings"),
          const wxPoint& pos = wxDefaultPosition, const wxSize& size = wxDefaultSize,
          long style = wxCAPTION | wxSYSTEM_MENU | wxCLOSE_BOX | wxTAB_TRAVERSAL);
    bool Create(wxWindow* parent, wxWindowID id, const wxString& caption = _("Settings"),
                const wxPoint& pos = wxDefaultPosition, const wxSize& size = wxDefaultSize,
                long style = wxCAPTION | wxSYSTEM_MENU | wxCLOSE_BOX | wxTAB_TRAVERSAL);

private:
    wxDECLARE_DYNAMIC_CLASS(frmsettings);
};
