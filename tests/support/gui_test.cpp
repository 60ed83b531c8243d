#include "tests/support/gui_test.h"

#include <chrono>
#include <filesystem>
#include <thread>

#include <wx/app.h>
#include <wx/evtloop.h>
#include <wx/toplevel.h>
#include <wx/utils.h>
#include <wx/event.h>
#include <wx/window.h>

#include "base/globals.h"

// Last: Xlib's macros (None, Bool, Status) would rename names in the headers above.
#include <X11/Xlib.h>

void PumpFor(int ms) {
    const auto end = std::chrono::steady_clock::now() + std::chrono::milliseconds(ms);
    while (std::chrono::steady_clock::now() < end) {
        wxTheApp->ProcessPendingEvents();
        wxYield();
        std::this_thread::sleep_for(std::chrono::milliseconds(2));
    }
    // One more pass handles what came due during the last sleep, and makes PumpFor(0) handle
    // events too.
    wxTheApp->ProcessPendingEvents();
    wxYield();
}

void HandleQueuedEvents() {
    do {
        wxTheApp->ProcessPendingEvents();
        wxYield();
    } while (wxTheApp->HasPendingEvents());
}

void Settle() {
    // The reply comes after every event the server queued for this connection before it.
    XSync(wxGetX11Display(), False);
    HandleQueuedEvents();
}

bool WaitFor(const std::function<bool()>& done, int timeoutMs) {
    const auto end = std::chrono::steady_clock::now() + std::chrono::milliseconds(timeoutMs);
    // The condition is tested before the deadline, so one that already holds returns true without
    // running any events, even with a timeout of 0.
    while (!done()) {
        if (std::chrono::steady_clock::now() >= end) return false;
        wxTheApp->ProcessPendingEvents();
        wxYield();
        std::this_thread::sleep_for(std::chrono::milliseconds(2));
    }
    return true;
}

namespace {

bool StillThere(wxWindow* window) {
    return wxTopLevelWindows.Find(window) != nullptr;
}

}  // namespace

namespace {

// Notes that a window was painted, and lets it paint as it always does.
struct PaintWatch {
    bool painted = false;
    void OnPaint(wxPaintEvent& event) {
        painted = true;
        event.Skip();
    }
};

}  // namespace

bool RepaintNow(wxWindow* window) {
    Settle();
    PaintWatch watch;
    window->Bind(wxEVT_PAINT, &PaintWatch::OnPaint, &watch);
    window->Refresh();
    // The toolkit paints at its next frame; the whole frame is drawn once the loop is back here.
    const bool painted = WaitFor([&] { return watch.painted; }, 10000);
    window->Unbind(wxEVT_PAINT, &PaintWatch::OnPaint, &watch);
    Settle();
    return painted;
}

void DestroyAndWait(wxTopLevelWindow* window) {
    if (!window) return;
    window->Destroy();
    // The toolkit deletes it when idle, then takes it off the list of windows.
    WaitFor([&] { return !StillThere(window); });
    Settle();
}

void DestroyAllAndWait() {
    for (wxWindow* w : wxTopLevelWindows) w->Destroy();
    WaitFor([] { return wxTopLevelWindows.IsEmpty(); });
    Settle();
}

bool WaitForKeyboardFocus(wxTopLevelWindow* window, wxWindow* focus) {
    window->Raise();
    focus->SetFocus();
    const bool ok = WaitFor([&] { return window->IsActive() && wxWindow::FindFocus() == focus; });
    Settle();
    return ok;
}

void ShowLikeTheProgram(wxTopLevelWindow* window) {
    window->SetClientSize(window->GetClientSize());
    window->Show();
}

void UseProgramFolder(const std::string& folder) {
    SetProgramFolder(wxString::FromUTF8(folder));
}

void CopyProgramFolder(const std::string& folder) {
    namespace fs = std::filesystem;
    for (auto& e : fs::directory_iterator(PARLANCE_BIN_DIR)) {
        if (!e.is_regular_file() && !e.is_directory()) continue;
        // Only top-level names are compared; a nested entry of this name is copied with its
        // folder.
        if (e.path().filename() == "parlance") continue;
        fs::copy(e.path(), fs::path(folder) / e.path().filename(),
                 fs::copy_options::recursive | fs::copy_options::overwrite_existing);
    }
}
