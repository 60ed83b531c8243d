#pragma once

class wxWindow;

/// Start and end (not length), counted from the reading base, of the word the next tick shows;
/// shared by the main window and the MiniBoard.
extern int g_wordhl_pos;
extern int g_wordhl_len;

/// The main window, or null; seen as a plain window, so that the windows it opens need not
/// know its class.
wxWindow* MainWindow();
/// Called by the main window when it is made and when it goes.
void SetMainWindow(wxWindow* window);
