#pragma once

#include <wx/frame.h>

class EditorBox;
class VoxEvent;

/// The main window. This first form holds the editor and the reading commands.
class frmmain : public wxFrame {
public:
    frmmain();
    frmmain(wxWindow* parent, wxWindowID id = 10000, const wxString& caption = _("Parlance"),
            const wxPoint& pos = wxDefaultPosition, const wxSize& size = wxSize(790, 580),
            long style = wxCAPTION | wxSYSTEM_MENU | wxMINIMIZE_BOX | wxCLOSE_BOX |
                         wxRESIZE_BORDER);
    bool Create(wxWindow* parent, wxWindowID id, const wxString& caption, const wxPoint& pos,
                const wxSize& size, long style);

    void Init();
    void CreateControls();
    void formload();

    void OnPlayClick();
    void OnStopClick();
    void OnCloseWindow(wxCloseEvent& event);
    void VoxEventProgress(VoxEvent& event);

    EditorBox* editor = nullptr;

private:
    wxDECLARE_DYNAMIC_CLASS(frmmain);
    wxDECLARE_EVENT_TABLE();
};
