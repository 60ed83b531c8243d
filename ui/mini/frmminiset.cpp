#include "ui/mini/frmminiset.h"

wxIMPLEMENT_DYNAMIC_CLASS(frmminiset, wxDialog);

frmminiset::frmminiset() {}

frmminiset::frmminiset(wxWindow* parent, wxWindowID id, const wxString& caption, const wxPoint& pos,
             const wxSize& size, long style) {
    Create(parent, id, caption, pos, size, style);
}

bool frmminiset::Create(wxWindow* parent, wxWindowID id, const wxString& caption, const wxPoint& pos,
                   const wxSize& size, long style) {
    if (!wxDialog::Create(parent, id, caption, pos, size, style)) return false;
    Centre();
    return true;
}
