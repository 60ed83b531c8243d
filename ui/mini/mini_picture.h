#pragma once

#include <wx/bmpbndl.h>
#include <wx/window.h>

/// A static picture that takes mouse clicks (GTK's own static bitmap has no window of its own and
/// sees no clicks). Parts of a picture it leaves transparent show the backdrop behind them.
class MiniPicture : public wxWindow {
  public:
    MiniPicture(wxWindow* parent, wxWindowID id, const wxBitmapBundle& picture, const wxPoint& pos,
                const wxSize& size, long style = wxBORDER_NONE);

    /// Makes the picture a button for the keyboard and screen readers, called `name`.
    void MakeButton(const wxString& name);
    bool AcceptsFocus() const override { return m_button; }

    void SetPicture(const wxBitmapBundle& picture, const wxString& name = wxString());
    /// Loads `name` from the picture folder (type taken from the file); a missing file shows
    /// nothing. The name is kept, so a check can tell which picture is shown.
    void ShowPicture(const wxString& name);
    const wxString& PictureName() const { return m_name; }

    /// A picture drawn behind this one, placed so that its point `offset` is this window's origin.
    void SetBackdrop(const wxBitmapBundle* backdrop, const wxPoint& offset);

  private:
    void OnPaint(wxPaintEvent& event);

    wxBitmapBundle m_picture;
    wxString m_name;
    const wxBitmapBundle* m_backdrop = nullptr;
    bool m_button = false;
    wxPoint m_offset;
};

/// The picture file `name` in the picture folder, or an empty picture when it cannot be read.
wxBitmapBundle LoadPictureFile(const wxString& name);
