#include "ui/main/footer_caption.h"

#include <wx/dcmemory.h>
#include <wx/font.h>
#include <wx/intl.h>

namespace {

// Where resources/art/design.py put the words before they became the program's to write:
// DejaVu Sans of 9 pixels in the band's muted navy, starting at x 21 on the baseline y 62.
constexpr int kCaptionX = 21;
constexpr int kCaptionBaseline = 62;
constexpr int kCaptionPixels = 9;
const wxColour kCaptionColour(0x8F, 0xA3, 0xC7);

wxBitmap WithCaption(wxBitmap picture, const wxString& caption, double scale) {
    if (!picture.IsOk()) return picture;
    wxMemoryDC dc(picture);
    // A double-size rendering may already count in window units (its own scale factor): the
    // drawing is then scaled by the toolkit, and twice more would put the words past the band.
    scale /= picture.GetScaleFactor();
    // A CSS pixel is 3/4 of a point; the picture's pixels are not the screen's.
    wxFont font(wxFontInfo(kCaptionPixels * scale * 0.75).FaceName("DejaVu Sans"));
    dc.SetFont(font);
    dc.SetTextForeground(kCaptionColour);
    dc.SetBackgroundMode(wxTRANSPARENT);
    wxCoord width = 0, height = 0, descent = 0;
    dc.GetTextExtent(caption, &width, &height, &descent);
    dc.DrawText(caption, static_cast<int>(kCaptionX * scale),
                static_cast<int>(kCaptionBaseline * scale) - (height - descent));
    dc.SelectObject(wxNullBitmap);
    return picture;
}

}  // namespace

wxString VoicesByCaption(const wxString& engine) {
    // The system's voices are speech-dispatcher's: its modules are named with each voice.
    const wxString who = engine == "System" ? wxString("speech-dispatcher") : engine;
    return wxString::Format(_("Voices by %s"), who.empty() ? wxString("eSpeak NG") : who);
}

wxBitmapBundle CaptionedFooter(const wxBitmapBundle& band, const wxString& caption) {
    if (!band.IsOk()) return band;
    const wxSize size = band.GetDefaultSize();
    return wxBitmapBundle::FromBitmaps(WithCaption(band.GetBitmap(size), caption, 1),
                                       WithCaption(band.GetBitmap(size * 2), caption, 2));
}
