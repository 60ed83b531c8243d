#pragma once

#include <wx/event.h>
#include <wx/timer.h>

class EditorBox;
class wxWindowDestroyEvent;

/// Keeps the recovery file in step with the editor while the program runs, so that a crash or
/// a kill that leaves no time to save loses at most the last few seconds of typing: a short
/// while after the last change, unsaved text is written to it, and once the text is saved (or
/// otherwise no longer unsaved) the file goes.
class RecoveryKeeper : public wxEvtHandler {
  public:
    /// How long after the last change the file is brought up to date.
    static constexpr int kDelayMs = 2000;

    explicit RecoveryKeeper(EditorBox* editor);
    ~RecoveryKeeper() override;

    /// Brings the file up to date at once (the program is about to end from outside).
    void KeepNow();

  private:
    void OnTimer(wxTimerEvent& event);
    void OnEditorDestroyed(wxWindowDestroyEvent& event);

    EditorBox* m_editor;
    wxTimer m_timer;
};
