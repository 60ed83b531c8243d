/*
 * Sets a path in a wxWidgets file dialog on GTK and returns once the dialog has settled. Choosing
 * first waits until the dialog reports the path, then finds the native chooser in its widget tree
 * and waits until no main loop source carries that chooser as its data.
 */
#include "tests/support/file_chooser.h"

#include <gtest/gtest.h>

#include <gtk/gtk.h>
#include <wx/filedlg.h>

#include "tests/support/gui_test.h"

namespace {

// Searches depth first and stops at the first match; null if the tree holds no chooser.
GtkWidget* FindChooserWidget(GtkWidget* widget) {
    if (GTK_IS_FILE_CHOOSER_WIDGET(widget)) return widget;
    if (!GTK_IS_CONTAINER(widget)) return nullptr;
    GList* children = gtk_container_get_children(GTK_CONTAINER(widget));
    GtkWidget* found = nullptr;
    for (GList* c = children; c && !found; c = c->next)
        found = FindChooserWidget(GTK_WIDGET(c->data));
    // The list belongs to the caller, the widgets in it still to their container.
    g_list_free(children);
    return found;
}

}  // namespace

void WaitForFileChooser(wxFileDialog* dialog) {
    GtkWidget* chooser = FindChooserWidget(GTK_WIDGET(dialog->GetHandle()));
    ASSERT_NE(chooser, nullptr) << "the file dialog holds no GTK file chooser";
    // The chooser's timers and idle calls carry the chooser itself as their data.
    EXPECT_TRUE(WaitFor(
        [chooser] { return g_main_context_find_source_by_user_data(nullptr, chooser) == nullptr; },
        10000))
        << "the file chooser kept a timer pending";
}

void ChooseInFileDialog(wxFileDialog* dialog, const wxString& path) {
    dialog->SetPath(path);
    // The native chooser takes the path over asynchronously.
    EXPECT_TRUE(WaitFor([&] { return dialog->GetPath() == path; }, 10000))
        << "the dialog never reported " << path.utf8_string();
    WaitForFileChooser(dialog);
}
