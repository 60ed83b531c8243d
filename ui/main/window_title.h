#pragma once

#include <wx/string.h>

/// The main window's title: the document's name and, with unsaved changes, a mark before it
/// ("• notes.txt — Parlance"); a text never named is the program's name alone ("Parlance").
wxString MainWindowTitle(const wxString& documentName, bool modified);
