#include "ui/mini/mini_picture.h"

#include <wx/dcbuffer.h>
#include <wx/filename.h>
#include <wx/image.h>
#include <wx/log.h>

#include "app/globals.h"

wxBitmap LoadPictureFile(const wxString& name) {
    const wxString path = g_picPath + name;
    if (!wxFileName::FileExists(path)) return wxBitmap();
    wxLogNull quiet;  // a damaged file shows nothing rather than an error box
    wxImage image(path, wxBITMAP_TYPE_ANY);
    return image.IsOk() ? wxBitmap(image) : wxBitmap();
}

MiniPicture::MiniPicture(wxWindow* parent, wxWindowID id, const wxBitmap& picture,
                         const wxPoint& pos, const wxSize& size, long style)
    : wxWindow(parent, id, pos, size, style), m_picture(picture) {
    SetBackgroundStyle(wxBG_STYLE_PAINT);
    Bind(wxEVT_PAINT, &MiniPicture::OnPaint, this);
}

void MiniPicture::SetPicture(const wxBitmap& picture, const wxString& name) {
    m_picture = picture;
    m_name = name;
    Refresh();
}

void MiniPicture::ShowPicture(const wxString& name) {
    SetPicture(LoadPictureFile(name), name);
}

void MiniPicture::SetBackdrop(const wxBitmap* backdrop, const wxPoint& offset) {
    m_backdrop = backdrop;
    m_offset = offset;
    Refresh();
}

void MiniPicture::OnPaint(wxPaintEvent&) {
    wxAutoBufferedPaintDC dc(this);
    dc.SetBackground(wxBrush(GetBackgroundColour()));
    dc.Clear();
    if (m_backdrop && m_backdrop->IsOk())
        dc.DrawBitmap(*m_backdrop, -m_offset.x, -m_offset.y, true);
    if (m_picture.IsOk()) dc.DrawBitmap(m_picture, 0, 0, true);
}
