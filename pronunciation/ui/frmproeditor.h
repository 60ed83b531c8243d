#pragma once

#include <wx/dialog.h>

/// The pronunciation editor.
class frmproeditor : public wxDialog {
public:
    frmproeditor();
    frmproeditor(wxWindow* parent, wxWindowID id, const wxString& caption = _("Pronunciation Editor"),
          const wxPoint& pos = wxDefaultPosition, const wxSize& size = wxDefaultSize,
          long style = wxCAPTION | wxSYSTEM_MENU | wxCLOSE_BOX | wxTAB_TRAVERSAL);
    bool Create(wxWindow* parent, wxWindowID id, const wxString& caption = _("Pronunciation Editor"),
                const wxPoint& pos = wxDefaultPosition, const wxSize& size = wxDefaultSize,
                long style = wxCAPTION | wxSYSTEM_MENU | wxCLOSE_BOX | wxTAB_TRAVERSAL);

private:
    wxDECLARE_DYNAMIC_CLASS(frmproeditor);
};
