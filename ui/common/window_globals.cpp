/*
 * Holds the shared word bounds and the main window pointer, null until set.
 */
#include "ui/common/window_globals.h"

int g_wordhl_pos = 0;
int g_wordhl_len = 0;

namespace {
wxWindow* g_mainWindow = nullptr;
}  // namespace

wxWindow* MainWindow() {
    return g_mainWindow;
}

void SetMainWindow(wxWindow* window) {
    g_mainWindow = window;
}
