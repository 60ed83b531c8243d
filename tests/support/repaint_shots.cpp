/*
 * A handler bound to the window counts its paint events, and the waits poll that counter through
 * WaitFor. AfterChange also compares screen grabs, because a paint event arrives before its result
 * is on screen and the count alone would end the wait too early. MovedInk then compares two such
 * shots row by row.
 */
#include "tests/support/repaint_shots.h"

#include <cstring>

#include <gtest/gtest.h>
#include <wx/window.h>

#include "tests/support/gui_test.h"
#include "tests/support/window_grab.h"

namespace {

bool SameImage(const wxImage& a, const wxImage& b) {
    return a.GetSize() == b.GetSize() &&
           std::memcmp(a.GetData(), b.GetData(), a.GetWidth() * a.GetHeight() * 3) == 0;
}

}  // namespace

RepaintShots::RepaintShots(wxWindow* window) : m_window(window) {
    m_window->Bind(wxEVT_PAINT, [this](wxPaintEvent& event) {
        ++m_paints;
        // Passes the event on to the window's own paint handling, which would otherwise not run.
        event.Skip();
    });
}

bool RepaintShots::WaitFirstPaint() {
    return WaitFor([this] { return m_paints > 0; });
}

wxImage RepaintShots::AfterChange(const std::function<void()>& change, const wxImage& before) {
    // Read before the change, so that a paint the change sets off at once is counted too.
    const int paints = m_paints;
    change();
    m_window->Refresh();
    wxImage shot;
    EXPECT_TRUE(WaitFor([&] {
        if (m_paints == paints) return false;
        shot = GrabClientArea(m_window);
        return shot.IsOk() && (!before.IsOk() || !SameImage(shot, before));
    })) << "the change did not show";
    return shot;
}

int MovedInk(const wxImage& a, const wxImage& b, int top, int bottom, const InkTest& isInk) {
    int moved = 0;
    // The row `bottom` itself is left out. Ink of `a` at x = 10 is matched by ink of `b` at 9, 10
    // or 11; if the nearest is at 12, the pixel counts as moved.
    for (int y = top; y < bottom; ++y)
        for (int x = 0; x < a.GetWidth(); ++x) {
            if (!isInk(a, x, y)) continue;
            bool near = false;
            for (int dx = -1; dx <= 1 && !near; ++dx)
                near = x + dx >= 0 && x + dx < b.GetWidth() && isInk(b, x + dx, y);
            if (!near) ++moved;
        }
    return moved;
}
