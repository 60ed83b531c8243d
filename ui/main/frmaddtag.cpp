#include "ui/main/frmaddtag.h"

wxIMPLEMENT_DYNAMIC_CLASS(frmaddtag, wxFrame);

frmaddtag::frmaddtag() {}

frmaddtag::frmaddtag(wxWindow* parent, wxWindowID id, const wxString& caption, const wxPoint& pos,
                     const wxSize& size, long style) {
    Create(parent, id, caption, pos, size, style);
}

bool frmaddtag::Create(wxWindow* parent, wxWindowID id, const wxString& caption, const wxPoint& pos,
                       const wxSize& size, long style) {
    if (!wxFrame::Create(parent, id, caption, pos, size, style)) return false;
    Centre();
    return true;
}
