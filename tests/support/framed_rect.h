#pragma once

#include <wx/gdicmn.h>

class wxTopLevelWindow;

/// Where a shown top-level window lies on the X screen with the window manager's frame around
/// it, in the screen's pixels (not the toolkit's units, which differ at a scale); empty while
/// the window is not on screen.
wxRect FramedRectOnScreen(wxTopLevelWindow* window);

/// The screen's work area in its pixels: the window manager's, else the whole screen.
wxRect WorkAreaOnScreen();
