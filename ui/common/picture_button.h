#pragma once

#include <wx/bmpbndl.h>
#include <wx/generic/statbmpg.h>

class wxBitmap;
class wxDC;

/// Gives a picture that the mouse presses the rest of a button: Tab reaches it, Space and Enter
/// press and release it (the same left-button events the mouse sends, so the same pictures
/// and commands follow), and screen readers see a push button called `name` whose action
/// presses it. The picture's paint handler draws the focus mark with DrawFocusMark.
void ActAsButton(wxWindow* picture, const wxString& name);

/// The keyboard focus mark: a frame just inside `area` (client coordinates), drawn only while
/// the picture has the focus.
void DrawFocusMark(wxDC& dc, wxWindow* picture, const wxRect& area);

/// The part of a `logical`-sized picture that is drawn: the bounds of its pixels that are not
/// transparent, in logical pixels; the whole picture when it has no transparency.
wxRect VisibleArea(const wxBitmap& bitmap, const wxSize& logical);

/// A picture drawn by the program itself (so that it receives the mouse) that works as a button.
class PictureButton : public wxGenericStaticBitmap {
  public:
    PictureButton(wxWindow* parent, wxWindowID id, const wxBitmapBundle& bitmap,
                  const wxString& name, const wxPoint& pos = wxDefaultPosition,
                  const wxSize& size = wxDefaultSize, long style = 0);

    bool AcceptsFocus() const override { return true; }
    bool AcceptsFocusFromKeyboard() const override { return true; }

    /// Where the focus mark goes for a picture whose button does not fill it and that has no
    /// transparency to show where the button ends.
    void SetFocusArea(const wxRect& area) { m_focusArea = area; }
    /// Where the focus mark goes, in client coordinates.
    wxRect FocusArea() const;

  private:
    void OnPaint(wxPaintEvent& event);
    wxRect m_focusArea;
};
