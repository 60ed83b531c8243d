#pragma once

#include "platform/mouse_monitor.h"

/// Drag detector state: 0 idle, 1 left button pressed, 2 pressed and dragged.
extern int lastmousetype;
/// The three detector inputs: press, drag, release.
extern const int mousetypedown;
extern const int mousetypedrag;
extern const int mousetypeup;

/// A move counts as a drag only past this many pixels from the press on either axis (GTK's
/// threshold), so a click with a real mouse's jitter is no selection.
constexpr int kDragThreshold = 8;

/// Feeds one desktop mouse notice to the detector; true when it ends a drag of the left button,
/// that is when the user has just selected something by dragging.
bool tsevent(const MouseNotice& notice);

/// Back to idle (a new MiniBoard starts the detector afresh in tests).
void ResetDragDetector();
