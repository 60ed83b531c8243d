#pragma once

#include <wx/string.h>

/// Folder holding the executable, without a trailing separator.
extern wxString g_AppPath;
/// g_AppPath + "/": the prefix of every picture file.
extern wxString g_picPath;
/// Path of Settings.xml beside the executable.
extern wxString g_iniPath;
/// The text the MiniBoard reads next.
extern wxString g_lastreadstr;
/// Position of the current voice in the voice list.
extern int g_readerindex;
/// Current speed, -10 ... 10.
extern int g_speed;
/// The MiniBoard's watch switch: read text selected in other programs at once.
extern bool g_wc;

/// Points g_AppPath, g_picPath and g_iniPath at the program folder `folder`.
void SetProgramFolder(const wxString& folder);
