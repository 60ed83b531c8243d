#pragma once

class wxTopLevelWindow;

/// Before a window is first shown: shrinks it to the work area of its screen if it is larger
/// (never below its minimum size), fixes that as its client size and centres it there.
/// Fixing the client size also keeps the toolkit from laying the window out at two pixels wide
/// while it waits for the window manager's frame sizes, which makes GTK warn about every bar.
void FitOnScreen(wxTopLevelWindow* window);
