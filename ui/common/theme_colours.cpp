#include "ui/common/theme_colours.h"

#include <algorithm>
#include <cmath>

#include <wx/settings.h>

namespace {

double Linear(unsigned char channel) {
    const double c = channel / 255.0;
    return c <= 0.04045 ? c / 12.92 : std::pow((c + 0.055) / 1.055, 2.4);
}

unsigned char Mix(unsigned char from, unsigned char to, double t) {
    return static_cast<unsigned char>(std::lround(from + (to - from) * t));
}

wxColour Blend(const wxColour& from, const wxColour& to, double t) {
    return wxColour(Mix(from.Red(), to.Red(), t), Mix(from.Green(), to.Green(), t),
                    Mix(from.Blue(), to.Blue(), t));
}

bool IsDark(const wxColour& colour) {
    // Below this luminance white text contrasts more than black text does.
    return RelativeLuminance(colour) < 0.179;
}

// The read text's colour on a white page; on a dark page it is lightened to stay legible.
const wxColour kReadBlue(0, 0, 255);

}  // namespace

double RelativeLuminance(const wxColour& colour) {
    return 0.2126 * Linear(colour.Red()) + 0.7152 * Linear(colour.Green()) +
           0.0722 * Linear(colour.Blue());
}

double ContrastRatio(const wxColour& a, const wxColour& b) {
    const double la = RelativeLuminance(a);
    const double lb = RelativeLuminance(b);
    return (std::max(la, lb) + 0.05) / (std::min(la, lb) + 0.05);
}

wxColour WithContrast(const wxColour& colour, const wxColour& back, double ratio) {
    if (ContrastRatio(colour, back) >= ratio) return colour;
    const wxColour target = IsDark(back) ? *wxWHITE : *wxBLACK;
    // The contrast grows along the blend; the smallest step that reaches the ratio is kept.
    double low = 0, high = 1;
    for (int i = 0; i < 20; ++i) {
        const double mid = (low + high) / 2;
        if (ContrastRatio(Blend(colour, target, mid), back) >= ratio)
            high = mid;
        else
            low = mid;
    }
    wxColour result = Blend(colour, target, high);
    // Rounding to whole channel values can land a hair short.
    for (double t = high; ContrastRatio(result, back) < ratio && t < 1;) {
        t = std::min(1.0, t + 0.01);
        result = Blend(colour, target, t);
    }
    return result;
}

ReadingColours ReadingColoursFor(const wxColour& text, const wxColour& back,
                                 const wxColour& selectionBack, const wxColour& selectionText) {
    ReadingColours c;
    c.text = WithContrast(text, back, kLegibleContrast);
    c.back = back;
    c.read = WithContrast(kReadBlue, back, kLegibleContrast);
    c.markText = selectionText;
    // The word's box moves away from its text: darker under light text, lighter under dark.
    c.markBack = WithContrast(selectionBack, selectionText, kLegibleContrast);
    return c;
}

ReadingColours CurrentReadingColours() {
    return ReadingColoursFor(wxSystemSettings::GetColour(wxSYS_COLOUR_WINDOWTEXT),
                             wxSystemSettings::GetColour(wxSYS_COLOUR_WINDOW),
                             wxSystemSettings::GetColour(wxSYS_COLOUR_HIGHLIGHT),
                             wxSystemSettings::GetColour(wxSYS_COLOUR_HIGHLIGHTTEXT));
}

bool IsDarkTheme() {
    return IsDark(wxSystemSettings::GetColour(wxSYS_COLOUR_WINDOW));
}
