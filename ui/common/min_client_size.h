#pragma once

class wxTopLevelWindow;

/// Keeps the window's client area from shrinking below its sizer's minimum, also once the
/// window manager has framed it. The toolkit keeps a minimum as a size of the whole window,
/// reckoned with the frame it guessed before the window was shown; when the real title bar
/// turns out taller, the minimum would leave the client that much shorter and clip controls.
void KeepMinClientSize(wxTopLevelWindow* window);
