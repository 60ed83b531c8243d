#pragma once

#include <sys/types.h>

#include <functional>
#include <map>
#include <memory>
#include <string>
#include <vector>

#include "tests/support/temp_dir.h"

/// Runs a shell command line and returns what it printed on standard output.
std::string RunCommand(const std::string& command, int* status = nullptr);

/// Waits until `done` holds, checking again after each short pause; false once `timeoutMs`
/// has passed. The timeout only stops a hang: it is never what a test measures.
bool WaitUntil(const std::function<bool()>& done, int timeoutMs = 60000);

class StartupWatch;

/// A private copy of the built program folder (the program finds its pictures and settings
/// beside the real executable, so a link will not do), with HOME and the XDG folders pointing
/// into a temporary folder of its own. Runs `parlance` under the current X display.
///
/// Everything that looks at windows first waits until each launched program has finished
/// starting: its main window is up and its splash window has gone. Ending a program waits until
/// the X server has let go of it too (windows, key grabs), so the next test starts clean.
/// A toolkit assertion or a GLib/GTK warning or critical in a program's error output fails the
/// test (the output itself is passed on to the test's own).
class ProgramCopy {
  public:
    ProgramCopy();
    ~ProgramCopy();

    const std::string& Dir() const { return m_dir; }
    std::string File(const std::string& name) const { return m_dir + "/" + name; }
    const std::string& Home() const { return m_home; }
    /// Environment used for every launch: HOME, XDG folders, C.UTF-8, silent audio.
    std::map<std::string, std::string>& Env() { return m_env; }

    /// Starts the program with arguments; returns its pid.
    pid_t Launch(const std::vector<std::string>& args = {});
    /// Waits for a launched process to end and for the X server to have dropped its
    /// connections; false on timeout. `status` gets the wait status.
    bool WaitExit(pid_t pid, int timeoutMs = 60000, int* status = nullptr);
    /// Whether a launched process is still running (no waiting).
    bool Running(pid_t pid);
    /// Visible windows whose title matches the regular expression (xdotool's matching).
    std::vector<unsigned long> Windows(const std::string& titleRegex);
    /// Waits until a visible window with that title exists; 0 on timeout.
    unsigned long WaitForWindow(const std::string& titleRegex, int timeoutMs = 60000);
    /// Focuses a window and types a key combination into it (xdotool key syntax).
    void SendKeys(unsigned long window, const std::string& keys);
    /// Ends every process this copy launched and still runs.
    void KillAll();
    /// Closes the start-up watch's X connection: a test that takes its display away calls it first.
    void StopWatchingDisplay();

  private:
    void WaitStartedUp();
    void Forget(pid_t pid);
    /// The toolkit problems in what the program printed so far, reported once each; before it
    /// has `ended`, its last line only once complete.
    std::vector<std::string> NewToolkitProblems(pid_t pid, bool ended);
    /// Passes the ended program's error output on and fails on toolkit problems in it.
    void CheckErrorOutput(pid_t pid);

    TempDir m_temp;
    std::string m_dir;
    std::string m_home;
    std::map<std::string, std::string> m_env;
    std::vector<pid_t> m_pids;
    std::map<pid_t, std::string> m_errorFiles;
    std::map<pid_t, size_t> m_problemsSeen;
    int m_launches = 0;
    std::unique_ptr<StartupWatch> m_watch;
};
