#pragma once

#include <functional>

#include <wx/image.h>

class wxWindow;

/// Screenshots of one window taken after its next repaint, for tests that compare how a change
/// shows on screen.
class RepaintShots {
  public:
    explicit RepaintShots(wxWindow* window);
    /// Waits for the window's first paint; false on a hang.
    bool WaitFirstPaint();
    /// Applies `change`, then waits until the window has repainted and shows something other
    /// than `before` (when given); a failed expectation when it never does.
    wxImage AfterChange(const std::function<void()>& change, const wxImage& before);

  private:
    wxWindow* m_window;
    int m_paints = 0;
};

/// Whether a pixel belongs to drawn glyphs, in the caller's colours.
using InkTest = std::function<bool(const wxImage& image, int x, int y)>;

/// Ink pixels of `a`, on the rows top..bottom, with no ink of `b` within a pixel to either side:
/// glyphs that a change moved.
int MovedInk(const wxImage& a, const wxImage& b, int top, int bottom, const InkTest& isInk);
