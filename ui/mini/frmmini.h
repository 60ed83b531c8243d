#pragma once

#include <wx/frame.h>

/// The MiniBoard: the small reading window.
class frmmini : public wxFrame {
public:
    frmmini();
    frmmini(wxWindow* parent, wxWindowID id, const wxString& caption = _("MiniBoard"),
          const wxPoint& pos = wxDefaultPosition, const wxSize& size = wxDefaultSize,
          long style = wxCAPTION | wxSYSTEM_MENU | wxCLOSE_BOX);
    bool Create(wxWindow* parent, wxWindowID id, const wxString& caption = _("MiniBoard"),
                const wxPoint& pos = wxDefaultPosition, const wxSize& size = wxDefaultSize,
                long style = wxCAPTION | wxSYSTEM_MENU | wxCLOSE_BOX);

private:
    wxDECLARE_DYNAMIC_CLASS(frmmini);
};
