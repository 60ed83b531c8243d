#pragma once

#include <wx/colour.h>

/// Relative luminance of a colour (WCAG 2.x): 0 for black, 1 for white.
double RelativeLuminance(const wxColour& colour);

/// Contrast ratio of two colours (WCAG 2.x), from 1 (equal) to 21 (black on white).
double ContrastRatio(const wxColour& a, const wxColour& b);

/// The least contrast the editor's coloured text keeps against what is behind it.
constexpr double kLegibleContrast = 4.5;

/// `colour` blended toward white on a dark `back`, toward black on a light one, just far enough
/// to reach `ratio` against `back`; unchanged when it already does.
wxColour WithContrast(const wxColour& colour, const wxColour& back, double ratio);

/// The colours the editor reads in.
struct ReadingColours {
    wxColour text;      ///< unread text
    wxColour back;      ///< the editor's background
    wxColour read;      ///< text already read
    wxColour markBack;  ///< behind the word being spoken (and the selection)
    wxColour markText;  ///< the word being spoken (and selected text)
};

/// The reading colours for a theme's text, background and selection colours: blue for read text
/// (lightened on a dark background), and the theme's selection for the word, each adjusted to
/// stay legible.
ReadingColours ReadingColoursFor(const wxColour& text, const wxColour& back,
                                 const wxColour& selectionBack, const wxColour& selectionText);

/// The reading colours of the running theme.
ReadingColours CurrentReadingColours();

/// The running theme draws light text on dark windows.
bool IsDarkTheme();
