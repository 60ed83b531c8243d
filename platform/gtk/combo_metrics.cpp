/*
 * Finds how far from a combo box's left edge its text starts, by laying out a throwaway GTK combo
 * box in an offscreen window. The measurement runs on the first call; later calls return the same
 * number.
 */
#include <gtk/gtk.h>

#include "platform/combo_metrics.h"

namespace {

// Lays out a combo box of GTK's own off screen and reads where its text goes.
int MeasureComboTextIndent() {
    GtkWidget* window = gtk_offscreen_window_new();
    GtkWidget* combo = gtk_combo_box_text_new();
    gtk_combo_box_text_append_text(GTK_COMBO_BOX_TEXT(combo), "M");
    gtk_combo_box_set_active(GTK_COMBO_BOX(combo), 0);
    gtk_container_add(GTK_CONTAINER(window), combo);
    gtk_widget_show_all(window);
    GtkRequisition size;
    gtk_widget_get_preferred_size(combo, nullptr, &size);
    GtkAllocation area = {0, 0, size.width + 100, size.height};
    gtk_widget_size_allocate(combo, &area);
    int x = 0, y = 0;
    GtkWidget* view = gtk_bin_get_child(GTK_BIN(combo));
    // Zero stands for a failed measurement: without a child or a translatable position x stays 0,
    // and the cell padding is then left out too.
    if (!view || !gtk_widget_translate_coordinates(view, combo, 0, 0, &x, &y)) x = 0;
    int xpad = 0, ypad = 0;
    GList* cells = gtk_cell_layout_get_cells(GTK_CELL_LAYOUT(combo));
    if (cells) gtk_cell_renderer_get_padding(GTK_CELL_RENDERER(cells->data), &xpad, &ypad);
    g_list_free(cells);
    gtk_widget_destroy(window);
    return x > 0 ? x + xpad : 0;
}

}  // namespace

int ComboTextIndent() {
    static const int indent = MeasureComboTextIndent();
    return indent;
}
