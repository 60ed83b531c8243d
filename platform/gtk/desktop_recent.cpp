/*
 * Adds a file to GTK's recent list by its URI; a path that has none, such as a relative one, is
 * skipped.
 */
#include "platform/desktop_recent.h"

#include <gtk/gtk.h>

void AddToDesktopRecentList(const std::string& path) {
    gchar* uri = g_filename_to_uri(path.c_str(), nullptr, nullptr);
    if (!uri) return;
    gtk_recent_manager_add_item(gtk_recent_manager_get_default(), uri);
    g_free(uri);
}
