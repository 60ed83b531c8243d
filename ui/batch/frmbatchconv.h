#pragma once

#include <wx/frame.h>

/// The batch converter.
class frmbatchconv : public wxFrame {
public:
    frmbatchconv();
    frmbatchconv(wxWindow* parent, wxWindowID id, const wxString& caption = _("Batch Converter"),
          const wxPoint& pos = wxDefaultPosition, const wxSize& size = wxDefaultSize,
          long style = wxCAPTION | wxSYSTEM_MENU | wxCLOSE_BOX);
    bool Create(wxWindow* parent, wxWindowID id, const wxString& caption = _("Batch Converter"),
                const wxPoint& pos = wxDefaultPosition, const wxSize& size = wxDefaultSize,
                long style = wxCAPTION | wxSYSTEM_MENU | wxCLOSE_BOX);

private:
    wxDECLARE_DYNAMIC_CLASS(frmbatchconv);
};
