// Colour contrast rules behind the editor's read text and word mark.
#include <gtest/gtest.h>

#include <wx/gdicmn.h>

#include "ui/common/theme_colours.h"

namespace {

// The ratio is (lighter + 0.05) / (darker + 0.05) over relative luminance. White on black gives
// 1.05 / 0.05 = 21 and equal colours give 1. Pure blue has luminance 0.0722, so against white it
// gives 1.05 / 0.1222 = 8.59.
TEST(ThemeColours, ContrastRatioMatchesTheStandardFigures) {
    EXPECT_NEAR(ContrastRatio(*wxBLACK, *wxWHITE), 21.0, 1e-9);
    EXPECT_NEAR(ContrastRatio(*wxWHITE, *wxWHITE), 1.0, 1e-9);
    EXPECT_NEAR(ContrastRatio(wxColour(0, 0, 255), *wxWHITE), 8.59, 0.01);
    EXPECT_NEAR(ContrastRatio(wxColour(0x76, 0x76, 0x76), *wxWHITE), 4.54, 0.01);
}

TEST(ThemeColours, WithContrastLeavesLegibleColoursAndMovesOthersJustEnough) {
    const wxColour blue(0, 0, 255);
    // Blue on white already has 8.59, above the 4.5 asked for, so it must come back unchanged.
    EXPECT_EQ(WithContrast(blue, *wxWHITE, 4.5), blue);
    const wxColour dark(0x2d, 0x2d, 0x2d);
    // Blue on this dark grey has only about 1.6, so it has to be lightened. The upper bound of 5.0
    // catches a result that simply jumps to white.
    const wxColour lifted = WithContrast(blue, dark, 4.5);
    EXPECT_GE(ContrastRatio(lifted, dark), 4.5);
    EXPECT_LT(ContrastRatio(lifted, dark), 5.0) << "no further than needed";
    EXPECT_GT(lifted.Blue(), lifted.Red()) << "still blue";
}

// The colours of GTK's Adwaita theme, light and dark, and a theme whose selection is too pale.
TEST(ThemeColours, ReadTextAndWordMarkStayLegibleOnEveryTheme) {
    struct Case {
        const char* name;
        wxColour text, back, selBack, selText;
    } cases[] = {
        {"Adwaita", wxColour(0, 0, 0), wxColour(255, 255, 255), wxColour(0x35, 0x84, 0xe4),
         wxColour(255, 255, 255)},
        {"Adwaita dark", wxColour(255, 255, 255), wxColour(0x2d, 0x2d, 0x2d),
         wxColour(0x1b, 0x6a, 0xcb), wxColour(255, 255, 255)},
        {"pale selection", wxColour(0x20, 0x20, 0x20), wxColour(250, 250, 250),
         wxColour(0xa0, 0xc8, 0xf0), wxColour(0, 0, 0)},
    };
    for (const Case& c : cases) {
        // The background must be kept as given, while the other colours may be adjusted until each
        // text and background pair reaches kLegibleContrast.
        const ReadingColours colours = ReadingColoursFor(c.text, c.back, c.selBack, c.selText);
        EXPECT_EQ(colours.back, c.back) << c.name;
        EXPECT_GE(ContrastRatio(colours.text, colours.back), kLegibleContrast) << c.name;
        EXPECT_GE(ContrastRatio(colours.read, colours.back), kLegibleContrast) << c.name;
        EXPECT_GE(ContrastRatio(colours.markText, colours.markBack), kLegibleContrast) << c.name;
        EXPECT_NE(colours.read, colours.text) << c.name << ": read text looks different";
    }
}

}  // namespace
