#include "app/shell/program_paths.h"

#include <cstdio>
#include <string>

#include <wx/filename.h>
#include <wx/stdpaths.h>

#include "base/globals.h"
#include "settings/config_folder.h"

void ComputeAppPaths() {
    static bool said = false;
    const std::string executable =
        wxFileName(wxStandardPaths::Get().GetExecutablePath()).GetPath().utf8_string();
    const std::string program = ProgramDataFolder(executable);
    const ConfigFolder config = ChooseConfigFolder(program);
    // Said once, so a user who finds the program folder untouched knows where to look.
    if (!config.notice.empty() && !said) std::fprintf(stderr, "%s\n", config.notice.c_str());
    said = said || !config.notice.empty();
    SetProgramFolders(wxString::FromUTF8(program), wxString::FromUTF8(config.folder));
}
