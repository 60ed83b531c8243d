#pragma once

#include <wx/font.h>

/// The editor font, built from the settings at start-up and changed by zoom and the settings
/// dialog.
extern wxFont g_font;

/// Builds g_font from the "FrmSet" font keys of the settings file.
void ReadFontStyle();
