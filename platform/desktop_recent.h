#pragma once

#include <string>

/// Adds a file to the desktop's recently-used list (the one file choosers and file managers
/// show), as GTK keeps it in ~/.local/share/recently-used.xbel. Written from the event loop.
void AddToDesktopRecentList(const std::string& path);
