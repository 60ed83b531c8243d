/*
 * Lays out a small dialog with a bar that moves on a timer, showing that work goes on without
 * saying how much is done.
 */
#include "ui/mini/mini_export_progress.h"

#include <wx/button.h>
#include <wx/gauge.h>
#include <wx/sizer.h>
#include <wx/stattext.h>

#include "ui/mini/mini_globals.h"
#include "ui/common/screen_fit.h"

MiniExportProgress* minimp3splash = nullptr;

MiniExportProgress::MiniExportProgress(wxWindow* parent)
    : wxDialog(parent, wxID_ANY, _("Save Audio"), wxDefaultPosition, wxDefaultSize,
               wxCAPTION | wxSYSTEM_MENU | wxCLOSE_BOX),
      m_pulse(this) {
    auto* sizer = new wxBoxSizer(wxVERTICAL);
    sizer->Add(new wxStaticText(this, wxID_STATIC, _("Converting the text to audio...")), 0, wxALL,
               10);
    m_gauge = new wxGauge(this, wxID_ANY, 100, wxDefaultPosition, wxSize(240, -1));
    sizer->Add(m_gauge, 0, wxLEFT | wxRIGHT | wxEXPAND, 10);
    // The wxID_CANCEL id is what makes this button close the dialog: wxDialog handles it itself,
    // so no handler is bound here.
    sizer->Add(new wxButton(this, wxID_CANCEL, _("Cancel")), 0, wxALL | wxALIGN_RIGHT, 10);
    SetSizerAndFit(sizer);
    FitOnScreen(this);
    CentreOnScreen();
    // The timer was given this dialog as its owner, so its ticks arrive here, ten a second.
    Bind(wxEVT_TIMER, [this](wxTimerEvent&) { m_gauge->Pulse(); });
    m_pulse.Start(100);
}
