#pragma once

#include <wx/string.h>

#include <functional>

class wxFileDialog;

/// Shows a save dialog until the user settles on a name (true, `path` set) or cancels (false).
/// `withExtension` turns the confirmed name into the one that will be written. The dialog only
/// asked about the name as typed: when the extension makes it another name that already exists,
/// the user is asked before it is replaced, and "No" shows the dialog again.
bool ChooseSaveName(wxFileDialog& dialog,
                    const std::function<wxString(const wxString&)>& withExtension, wxString& path);
