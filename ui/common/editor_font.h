#pragma once

#include <wx/font.h>
#include <wx/string.h>

/// The editor font, built from the settings at start-up and changed by zoom and the settings
/// dialog.
extern wxFont g_font;

/// Builds g_font from the "FrmSet" font keys of the settings file.
void ReadFontStyle();

/// Makes `font` the editor font and writes its five "FrmSet" keys, one write each, in the
/// order FontName, FontSize, FontWeight, FontStyle, FontUnderlined.
void StoreEditorFont(const wxFont& font);

/// One line naming weight, style and underline: "Normal", "Bold Italic Underlined", "Light Normal".
wxString FontDescription(const wxFont& font);
/// The same from the parts of a font.
wxString FontDescription(wxFontWeight weight, wxFontStyle style, bool underlined);

/// Point size for a stored "FontSize" text: a whole decimal number from 1 to 1000, else 13.
int FontSizeFromText(const wxString& text);
/// "Normal" gives normal, "Light" light, any other text bold.
wxFontWeight FontWeightFromText(const wxString& text);
/// "Normal" gives normal, "Slant" slant, any other text italic.
wxFontStyle FontStyleFromText(const wxString& text);
/// Only "true" is underlined.
bool FontUnderlinedFromText(const wxString& text);

/// The stored weight word: "Light" below normal, "Bold" from semi-bold up, else "Normal".
wxString FontWeightWord(int numericWeight);
/// The stored style word: "Normal", "Slant" or "Italic".
wxString FontStyleWord(wxFontStyle style);
