#pragma once

#include <string>

/// Where the program's shipped files are: the executable's folder in a build (Settings.xml
/// beside it), or <prefix>/share/parlance for a program installed as <prefix>/bin/parlance (or
/// <prefix>/lib/parlance/parlance-window).
std::string ProgramDataFolder(const std::string& executable_folder);

/// Where Settings.xml and PE.xml are read and written, and what was done to get there.
struct ConfigFolder {
    std::string folder;
    /// Said once on stderr when the settings move out of the program's folder (empty otherwise),
    /// so that nobody wonders where they went.
    std::string notice;
};

/// The program's data folder when this user can write its settings there (as a build folder
/// and a copy a user unpacked allow); otherwise $XDG_CONFIG_HOME/parlance (~/.config/parlance),
/// made at the first start with the program folder's Settings.xml and PE.xml copied in, so a
/// read-only installation keeps every setting a user changes. Files already in the user's
/// folder are never overwritten. Falls back to the program folder when no user folder can be
/// made (no home): writes then fail as before.
ConfigFolder ChooseConfigFolder(const std::string& program_folder);
