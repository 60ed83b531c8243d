#pragma once

#include <wx/string.h>

/// Title of the program's message boxes. GTK leaves a box titled with the toolkit's default word
/// ("Message") untitled, so every box carries the program's name instead.
wxString MessageCaption();
