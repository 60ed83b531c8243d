/*
 * Tells whether a screen point in pixels lies within a window's frame, decorations included;
 * unmapped or non-viewable windows contain no point.
 */
#include "platform/window_frame.h"

#include <gtk/gtk.h>

bool FrameContains(void* window, int x, int y) {
    if (!window || !GTK_IS_WIDGET(window)) return false;
    GtkWidget* widget = GTK_WIDGET(window);
    if (!gtk_widget_get_mapped(widget)) return false;
    GdkWindow* gdk = gtk_widget_get_window(widget);
    if (!gdk || !gdk_window_is_viewable(gdk)) return false;
    GdkRectangle frame{};
    gdk_window_get_frame_extents(gdk, &frame);
    // GDK measures in its own units, the screen in pixels.
    const int scale = gdk_window_get_scale_factor(gdk);
    // Right and bottom edges are exclusive: x 10 and width 100 at scale 2 cover pixels 20 to 219.
    return x >= frame.x * scale && x < (frame.x + frame.width) * scale && y >= frame.y * scale &&
           y < (frame.y + frame.height) * scale;
}
