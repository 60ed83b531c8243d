#include "ui/mini/selection_watcher.h"

#include <memory>

#include <wx/clipbrd.h>
#include <wx/msgdlg.h>
#include <wx/toplevel.h>

#include "platform/window_frame.h"

#include "platform/mouse_monitor.h"
#include "ui/common/message_caption.h"
#include "ui/mini/drag_detector.h"
#include "ui/mini/frmmini.h"
#include "ui/mini/mini_globals.h"

// Selecting text on X11 publishes it as PRIMARY, so a drag needs no copy keystroke (Control+C
// would interrupt a program in a terminal) and the user's clipboard is never touched.

namespace {

std::unique_ptr<MouseMonitor> g_monitor;
// The drag under way began in one of the program's own windows (the MiniBoard, the speed bar
// of its settings): it selects nothing in another program, and must not restart the reading.
bool g_dragFromOwnWindow = false;

// Whether the point lies on one of the program's windows as the X server places them now (the
// toolkit's remembered positions can be stale while the window manager places a new window).
bool OwnWindowAt(int x, int y) {
    for (wxWindow* top : wxTopLevelWindows)
        if (top->IsShown() && FrameContains(top->GetHandle(), x, y)) return true;
    return false;
}

}  // namespace

bool RegMouse() {
    UnregMouse();
    std::unique_ptr<MouseMonitor> monitor = CreateMouseMonitor();
    if (!monitor->Start(&OnDesktopMouse)) {
        wxMessageBox(_("register mouse event error"), MessageCaption(), wxOK);
        return false;
    }
    g_monitor = std::move(monitor);
    return true;
}

void UnregMouse() {
    if (g_monitor) g_monitor->Stop();
    g_monitor.reset();
}

bool IsMouseWatched() {
    return g_monitor != nullptr;
}

void OnDesktopMouse(const MouseNotice& notice) {
    if (notice.kind == MouseNotice::Press && notice.button == 1)
        g_dragFromOwnWindow = OwnWindowAt(notice.x, notice.y);
    if (tsevent(notice) && thismini && !g_dragFromOwnWindow) thismini->StartSelectionTimer();
}

bool ReadSelectedText(wxString* text) {
    wxClipboard* clipboard = wxTheClipboard;
    clipboard->UsePrimarySelection(true);
    bool found = false;
    if (clipboard->Open()) {
        if (clipboard->IsSupported(wxDF_UNICODETEXT) || clipboard->IsSupported(wxDF_TEXT)) {
            wxTextDataObject data;
            if (clipboard->GetData(data)) {
                *text = data.GetText();
                found = true;
            }
        }
        clipboard->Close();
    }
    clipboard->UsePrimarySelection(false);
    return found;
}
