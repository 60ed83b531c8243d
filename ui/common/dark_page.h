#pragma once

#include <wx/colour.h>
#include <wx/image.h>
#include <wx/string.h>

/// Whether a picture is drawn on the editor's page colour (the borders round the editor, the
/// bottom band and its buttons), so that a dark theme needs it on a dark page.
bool IsPagePicture(const wxString& name);

/// Whether a page picture's words and symbols are drawn straight on the page (the voice
/// buttons, the editor's heading): on a dark page they are turned light.
bool HasInkOnPage(const wxString& name);

/// A page picture moved onto a dark page `page`: the light area that reaches the picture's edge
/// (the page and its shades) becomes `page` and lighter shades of it, keeping each step from
/// white; light parts enclosed by ink (the words on a navy button) stay. With `lightInk`, the
/// dark ink enclosed by the page is turned light (its lightness mirrored, hue kept).
wxImage OnDarkPage(const wxImage& picture, const wxColour& page, bool lightInk);
