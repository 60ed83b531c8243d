#pragma once

#include <wx/string.h>

struct MouseNotice;

/// Starts watching the desktop's mouse for drag selections; shows "register mouse event error"
/// and returns false when it cannot.
bool RegMouse();
/// Stops watching; safe when not watching.
void UnregMouse();
/// Whether the desktop mouse is being watched.
bool IsMouseWatched();

/// One desktop mouse notice: feeds the drag detector and, when a drag selection has just ended,
/// has the open MiniBoard read the selection back a little later.
void OnDesktopMouse(const MouseNotice& notice);

/// The text the user last selected in any application (X11's PRIMARY selection), read without
/// touching the clipboard; false when no text is offered.
bool ReadSelectedText(wxString* text);
