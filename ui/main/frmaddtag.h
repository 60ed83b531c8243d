/*
 * Declares a top-level window that can be built in one step, or in two by default construction
 * followed by Create; wxWidgets can also make it by class name.
 */
#pragma once

#include <wx/frame.h>

/// The tag window: inserts speaker, silence and speed tags.
class frmaddtag : public wxFrame {
  public:
    frmaddtag();
    // The default style has no resize border.
    frmaddtag(wxWindow* parent, wxWindowID id, const wxString& caption = _("Conversation Controls"),
              const wxPoint& pos = wxDefaultPosition, const wxSize& size = wxDefaultSize,
              long style = wxCAPTION | wxSYSTEM_MENU | wxCLOSE_BOX);
    bool Create(wxWindow* parent, wxWindowID id,
                const wxString& caption = _("Conversation Controls"),
                const wxPoint& pos = wxDefaultPosition, const wxSize& size = wxDefaultSize,
                long style = wxCAPTION | wxSYSTEM_MENU | wxCLOSE_BOX);

  private:
    wxDECLARE_DYNAMIC_CLASS(frmaddtag);
};
