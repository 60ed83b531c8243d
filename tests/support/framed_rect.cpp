/*
 * Asks the X server for two rectangles in screen pixels: a window with its frame, and the work
 * area. Both use one helper that reads a CARDINAL property and leaves the caller's array untouched
 * when nothing can be read. Each caller thus has its own fallback: no frame, or the whole screen.
 */
#include "tests/support/framed_rect.h"

#include <gdk/gdkx.h>
#include <gtk/gtk.h>
#include <wx/toplevel.h>
#include <wx/utils.h>

// Last: Xlib's macros (None, Bool, Status) would rename names in the headers above.
#include <X11/Xatom.h>
#include <X11/Xlib.h>

namespace {

// Up to `count` CARDINALs of a property; how many there were.
int Cardinals(Display* d, Window w, const char* name, long* out, int count) {
    Atom type = 0;
    int format = 0;
    unsigned long items = 0, after = 0;
    unsigned char* data = nullptr;
    if (XGetWindowProperty(d, w, XInternAtom(d, name, False), 0, count, False, XA_CARDINAL, &type,
                           &format, &items, &after, &data) != Success ||
        !data)
        return 0;
    // Xlib hands out 32-bit items as C longs, 8 bytes each on 64-bit Linux, so they must not be
    // read as 32-bit integers.
    const long* values = reinterpret_cast<const long*>(data);
    for (unsigned long i = 0; i < items && i < static_cast<unsigned long>(count); ++i)
        out[i] = values[i];
    XFree(data);
    return static_cast<int>(items);
}

}  // namespace

wxRect FramedRectOnScreen(wxTopLevelWindow* window) {
    GtkWidget* widget = static_cast<GtkWidget*>(window->GetHandle());
    GdkWindow* gdk = gtk_widget_get_window(widget);
    if (!gdk) return wxRect();
    Display* d = static_cast<Display*>(wxGetX11Display());
    const Window xid = gdk_x11_window_get_xid(gdk);
    XWindowAttributes a{};
    if (!XGetWindowAttributes(d, xid, &a) || a.map_state != IsViewable) return wxRect();
    int x = 0, y = 0;
    Window child = 0;
    // Under a frame, a.x and a.y may be relative to the window manager's window; translating (0,
    // 0) gives root coordinates.
    XTranslateCoordinates(d, xid, DefaultRootWindow(d), 0, 0, &x, &y, &child);
    long extents[4] = {0, 0, 0, 0};  // left, right, top, bottom
    // Without the property the extents stay 0. With 5, 5, 30, 5 a 400x300 client at (105, 130)
    // gives (100, 100, 410, 335).
    Cardinals(d, xid, "_NET_FRAME_EXTENTS", extents, 4);
    return wxRect(x - extents[0], y - extents[2], a.width + extents[0] + extents[1],
                  a.height + extents[2] + extents[3]);
}

wxRect WorkAreaOnScreen() {
    Display* d = static_cast<Display*>(wxGetX11Display());
    long area[4] = {0, 0, 0, 0};
    if (Cardinals(d, DefaultRootWindow(d), "_NET_WORKAREA", area, 4) >= 4)
        return wxRect(area[0], area[1], area[2], area[3]);
    return wxRect(0, 0, DisplayWidth(d, DefaultScreen(d)), DisplayHeight(d, DefaultScreen(d)));
}
