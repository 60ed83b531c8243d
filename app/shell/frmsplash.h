#pragma once

#include <wx/bmpbndl.h>
#include <wx/frame.h>
#include <wx/statbmp.h>

/// The splash window; creating it runs the whole start-up and opens the main window.
class frmsplash : public wxFrame {
  public:
    frmsplash(wxWindow* parent, wxWindowID id, const wxString& caption, const wxPoint& pos,
              const wxSize& size, long style);

    void Init();
    bool Create(wxWindow* parent, wxWindowID id, const wxString& caption, const wxPoint& pos,
                const wxSize& size, long style);
    void CreateControls();
    void formload();
    wxBitmapBundle GetBitmapResource(const wxString& name);

  private:
    wxStaticBitmap* m_picture = nullptr;
};

/// Steps 2-8 of start-up: pronunciation list, hotkeys, font and reading settings.
void LoadStartupState();
