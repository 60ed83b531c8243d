#pragma once

#include <wx/string.h>

class wxWindow;

/// Save Audio's file dialog: every format, AIFF first, the last format used chosen; the file
/// is written in the format a typed extension names, else in the chosen filter's (AIFF keeps
/// its ".aiff" rule). False when cancelled; otherwise `path` is set and the format remembered.
bool AskAudioExportPath(wxWindow* parent, wxString* path);
