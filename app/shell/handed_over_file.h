#pragma once

#include <wx/string.h>

/// Opens a file that a later launch handed over, as File > Open does (unsaved changes are asked
/// about first). While a dialog of this program is open (a question, a file dialog, a progress
/// dialog) the file waits until it has closed, so nothing changes the text under it; a newer
/// file replaces one still waiting.
void OpenHandedOverFile(const wxString& path);
