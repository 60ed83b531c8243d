/*
 * Builds the about box as one column: picture, product line, licence line and OK button. The
 * constructor with arguments hands everything to Create, which makes the window, fills it through
 * CreateControls and then settles its size. The default constructor makes no window, so a Create
 * call has to follow it.
 */
#include "ui/main/frmabout.h"

#include <wx/button.h>
#include <wx/sizer.h>
#include <wx/statbmp.h>
#include <wx/stattext.h>

#include "base/globals.h"
#include "ui/common/pictures.h"
#include "ui/common/screen_fit.h"

wxIMPLEMENT_DYNAMIC_CLASS(frmabout, wxDialog);

namespace {
constexpr int ID_BTN_ABOUT_OK = 10110;
}

frmabout::frmabout() {}

frmabout::frmabout(wxWindow* parent, wxWindowID id, const wxString& caption, const wxPoint& pos,
                   const wxSize& size, long style) {
    Create(parent, id, caption, pos, size, style);
}

bool frmabout::Create(wxWindow* parent, wxWindowID id, const wxString& caption, const wxPoint& pos,
                      const wxSize& size, long style) {
    // Keeps command events of the controls inside the dialog instead of letting them climb to the
    // parent window.
    SetExtraStyle(wxWS_EX_BLOCK_EVENTS);
    if (!wxDialog::Create(parent, id, caption, pos, size, style)) return false;
    CreateControls();
    // Sizes the window to what the column needs and makes that its minimum, whatever `size` asked
    // for. FitOnScreen comes after it so that it works on this final size.
    if (GetSizer()) GetSizer()->SetSizeHints(this);
    FitOnScreen(this);
    return true;
}

void frmabout::CreateControls() {
    auto* column = new wxBoxSizer(wxVERTICAL);
    SetSizer(column);
    column->Add(new wxStaticBitmap(this, wxID_STATIC, GetBitmapResource("about.png")), 0,
                wxALIGN_CENTER_HORIZONTAL | wxALL, 5);
    column->Add(new wxStaticText(this, wxID_STATIC, _("Parlance Linux 2.0")), 0,
                wxALIGN_CENTER_HORIZONTAL | wxALL, 5);
    // The program links libespeak-ng, so it is under the GPL as a whole.
    auto* licence = new wxStaticText(
        this, wxID_STATIC,
        _("Free software under the GNU General Public License, version 3 or later."));
    column->Add(licence, 0, wxALIGN_CENTER_HORIZONTAL | wxLEFT | wxRIGHT | wxBOTTOM, 5);
    auto* ok = new wxButton(this, ID_BTN_ABOUT_OK, _("OK"));
    column->Add(ok, 0, wxALIGN_CENTER_HORIZONTAL | wxALL, 5);
    // Hiding the dialog ends its modal loop.
    ok->Bind(wxEVT_BUTTON, [this](wxCommandEvent&) { Show(false); });
}

wxBitmapBundle frmabout::GetBitmapResource(const wxString& name) {
    if (name == "about.png") return LoadPicture(name);
    return wxBitmapBundle();
}
