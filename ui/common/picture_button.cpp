#include "ui/common/picture_button.h"

#include <algorithm>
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

void DrawFocusMark(wxDC& dc, wxWindow* picture, const wxRect& area) {
    if (!picture->HasFocus()) return;
    const wxRect r = area.IsEmpty() ? wxRect(picture->GetClientSize()) : area;
    dc.SetBrush(*wxTRANSPARENT_BRUSH);
    dc.SetPen(wxPen(kFocusColour, 2));
    dc.DrawRoundedRectangle(r.x + 1, r.y + 1, r.width - 2, r.height - 2, 4);
    dc.SetPen(wxPen(*wxWHITE, 1));
    dc.DrawRoundedRectangle(r.x + 3, r.y + 3, r.width - 6, r.height - 6, 3);
}

wxRect VisibleArea(const wxBitmap& bitmap, const wxSize& logical) {
    const wxRect whole(logical);
    if (!bitmap.IsOk()) return whole;
    const wxImage image = bitmap.ConvertToImage();
    if (!image.HasAlpha()) return whole;
    const int w = image.GetWidth(), h = image.GetHeight();
    const unsigned char* alpha = image.GetAlpha();
    int left = w, top = h, right = -1, bottom = -1;
    for (int y = 0; y < h; ++y)
        for (int x = 0; x < w; ++x)
            if (alpha[y * w + x] > 16) {
                left = std::min(left, x);
                right = std::max(right, x);
                top = std::min(top, y);
                bottom = std::max(bottom, y);
            }
    if (right < 0) return whole;
    // A picture for a scaled screen has more pixels than the logical size it is shown at.
    const double sx = static_cast<double>(logical.x) / w, sy = static_cast<double>(logical.y) / h;
    return wxRect(
        wxPoint(static_cast<int>(left * sx), static_cast<int>(top * sy)),
        wxPoint(static_cast<int>((right + 1) * sx) - 1, static_cast<int>((bottom + 1) * sy) - 1));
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
    DrawFocusMark(dc, this, FocusArea());
}

wxRect PictureButton::FocusArea() const {
    if (!m_focusArea.IsEmpty()) return m_focusArea;
    return VisibleArea(GetBitmap(), GetClientSize());
}
