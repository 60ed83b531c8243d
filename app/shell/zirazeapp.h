#pragma once

#include <wx/app.h>

/// The application: single-instance lock, image decoders, splash-driven start-up, shutdown.
class ZirazeApp : public wxApp {
  public:
    bool OnInit() override;
    int OnExit() override;
};

/// The per-user lock name "PL9Lock-<login>".
wxString LockNameForUser(const wxString& login);

/// Writes the reading settings back: "Reader", "Speed", then "IsWatchClipboard".
void SaveReadingSettings();

wxDECLARE_APP(ZirazeApp);
