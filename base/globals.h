#pragma once

#include <wx/string.h>

/// Folder of the program's shipped files (pictures, help pages, default settings), without a
/// trailing separator: the executable's folder in a build, <prefix>/share/parlance installed.
extern wxString g_AppPath;
/// g_AppPath + "/": the prefix of every picture file.
extern wxString g_picPath;
/// Folder where Settings.xml and PE.xml are read and written: g_AppPath when this user can
/// write there, else the user's configuration folder.
extern wxString g_configPath;
/// Path of Settings.xml in g_configPath.
extern wxString g_iniPath;
/// The text the MiniBoard reads next.
extern wxString g_lastreadstr;
/// Position of the current voice in the voice list.
extern int g_readerindex;
/// Current speed, -10 ... 10.
extern int g_speed;
/// The MiniBoard's watch switch: read text selected in other programs at once.
extern bool g_wc;

/// Points g_AppPath and g_picPath at `folder`, g_configPath and g_iniPath at `config`.
void SetProgramFolders(const wxString& folder, const wxString& config);
/// The same with the settings in the program folder itself.
void SetProgramFolder(const wxString& folder);
/// Path of PE.xml, the pronunciation list, in g_configPath.
wxString PronunciationListPath();
