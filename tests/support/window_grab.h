#pragma once

#include <wx/image.h>

class wxWindow;

/// What the X server shows of a window's client area now (read back from the screen).
wxImage GrabClientArea(wxWindow* window);
