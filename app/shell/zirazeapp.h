#pragma once

#include <wx/app.h>

/// The application: single-instance lock, image decoders, splash-driven start-up, shutdown.
class ZirazeApp : public wxApp {
  public:
    bool OnInit() override;
    int OnExit() override;

  private:
    /// `parlance FILE...`: the main window opens the first file once the event loop runs.
    void OpenFilesFromCommandLine();
};

/// The per-user lock name "PL9Lock-<login>".
wxString LockNameForUser(const wxString& login);

/// This launch found the program running and handed its arguments over (its window came to
/// the front): the launch itself succeeded.
bool HandedOverToRunningInstance();

/// Writes the reading settings back: "Reader", "Speed", then "IsWatchClipboard".
void SaveReadingSettings();

wxDECLARE_APP(ZirazeApp);
