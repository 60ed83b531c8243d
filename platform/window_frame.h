#pragma once

/// Whether a point of the screen (in its pixels) lies on a shown top-level window, the window
/// manager's frame included, as the X server has it now: the toolkit's own idea of where a
/// top-level window is lags behind the window manager, which may still be placing it. `window`
/// is a native handle (wxWindow::GetHandle()).
bool FrameContains(void* window, int x, int y);
