/*
 * Sweeps stale part files from the executable's folder, then from the state folder if one exists.
 */
#include "app/shell/leftovers.h"

#include <string>

#include <wx/filename.h>
#include <wx/stdpaths.h>

#include "platform/export_target.h"
#include "settings/atomic_file.h"

void RemoveLeftoversOfKilledRuns() {
    const wxString program = wxFileName(wxStandardPaths::Get().GetExecutablePath()).GetPath();
    // fn_str() yields the path in the file-name encoding system calls expect.
    RemoveStalePartFilesIn(std::string(program.fn_str()));
    const std::string state = UserStateFolder();
    if (!state.empty()) RemoveStalePartFilesIn(state);
}
