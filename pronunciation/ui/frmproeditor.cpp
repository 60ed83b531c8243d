#include "pronunciation/ui/frmproeditor.h"

wxIMPLEMENT_DYNAMIC_CLASS(frmproeditor, wxDialog);

frmproeditor::frmproeditor() {}

frmproeditor::frmproeditor(wxWindow* parent, wxWindowID id, const wxString& caption, const wxPoint& pos,
             const wxSize& size, long style) {
    Create(parent, id, caption, pos, size, style);
}

bool frmproeditor::Create(wxWindow* parent, wxWindowID id, const wxString& caption, const wxPoint& pos,
                   const wxSize& size, long style) {
    if (!wxDialog::Create(parent, id, caption, pos, size, style)) return false;
    Centre();
    return true;
}
