#pragma once

#include <vector>

#include <wx/frame.h>

#include "ui/common/vox_delivery.h"

/// One notification as g_parent received it.
struct Heard {
    int kind = 0;
    int pos = 0;
    int len = 0;
    double seconds = 0;  ///< steady-clock time of arrival
};

/// A hidden window that stands in for g_parent and records every VoxEvent, checking that each
/// arrives on the GUI thread.
class SpeechRecorder : public wxFrame {
  public:
    SpeechRecorder();
    ~SpeechRecorder() override;

    std::vector<Heard> events;
    bool off_gui_thread = false;

    int Count(int kind) const;
    std::vector<Heard> Words() const;

  private:
    void OnVox(VoxEvent& event);
};
