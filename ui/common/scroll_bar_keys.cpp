#include "ui/common/scroll_bar_keys.h"

#include <algorithm>
#include <array>
#include <memory>

#include <wx/panel.h>
#include <wx/scrolbar.h>

namespace {

// The picture buttons' focus colour.
const wxColour kFocusColour(61, 178, 240);
constexpr int kPage = 5;
constexpr int kLine = 2;  // the frame's width

const char kFrameName[] = "scroll bar focus frame";

// Four strips round the bar: a panel behind it would be drawn over it (GTK draws the bar in
// its parent's window, a panel has a window of its own).
std::array<wxPanel*, 4> MakeFrame(wxScrollBar* bar) {
    std::array<wxPanel*, 4> strips{};
    for (wxPanel*& strip : strips) {
        strip = new wxPanel(bar->GetParent(), wxID_ANY, wxDefaultPosition, wxSize(1, 1),
                            wxNO_BORDER, kFrameName);
        strip->SetBackgroundColour(kFocusColour);
        strip->Hide();
    }
    return strips;
}

void PlaceFrame(wxScrollBar* bar, const std::array<wxPanel*, 4>& strips) {
    const wxRect r = bar->GetRect();
    strips[0]->SetSize(r.x - kLine, r.y - kLine, r.width + 2 * kLine, kLine);
    strips[1]->SetSize(r.x - kLine, r.GetBottom() + 1, r.width + 2 * kLine, kLine);
    strips[2]->SetSize(r.x - kLine, r.y, kLine, r.height);
    strips[3]->SetSize(r.GetRight() + 1, r.y, kLine, r.height);
}

int TargetFor(const wxScrollBar* bar, int key, wxEventType* type) {
    const int now = bar->GetThumbPosition();
    const int last = bar->GetRange() - bar->GetThumbSize();
    switch (key) {
        case WXK_LEFT:
        case WXK_DOWN:
        case WXK_NUMPAD_LEFT:
        case WXK_NUMPAD_DOWN:
            *type = wxEVT_SCROLL_LINEUP;
            return now - 1;
        case WXK_RIGHT:
        case WXK_UP:
        case WXK_NUMPAD_RIGHT:
        case WXK_NUMPAD_UP:
            *type = wxEVT_SCROLL_LINEDOWN;
            return now + 1;
        case WXK_PAGEDOWN:
        case WXK_NUMPAD_PAGEDOWN:
            *type = wxEVT_SCROLL_PAGEUP;
            return now - kPage;
        case WXK_PAGEUP:
        case WXK_NUMPAD_PAGEUP:
            *type = wxEVT_SCROLL_PAGEDOWN;
            return now + kPage;
        case WXK_HOME:
        case WXK_NUMPAD_HOME:
            *type = wxEVT_SCROLL_TOP;
            return 0;
        case WXK_END:
        case WXK_NUMPAD_END:
            *type = wxEVT_SCROLL_BOTTOM;
            return last;
        default:
            *type = wxEVT_NULL;
            return now;
    }
}

}  // namespace

void GiveScrollBarKeys(wxScrollBar* bar) {
    // GTK's scroll bars take no focus of their own: the toolkit counted the bar as focused
    // while the keys went to the window.
    bar->SetCanFocus(true);
    const auto strips = std::make_shared<std::array<wxPanel*, 4>>(MakeFrame(bar));
    auto show = [bar, strips](bool shown) {
        PlaceFrame(bar, *strips);
        for (wxPanel* strip : *strips) strip->Show(shown);
    };
    bar->Bind(wxEVT_SET_FOCUS, [show](wxFocusEvent& event) {
        show(true);
        event.Skip();
    });
    bar->Bind(wxEVT_KILL_FOCUS, [show](wxFocusEvent& event) {
        show(false);
        event.Skip();
    });
    bar->Bind(wxEVT_KEY_DOWN, [bar](wxKeyEvent& key) {
        wxEventType type = wxEVT_NULL;
        const int target = TargetFor(bar, key.GetKeyCode(), &type);
        if (type == wxEVT_NULL || key.HasAnyModifiers()) {
            key.Skip();
            return;
        }
        const int last = bar->GetRange() - bar->GetThumbSize();
        const int pos = std::clamp(target, 0, std::max(0, last));
        if (pos == bar->GetThumbPosition()) return;
        bar->SetThumbPosition(pos);
        // The same two events a drag or a click on the bar gives: the step, then the change.
        for (wxEventType sent : {type, wxEventType(wxEVT_SCROLL_CHANGED)}) {
            wxScrollEvent scroll(sent, bar->GetId(), pos, wxHORIZONTAL);
            scroll.SetEventObject(bar);
            bar->GetEventHandler()->ProcessEvent(scroll);
        }
    });
}

bool ScrollBarShowsFocus(const wxScrollBar* bar) {
    for (wxWindow* sibling : bar->GetParent()->GetChildren())
        if (sibling->GetName() == kFrameName && sibling->IsShown()) return true;
    return false;
}
