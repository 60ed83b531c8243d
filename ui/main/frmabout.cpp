#include "ui/main/frmabout.h"

wxIMPLEMENT_DYNAMIC_CLASS(frmabout, wxDialog);

frmabout::frmabout() {}

frmabout::frmabout(wxWindow* parent, wxWindowID id, const wxString& caption, const wxPoint& pos,
             const wxSize& size, long style) {
    Create(parent, id, caption, pos, size, style);
}

bool frmabout::Create(wxWindow* parent, wxWindowID id, const wxString& caption, const wxPoint& pos,
                   const wxSize& size, long style) {
    if (!wxDialog::Create(parent, id, caption, pos, size, style)) return false;
    Centre();
    return true;
}
