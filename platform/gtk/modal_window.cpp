#include "platform/modal_window.h"

#include <gtk/gtk.h>

void HoldProgramInput(void* window, void* owner, bool modal) {
    if (!window || !GTK_IS_WINDOW(window)) return;
    GtkWindow* gtkWindow = GTK_WINDOW(window);
    if (modal && owner) {
        GtkWidget* top = gtk_widget_get_toplevel(GTK_WIDGET(owner));
        if (GTK_IS_WINDOW(top)) gtk_window_set_transient_for(gtkWindow, GTK_WINDOW(top));
    }
    // A modal window holds GTK's grab: input for the program's other windows is dropped.
    gtk_window_set_modal(gtkWindow, modal ? TRUE : FALSE);
}
