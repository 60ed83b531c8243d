#include "ui/main/frmmain.h"

#include <wx/button.h>
#include <wx/menu.h>
#include <wx/sizer.h>

#include "app/globals.h"
#include "speech/clsmactts.h"
#include "speech/vox_event.h"
#include "ui/main/editor_box.h"
#include "ui/main/main_globals.h"

wxIMPLEMENT_DYNAMIC_CLASS(frmmain, wxFrame);

wxBEGIN_EVENT_TABLE(frmmain, wxFrame)
    EVT_CLOSE(frmmain::OnCloseWindow)
    EVT_VOX(frmmain::VoxEventProgress)
wxEND_EVENT_TABLE()

frmmain::frmmain() { Init(); }

frmmain::frmmain(wxWindow* parent, wxWindowID id, const wxString& caption, const wxPoint& pos,
                 const wxSize& size, long style) {
    Init();
    Create(parent, id, caption, pos, size, style);
}

bool frmmain::Create(wxWindow* parent, wxWindowID id, const wxString& caption, const wxPoint& pos,
                     const wxSize& size, long style) {
    if (!wxFrame::Create(parent, id, caption, pos, size, style, "frame")) return false;
    CreateControls();
    Centre();
    formload();
    return true;
}

void frmmain::Init() {
    editor = nullptr;
    frm_ptr_frmmain = this;
}

void frmmain::CreateControls() {
    auto* file = new wxMenu;
    file->Append(wxID_EXIT);
    auto* bar = new wxMenuBar;
    bar->Append(file, _("File"));
    SetMenuBar(bar);
    // GTK has no quit command of its own: Exit closes the window like its close box.
    Bind(wxEVT_MENU, [this](wxCommandEvent&) { Close(); }, wxID_EXIT);

    auto* sizer = new wxBoxSizer(wxVERTICAL);
    auto* buttons = new wxBoxSizer(wxHORIZONTAL);
    auto* play = new wxButton(this, 10004, _("Play"));
    auto* stop = new wxButton(this, 10006, _("Stop"));
    buttons->Add(play, 0, wxALL, 5);
    buttons->Add(stop, 0, wxALL, 5);
    sizer->Add(buttons);
    editor = new EditorBox(this, 10003);
    sizer->Add(editor, 1, wxEXPAND | wxALL, 5);
    SetSizer(sizer);
    play->Bind(wxEVT_BUTTON, [this](wxCommandEvent&) { OnPlayClick(); });
    stop->Bind(wxEVT_BUTTON, [this](wxCommandEvent&) { OnStopClick(); });
}

void frmmain::formload() {
    gtxtbox = editor;
    g_parent = this;
    editor->ProgramSetText(_("Welcome to Parlance software."), true);
}

void frmmain::OnPlayClick() {
    clsvoice.SetVoice(g_readerindex);
    clsvoice.SetRate(g_speed);
    clsvoice.Speak(editor->GetText(), 0);
}

void frmmain::OnStopClick() { clsvoice.Stop(); }

void frmmain::VoxEventProgress(VoxEvent&) {}

void frmmain::OnCloseWindow(wxCloseEvent& event) {
    event.Skip();
    g_parent = nullptr;
    clsvoice.Stop();
}
