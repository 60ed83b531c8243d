#include "ui/common/picture_button.h"

#include <memory>

#include <wx/dcbuffer.h>
#include <wx/dcclient.h>

#include "platform/accessible_button.h"

namespace {

// Sky blue of the program's pictures, with a white line inside: visible on navy and on white.
const wxColour kFocusColour(61, 178, 240);

bool IsPressKey(const wxKeyEvent& key) {
    if (key.HasAnyModifiers()) return false;
    switch (key.GetKeyCode()) {
        case WXK_SPACE:
        case WXK_RETURN:
        case WXK_NUMPAD_ENTER:
            return true;
        default:
            return false;
    }
}

void SendMouse(wxWindow* picture, wxEventType type) {
    wxMouseEvent mouse(type);
    mouse.SetEventObject(picture);
    mouse.SetId(picture->GetId());
    mouse.SetPosition(wxPoint(picture->GetSize().x / 2, picture->GetSize().y / 2));
    picture->GetEventHandler()->ProcessEvent(mouse);
}

}  // namespace

void ActAsButton(wxWindow* picture, const wxString& name) {
    // Held between a key's press and its release; a press whose release never comes (a dialog
    // took the focus) is forgotten when the focus leaves.
    // GTK fixed the widget's focus flag when the picture was made, as a picture that takes none.
    picture->SetCanFocus(true);
    auto held = std::make_shared<bool>(false);
    picture->Bind(wxEVT_KEY_DOWN, [picture, held](wxKeyEvent& key) {
        if (!IsPressKey(key)) {
            key.Skip();
            return;
        }
        if (*held) return;  // auto-repeat
        *held = true;
        SendMouse(picture, wxEVT_LEFT_DOWN);
    });
    picture->Bind(wxEVT_KEY_UP, [picture, held](wxKeyEvent& key) {
        if (!IsPressKey(key) || !*held) {
            key.Skip();
            return;
        }
        *held = false;
        SendMouse(picture, wxEVT_LEFT_UP);
    });
    picture->Bind(wxEVT_SET_FOCUS, [picture](wxFocusEvent& event) {
        picture->Refresh();
        event.Skip();
    });
    picture->Bind(wxEVT_KILL_FOCUS, [picture, held](wxFocusEvent& event) {
        *held = false;
        picture->Refresh();
        event.Skip();
    });
    const wxWindowID id = picture->GetId();
    wxWindow* parent = picture->GetParent();
    ExposeAsButton(picture->GetHandle(), std::string(name.utf8_str()), [parent, id]() {
        // Found again by id: the press may arrive after the window has gone.
        if (wxWindow* button = parent ? parent->FindWindow(id) : nullptr) {
            if (!button->IsShownOnScreen() || !button->IsEnabled()) return;
            SendMouse(button, wxEVT_LEFT_DOWN);
            SendMouse(button, wxEVT_LEFT_UP);
        }
    });
}

void DrawFocusMark(wxDC& dc, wxWindow* picture) {
    if (!picture->HasFocus()) return;
    const wxSize size = picture->GetClientSize();
    dc.SetBrush(*wxTRANSPARENT_BRUSH);
    dc.SetPen(wxPen(kFocusColour, 2));
    dc.DrawRoundedRectangle(1, 1, size.x - 2, size.y - 2, 4);
    dc.SetPen(wxPen(*wxWHITE, 1));
    dc.DrawRoundedRectangle(3, 3, size.x - 6, size.y - 6, 3);
}

PictureButton::PictureButton(wxWindow* parent, wxWindowID id, const wxBitmapBundle& bitmap,
                             const wxString& name, const wxPoint& pos, const wxSize& size,
                             long style)
    : wxGenericStaticBitmap(parent, id, bitmap, pos, size, style) {
    Bind(wxEVT_PAINT, &PictureButton::OnPaint, this);
    ActAsButton(this, name);
}

void PictureButton::OnPaint(wxPaintEvent&) {
    wxPaintDC dc(this);
    const wxBitmap bitmap = GetBitmap();
    if (bitmap.IsOk()) dc.DrawBitmap(bitmap, 0, 0, true);
    DrawFocusMark(dc, this);
}
