#include <X11/Xlib.h>
#include <pthread.h>
#include <unistd.h>

#include "platform/display_loss.h"

namespace {

void (*g_save)() = nullptr;
pthread_t g_gui_thread;

int OnConnectionLost(Display*) {
    // The other connections (hotkeys, mouse monitor) break at the same moment; only the GUI
    // thread may touch the document, and its own connection breaks too, so the others wait.
    if (!pthread_equal(pthread_self(), g_gui_thread))
        for (;;) ::pause();
    if (g_save) g_save();
    // Returning would let Xlib call exit(), running destructors that use the display.
    _exit(1);
}

}  // namespace

void SaveOnDisplayConnectionLost(void (*save)()) {
    g_save = save;
    g_gui_thread = pthread_self();
    XSetIOErrorHandler(OnConnectionLost);
}
