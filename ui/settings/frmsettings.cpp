#include "ui/settings/frmsettings.h"

wxIMPLEMENT_DYNAMIC_CLASS(frmsettings, wxDialog);

frmsettings::frmsettings() {}

frmsettings::frmsettings(wxWindow* parent, wxWindowID id, const wxString& caption, const wxPoint& pos,
             const wxSize& size, long style) {
    Create(parent, id, caption, pos, size, style);
}

bool frmsettings::Create(wxWindow* parent, wxWindowID id, const wxString& caption, const wxPoint& pos,
                   const wxSize& size, long style) {
    if (!wxDialog::Create(parent, id, caption, pos, size, style)) return false;
    Centre();
    return true;
}
