#pragma once

#include <string>

#include <wx/gdicmn.h>
#include <wx/image.h>

/// Where a picture appears in a screenshot, comparing its opaque pixels (every third pixel in
/// each direction, within 8 levels per channel); (-1, -1) when absent.
wxPoint FindPicture(const wxImage& shot, const wxImage& picture);

/// A screenshot of an X window, through `file` (ImageMagick's import).
wxImage Screenshot(unsigned long window, const std::string& file);

/// Waits until `picture` shows at `where` in the window; false at the deadline.
bool WaitForPicture(unsigned long window, const std::string& file, const wxImage& picture,
                    wxPoint where, int timeoutMs);

/// Waits until `picture` shows anywhere in the window; (-1, -1) at the deadline.
wxPoint WaitForPictureAnywhere(unsigned long window, const std::string& file,
                               const wxImage& picture, int timeoutMs);
