/*
 * Draws a picture in a window of its own, in layers: background colour, optional backdrop, the
 * picture, then the focus mark. The setters only store what to draw and ask for a repaint; OnPaint
 * does the drawing.
 */
#include "ui/mini/mini_picture.h"

#include <wx/dcbuffer.h>

#include "ui/common/picture_button.h"
#include "ui/common/pictures.h"

wxBitmapBundle LoadPictureFile(const wxString& name) {
    return LoadPicture(name);
}

MiniPicture::MiniPicture(wxWindow* parent, wxWindowID id, const wxBitmapBundle& picture,
                         const wxPoint& pos, const wxSize& size, long style)
    : wxWindow(parent, id, pos, size, style), m_picture(picture) {
    // wxAutoBufferedPaintDC requires this style, and OnPaint fills the whole background itself.
    SetBackgroundStyle(wxBG_STYLE_PAINT);
    Bind(wxEVT_PAINT, &MiniPicture::OnPaint, this);
}

void MiniPicture::MakeButton(const wxString& name) {
    m_button = true;
    ActAsButton(this, name);
}

void MiniPicture::SetPicture(const wxBitmapBundle& picture, const wxString& name) {
    m_picture = picture;
    m_name = name;
    Refresh();
}

void MiniPicture::ShowPicture(const wxString& name) {
    SetPicture(LoadPictureFile(name), name);
}

void MiniPicture::SetBackdrop(const wxBitmapBundle* backdrop, const wxPoint& offset) {
    // Only the pointer is kept, so the bundle must outlive this window or be replaced before it
    // goes.
    m_backdrop = backdrop;
    m_offset = offset;
    Refresh();
}

void MiniPicture::OnPaint(wxPaintEvent&) {
    wxAutoBufferedPaintDC dc(this);
    dc.SetBackground(wxBrush(GetBackgroundColour()));
    dc.Clear();
    // The offset is negated: with (30, 20) the backdrop is drawn at (-30, -20), which puts its
    // point (30, 20) at this window's corner.
    if (m_backdrop && m_backdrop->IsOk())
        dc.DrawBitmap(m_backdrop->GetBitmapFor(this), -m_offset.x, -m_offset.y, true);
    if (!m_picture.IsOk()) {
        DrawFocusMark(dc, this, wxRect(GetClientSize()));
        return;
    }
    const wxBitmap bitmap = m_picture.GetBitmapFor(this);
    dc.DrawBitmap(bitmap, 0, 0, true);
    DrawFocusMark(dc, this, VisibleArea(bitmap, GetClientSize()));
}
