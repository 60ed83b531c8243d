#pragma once

#include <functional>
#include <memory>

/// One mouse event seen anywhere on the desktop, in root-window (screen) coordinates.
struct MouseNotice {
    enum Kind { Press, Motion, Release };
    Kind kind = Motion;
    int button = 0;  ///< 1 left, 2 middle, 3 right, 4-7 wheel; 0 for motion
    int x = 0;
    int y = 0;
};

/// Watches the user's mouse across the whole desktop, whichever application has it.
class MouseMonitor {
  public:
    using Handler = std::function<void(const MouseNotice&)>;
    virtual ~MouseMonitor() = default;
    /// Starts delivering notices to `handler` on the GUI thread (from the main loop); false
    /// when desktop-wide monitoring is not available here.
    virtual bool Start(Handler handler) = 0;
    /// Stops delivery; safe to call when not started.
    virtual void Stop() = 0;
};

/// X11 through the RECORD extension, on connections of its own; null without an X display.
std::unique_ptr<MouseMonitor> CreateX11MouseMonitor();
/// Sees nothing: Start always fails.
std::unique_ptr<MouseMonitor> CreateNullMouseMonitor();
/// The X11 monitor when an X display can be opened, otherwise the null one.
std::unique_ptr<MouseMonitor> CreateMouseMonitor();
