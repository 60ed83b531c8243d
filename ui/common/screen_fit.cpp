#include "ui/common/screen_fit.h"

#include <algorithm>

#include <wx/display.h>
#include <wx/toplevel.h>

namespace {

// Before the window manager has framed a first window nobody knows its frame: leave room for a
// title bar and borders of a usual size.
const wxSize kFrameAllowance(16, 48);

}  // namespace

void FitOnScreen(wxTopLevelWindow* window) {
    int index = wxDisplay::GetFromWindow(window);
    if (index == wxNOT_FOUND) index = 0;
    const wxRect area = wxDisplay(static_cast<unsigned>(index)).GetClientArea();
    const wxSize measured = window->GetSize() - window->GetClientSize();
    const wxSize frame(std::max(measured.x, kFrameAllowance.x),
                       std::max(measured.y, kFrameAllowance.y));
    const wxSize room = area.GetSize() - frame;
    wxSize client = window->GetClientSize();
    client.x = std::min(client.x, room.x);
    client.y = std::min(client.y, room.y);
    const wxSize least = window->GetMinClientSize();
    client.x = std::max(client.x, least.x);
    client.y = std::max(client.y, least.y);
    window->SetClientSize(client);
    window->Centre(wxBOTH);
}
