#include "ui/batch/frmbatchconv.h"

wxIMPLEMENT_DYNAMIC_CLASS(frmbatchconv, wxFrame);

frmbatchconv::frmbatchconv() {}

frmbatchconv::frmbatchconv(wxWindow* parent, wxWindowID id, const wxString& caption, const wxPoint& pos,
             const wxSize& size, long style) {
    Create(parent, id, caption, pos, size, style);
}

bool frmbatchconv::Create(wxWindow* parent, wxWindowID id, const wxString& caption, const wxPoint& pos,
                   const wxSize& size, long style) {
    if (!wxFrame::Create(parent, id, caption, pos, size, style)) return false;
    Centre();
    return true;
}
