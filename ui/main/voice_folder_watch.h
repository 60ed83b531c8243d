#pragma once

#include <memory>
#include <string>

#include <wx/event.h>
#include <wx/fswatcher.h>
#include <wx/timer.h>

/// Watches the folder of voice files, so that a voice installed or removed by another program
/// (`parlance --install-voice` in a terminal, a file the user copies in) joins or leaves the
/// speaker lists as one installed from the Get Voices window does. The nearest existing folder
/// above it is watched too, for the folder being made, removed or renamed. Needs the event loop
/// running when made.
class VoiceFolderWatch : public wxEvtHandler {
  public:
    explicit VoiceFolderWatch(const std::string& folder);
    ~VoiceFolderWatch() override;
    VoiceFolderWatch(const VoiceFolderWatch&) = delete;
    VoiceFolderWatch& operator=(const VoiceFolderWatch&) = delete;

    /// Whether `path` is one of a voice's files as they stand once complete (a model or its
    /// configuration, no hidden name of a download under way).
    static bool IsVoiceFile(const std::string& path);

  private:
    void Watch();
    void OnChange(wxFileSystemWatcherEvent& event);
    void OnSettled(wxTimerEvent& event);

    std::string m_folder;
    std::string m_above;      // the nearest existing folder above it, watched
    bool m_watching = false;  // the folder itself is watched
    std::unique_ptr<wxFileSystemWatcher> m_watcher;
    wxTimer m_settle;  // a file copied in by hand arrives in several writes
};
