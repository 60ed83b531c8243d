/*
 * Turns press, motion and release notices of the left button into one answer: whether this release
 * ends a drag. The state in lastmousetype and the press point lasts from call to call, so notices
 * must arrive in the order they happened.
 */
#include "ui/mini/drag_detector.h"

#include <cstdlib>

int lastmousetype = 0;
const int mousetypedown = 1;
const int mousetypedrag = 2;
const int mousetypeup = 3;

namespace {

int g_pressX = 0;
int g_pressY = 0;

constexpr int kLeftButton = 1;

}  // namespace

bool tsevent(const MouseNotice& notice) {
    switch (notice.kind) {
        case MouseNotice::Press:
            if (notice.button != kLeftButton) return false;
            if (lastmousetype == 0) {
                lastmousetype = mousetypedown;
                g_pressX = notice.x;
                g_pressY = notice.y;
            }
            return false;
        case MouseNotice::Motion:
            // From a press at x 100, a move to 108 is still a click and 109 makes it a drag.
            // Moving back afterwards does not undo it.
            if (lastmousetype == mousetypedown && (std::abs(notice.x - g_pressX) > kDragThreshold ||
                                                   std::abs(notice.y - g_pressY) > kDragThreshold))
                lastmousetype = mousetypedrag;
            return false;
        case MouseNotice::Release: {
            if (notice.button != kLeftButton) return false;
            const bool dragged = lastmousetype == mousetypedrag;
            lastmousetype = 0;
            return dragged;
        }
    }
    return false;
}

void ResetDragDetector() {
    lastmousetype = 0;
}
