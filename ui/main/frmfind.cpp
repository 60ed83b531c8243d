#include "ui/main/frmfind.h"

wxIMPLEMENT_DYNAMIC_CLASS(frmfind, wxFrame);

frmfind::frmfind() {}

frmfind::frmfind(wxWindow* parent, wxWindowID id, const wxString& caption, const wxPoint& pos,
                 const wxSize& size, long style) {
    Create(parent, id, caption, pos, size, style);
}

bool frmfind::Create(wxWindow* parent, wxWindowID id, const wxString& caption, const wxPoint& pos,
                     const wxSize& size, long style) {
    if (!wxFrame::Create(parent, id, caption, pos, size, style)) return false;
    Centre();
    return true;
}
