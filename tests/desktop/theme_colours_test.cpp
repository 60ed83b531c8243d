// Colour contrast rules behind the editor's read text and word mark.
#include <gtest/gtest.h>

#include <wx/gdicmn.h>

#include "ui/common/dark_page.h"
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

namespace {

// White page, a navy button on it, a white word on the button, a navy word on the page.
wxImage PagePicture() {
    wxImage image(20, 10);
    image.SetRGB(wxRect(0, 0, 20, 10), 255, 255, 255);
    image.SetRGB(wxRect(2, 2, 8, 6), 20, 40, 90);       // the button
    image.SetRGB(wxRect(5, 4, 2, 2), 255, 255, 255);    // the word on it
    image.SetRGB(wxRect(13, 4, 3, 2), 20, 40, 90);      // a word on the page
    image.SetRGB(wxRect(17, 0, 3, 10), 235, 235, 235);  // a light grey shade of the page
    return image;
}

wxColour At(const wxImage& image, int x, int y) {
    return wxColour(image.GetRed(x, y), image.GetGreen(x, y), image.GetBlue(x, y));
}

}  // namespace

TEST(DarkPage, PageTurnsDarkAndWhatIsDrawnOnInkStays) {
    const wxColour page(30, 30, 30);
    const wxImage dark = OnDarkPage(PagePicture(), page, false);
    EXPECT_EQ(At(dark, 0, 0), page);
    EXPECT_EQ(At(dark, 12, 9), page);
    // The light grey stays a shade: lighter than the dark page by its step from white.
    EXPECT_EQ(At(dark, 18, 5), wxColour(42, 42, 42));
    EXPECT_EQ(At(dark, 3, 3), wxColour(20, 40, 90));     // the button
    EXPECT_EQ(At(dark, 5, 4), wxColour(255, 255, 255));  // its word, enclosed by it
    EXPECT_EQ(At(dark, 14, 4), wxColour(20, 40, 90));    // ink left as drawn
}

TEST(DarkPage, InkOnThePageTurnsLightKeepingItsHue) {
    const wxColour page(30, 30, 30);
    const wxImage dark = OnDarkPage(PagePicture(), page, true);
    const wxColour word = At(dark, 14, 4);
    EXPECT_GE(ContrastRatio(word, page), kLegibleContrast);
    EXPECT_GT(word.Blue(), word.Red()) << "still blue";
    EXPECT_EQ(At(dark, 0, 0), page);
}

TEST(DarkPage, OnlyThePicturesRoundTheEditorAreMoved) {
    for (const char* name : {"r_top1.png", "r_mid2@2x.png", "r_bot0.png", "paul_normal.png",
                             "morevoices_light.png", "miniboard_normal.png"})
        EXPECT_TRUE(IsPagePicture(name)) << name;
    for (const char* name : {"l1.png", "mainplay_normal.png", "new.png", "minibg.png"})
        EXPECT_FALSE(IsPagePicture(name)) << name;
    EXPECT_TRUE(HasInkOnPage("kate_light.png"));
    EXPECT_FALSE(HasInkOnPage("miniboard_normal.png"));
    EXPECT_FALSE(HasInkOnPage("r_bot0.png"));
}
