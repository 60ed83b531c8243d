/*
 * Copies the root window's pixels under the client area, so whatever covers the window on screen
 * is in the picture too. An invalid image comes back when GDK gives no pixels.
 */
#include "tests/support/window_grab.h"

#include <gtk/gtk.h>
#include <wx/window.h>

wxImage GrabClientArea(wxWindow* window) {
    const wxPoint at = window->ClientToScreen(wxPoint(0, 0));
    const wxSize size = window->GetClientSize();
    GdkPixbuf* pixbuf =
        gdk_pixbuf_get_from_window(gdk_get_default_root_window(), at.x, at.y, size.x, size.y);
    if (!pixbuf) return wxImage();
    wxImage image(size.x, size.y, false);
    const int channels = gdk_pixbuf_get_n_channels(pixbuf);
    const int stride = gdk_pixbuf_get_rowstride(pixbuf);
    const guchar* pixels = gdk_pixbuf_get_pixels(pixbuf);
    for (int y = 0; y < size.y; ++y)
        for (int x = 0; x < size.x; ++x) {
            // Rows may be padded, hence the stride; a fourth channel is skipped.
            const guchar* p = pixels + y * stride + x * channels;
            image.SetRGB(x, y, p[0], p[1], p[2]);
        }
    g_object_unref(pixbuf);
    return image;
}
