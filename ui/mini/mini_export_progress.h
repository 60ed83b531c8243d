#pragma once

#include <wx/dialog.h>
#include <wx/timer.h>

class wxGauge;

/// The modal window shown while the MiniBoard speaks its text into a file: a moving bar and
/// Cancel (which ends it with wxID_CANCEL; the end of the file ends it with 0).
class MiniExportProgress : public wxDialog {
  public:
    explicit MiniExportProgress(wxWindow* parent);

  private:
    wxGauge* m_gauge = nullptr;
    wxTimer m_pulse;
};
