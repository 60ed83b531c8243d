#include "ui/mini/frmmini.h"

wxIMPLEMENT_DYNAMIC_CLASS(frmmini, wxFrame);

frmmini::frmmini() {}

frmmini::frmmini(wxWindow* parent, wxWindowID id, const wxString& caption, const wxPoint& pos,
             const wxSize& size, long style) {
    Create(parent, id, caption, pos, size, style);
}

bool frmmini::Create(wxWindow* parent, wxWindowID id, const wxString& caption, const wxPoint& pos,
                   const wxSize& size, long style) {
    if (!wxFrame::Create(parent, id, caption, pos, size, style)) return false;
    Centre();
    return true;
}
