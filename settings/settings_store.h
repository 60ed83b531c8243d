#pragma once

#include <wx/string.h>

/// The text of `key` in `group` of the settings file at `path`, or `def` when the file, the
/// group, the key or its text is missing. Only the first group and key of a name count.
wxString ReadIniFile(wxString path, wxString group, wxString key, wxString def);

/// Sets `key` in `group` to `value`, adding the group and key at the end when missing, and
/// replaces the file atomically. False, with the file untouched, when it has no root element or
/// cannot be replaced. The file is never created.
bool WriteIniFile(wxString path, wxString group, wxString key, wxString value);
