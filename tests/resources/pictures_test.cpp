// The pictures the windows load by name: each exists at the size its control has, the
// backgrounds paint every pixel, the buttons on them have see-through corners, and the
// stretching fillers join their neighbours without a seam.
#include <gtest/gtest.h>

#include <wx/image.h>

#include <algorithm>
#include <cmath>
#include <filesystem>
#include <fstream>
#include <map>
#include <regex>
#include <set>
#include <sstream>
#include <string>
#include <vector>

namespace fs = std::filesystem;

namespace {

struct Size {
    int w;
    int h;
};

// Every picture the program shows, with the size of the control that shows it.
const std::map<std::string, Size>& PictureSizes() {
    static const std::map<std::string, Size> table = {
        // Start-up and about box.
        {"splash.png", {482, 228}},
        {"about.png", {360, 160}},
        // Main window: left column.
        {"l1.png", {152, 206}},
        {"l2.png", {152, 1}},
        {"l3.png", {152, 130}},
        {"mainplay_normal.png", {120, 28}},
        {"mainplay_press.png", {120, 28}},
        {"pause_normal.png", {120, 28}},
        {"pause_press.png", {120, 28}},
        {"mainstop1_normal.png", {120, 28}},
        {"mainstop1_press.png", {120, 28}},
        {"saveaudio_normal.png", {120, 28}},
        {"saveaudio_press.png", {120, 28}},
        // Main window: the frame around the editor.
        {"r_top1.png", {349, 33}},
        {"r_top2.png", {1, 33}},
        {"r_top3.png", {34, 33}},
        {"r_mid1.png", {19, 173}},
        {"r_mid2.png", {19, 1}},
        {"r_bot0.png", {296, 66}},
        {"r_bot1.png", {19, 66}},
        {"r_bot2.png", {34, 66}},
        {"paul_normal.png", {60, 34}},
        {"paul_light.png", {60, 34}},
        {"kate_normal.png", {60, 34}},
        {"kate_light.png", {60, 34}},
        {"morevoices_normal.png", {119, 34}},
        {"morevoices_light.png", {119, 34}},
        {"miniboard_normal.png", {134, 66}},
        // Main window: toolbar.
        {"new.png", {24, 24}},
        {"open.png", {24, 24}},
        {"save.png", {24, 24}},
        {"cut.png", {24, 24}},
        {"copy.png", {24, 24}},
        {"paste.png", {24, 24}},
        {"undo.png", {24, 24}},
        {"setting.png", {24, 24}},
        // MiniBoard.
        {"minibg.png", {299, 70}},
        {"minibg_down.png", {300, 158}},
        {"miniplay_normal.png", {44, 42}},
        {"minipause_normal.png", {44, 42}},
        {"ministop_normal.png", {44, 42}},
        {"ministop_press.png", {44, 42}},
        {"select_on.png", {44, 42}},
        {"select_off.png", {44, 42}},
        {"minimp3_normal.png", {44, 42}},
        {"minigoto_normal.png", {33, 24}},
        {"minisetting_normal.png", {33, 24}},
        {"minimize_normal.png", {33, 24}},
        {"miniclose_normal.png", {33, 24}},
        {"slideup_normal.png", {60, 11}},
        {"slideup_press.png", {60, 11}},
        {"slidedown_normal.png", {60, 11}},
        {"slidedown_press.png", {60, 11}},
        {"ministep_paraback_normal.png", {28, 18}},
        {"ministep_sentback_normal.png", {28, 18}},
        {"ministep_senton_normal.png", {28, 18}},
        {"ministep_paraon_normal.png", {28, 18}},
        // Pronunciation editor and batch converter.
        {"laba_normal.png", {24, 24}},
        {"addfile_normal.png", {19, 18}},
        {"delfile_normal.png", {19, 18}},
    };
    return table;
}

// Pictures laid over a background picture: their corners must let the background through.
const char* const kOverlays[] = {
    "mainplay_normal.png",
    "mainplay_press.png",
    "pause_normal.png",
    "pause_press.png",
    "mainstop1_normal.png",
    "mainstop1_press.png",
    "saveaudio_normal.png",
    "saveaudio_press.png",
    "paul_normal.png",
    "paul_light.png",
    "kate_normal.png",
    "kate_light.png",
    "morevoices_normal.png",
    "morevoices_light.png",
    "miniplay_normal.png",
    "minipause_normal.png",
    "ministop_normal.png",
    "ministop_press.png",
    "select_on.png",
    "select_off.png",
    "minimp3_normal.png",
    "minigoto_normal.png",
    "minisetting_normal.png",
    "minimize_normal.png",
    "miniclose_normal.png",
    "slideup_normal.png",
    "slideup_press.png",
    "slidedown_normal.png",
    "slidedown_press.png",
    "ministep_paraback_normal.png",
    "ministep_sentback_normal.png",
    "ministep_senton_normal.png",
    "ministep_paraon_normal.png",
};

// Pictures placed straight on a window: they paint every pixel themselves.
const char* const kBackgrounds[] = {
    "splash.png", "about.png",
    "l1.png",     "l2.png",
    "l3.png",     "r_top1.png",
    "r_top2.png", "r_top3.png",
    "r_mid1.png", "r_mid2.png",
    "r_bot0.png", "r_bot1.png",
    "r_bot2.png", "miniboard_normal.png",
    "minibg.png", "minibg_down.png",
};

// The toolbar's icons, each also rendered with light lines for dark themes.
const char* const kToolbar[] = {"new.png",  "open.png",  "save.png", "cut.png",
                                "copy.png", "paste.png", "undo.png", "setting.png"};

std::string WithSuffix(const std::string& name, const std::string& suffix) {
    const size_t dot = name.rfind('.');
    return name.substr(0, dot) + suffix + name.substr(dot);
}
std::string DoubleSize(const std::string& name) {
    return WithSuffix(name, "@2x");
}
std::string OnDark(const std::string& name) {
    return WithSuffix(name, "_ondark");
}

double Linear(unsigned char c) {
    const double v = c / 255.0;
    return v <= 0.04045 ? v / 12.92 : std::pow((v + 0.055) / 1.055, 2.4);
}
double Luminance(unsigned char r, unsigned char g, unsigned char b) {
    return 0.2126 * Linear(r) + 0.7152 * Linear(g) + 0.0722 * Linear(b);
}
double Contrast(unsigned char r, unsigned char g, unsigned char b, const unsigned char back[3]) {
    const double a = Luminance(r, g, b), c = Luminance(back[0], back[1], back[2]);
    return (std::max(a, c) + 0.05) / (std::min(a, c) + 0.05);
}

fs::path ResourceDir() {
    return fs::path(PARLANCE_SOURCE_DIR) / "resources";
}

class Pictures : public ::testing::Test {
  protected:
    static void SetUpTestSuite() {
        if (!wxImage::FindHandler(wxBITMAP_TYPE_PNG)) wxImage::AddHandler(new wxPNGHandler);
    }

    static wxImage Load(const std::string& name) {
        wxImage image;
        image.LoadFile((ResourceDir() / name).string(), wxBITMAP_TYPE_PNG);
        return image;
    }

    static int Alpha(const wxImage& image, int x, int y) {
        return image.HasAlpha() ? image.GetAlpha(x, y) : 255;
    }

    // Colour and alpha of one pixel, comparable across pictures.
    static unsigned long Pixel(const wxImage& image, int x, int y) {
        return (static_cast<unsigned long>(image.GetRed(x, y)) << 24) |
               (static_cast<unsigned long>(image.GetGreen(x, y)) << 16) |
               (static_cast<unsigned long>(image.GetBlue(x, y)) << 8) |
               static_cast<unsigned long>(Alpha(image, x, y));
    }
};

TEST_F(Pictures, EveryPictureExistsAtTheSizeOfItsControl) {
    for (const auto& [name, size] : PictureSizes()) {
        SCOPED_TRACE(name);
        ASSERT_TRUE(fs::exists(ResourceDir() / name));
        const wxImage image = Load(name);
        ASSERT_TRUE(image.IsOk());
        EXPECT_EQ(image.GetWidth(), size.w);
        EXPECT_EQ(image.GetHeight(), size.h);
    }
}

TEST_F(Pictures, ResourceFolderHoldsExactlyThePicturesInTheTable) {
    std::set<std::string> found;
    for (const auto& entry : fs::directory_iterator(ResourceDir()))
        if (entry.path().extension() == ".png") found.insert(entry.path().filename().string());
    std::set<std::string> expected;
    for (const auto& item : PictureSizes()) {
        expected.insert(item.first);
        expected.insert(DoubleSize(item.first));
    }
    for (const char* tool : kToolbar) {
        expected.insert(OnDark(tool));
        expected.insert(DoubleSize(OnDark(tool)));
    }
    EXPECT_EQ(found, expected);
    EXPECT_EQ(expected.size(), 60u * 2 + 8 * 2);
}

// Screens scaled by two draw every picture from a rendering of twice its size.
TEST_F(Pictures, EveryPictureHasADoubleSizeRendering) {
    for (const auto& [name, size] : PictureSizes()) {
        SCOPED_TRACE(name);
        const wxImage image = Load(DoubleSize(name));
        ASSERT_TRUE(image.IsOk());
        EXPECT_EQ(image.GetWidth(), 2 * size.w);
        EXPECT_EQ(image.GetHeight(), 2 * size.h);
    }
}

// The toolbar's outlines must stand out from the toolbar they sit on: the plain icons on a
// light theme's toolbar, the light-lined ones on a dark theme's (GTK's Adwaita colours).
TEST_F(Pictures, ToolbarOutlinesContrastWithTheirToolbar) {
    const struct {
        const char* theme;
        unsigned char toolbar[3];
        bool ondark;
    } themes[] = {{"light", {0xF6, 0xF5, 0xF4}, false}, {"dark", {0x35, 0x35, 0x35}, true}};
    for (const auto& t : themes) {
        for (const char* tool : kToolbar) {
            const std::string name = t.ondark ? OnDark(tool) : std::string(tool);
            SCOPED_TRACE(name);
            const wxImage image = Load(name);
            ASSERT_TRUE(image.IsOk());
            ASSERT_TRUE(image.HasAlpha());
            // Outline pixels: opaque, with a see-through pixel beside them.
            std::vector<double> contrasts;
            for (int y = 1; y + 1 < image.GetHeight(); ++y)
                for (int x = 1; x + 1 < image.GetWidth(); ++x) {
                    if (image.GetAlpha(x, y) < 200) continue;
                    if (image.GetAlpha(x - 1, y) > 50 && image.GetAlpha(x + 1, y) > 50 &&
                        image.GetAlpha(x, y - 1) > 50 && image.GetAlpha(x, y + 1) > 50)
                        continue;
                    contrasts.push_back(Contrast(image.GetRed(x, y), image.GetGreen(x, y),
                                                 image.GetBlue(x, y), t.toolbar));
                }
            ASSERT_FALSE(contrasts.empty());
            std::sort(contrasts.begin(), contrasts.end());
            // Graphics need 3:1; most of the outline reaches it (the accent details may not).
            EXPECT_GE(contrasts[contrasts.size() / 3], 3.0) << t.theme;
        }
    }
}

// A name written in the code but missing from the table would be a picture that never loads.
TEST_F(Pictures, EveryPictureNameInTheCodeIsInTheTable) {
    const std::regex literal("\"([A-Za-z0-9_]+\\.png)\"");
    const fs::path root(PARLANCE_SOURCE_DIR);
    int names_seen = 0;
    for (auto it = fs::recursive_directory_iterator(root); it != fs::recursive_directory_iterator();
         ++it) {
        const fs::path& path = it->path();
        const std::string top = fs::relative(path, root).begin()->string();
        if (it->is_directory() && (top == "tests" || top.rfind("build", 0) == 0 || top[0] == '.')) {
            it.disable_recursion_pending();
            continue;
        }
        const std::string ext = path.extension().string();
        if (ext != ".cpp" && ext != ".h") continue;
        std::ifstream in(path);
        std::stringstream text;
        text << in.rdbuf();
        const std::string content = text.str();
        for (std::sregex_iterator m(content.begin(), content.end(), literal), end; m != end; ++m) {
            ++names_seen;
            EXPECT_TRUE(PictureSizes().count((*m)[1].str()))
                << (*m)[1].str() << " used in " << path.string() << " has no picture";
        }
    }
    RecordProperty("picture_names_in_code", names_seen);
}

TEST_F(Pictures, ButtonsOverABackgroundHaveSeeThroughCorners) {
    for (const char* name : kOverlays) {
        SCOPED_TRACE(name);
        const wxImage image = Load(name);
        ASSERT_TRUE(image.IsOk());
        ASSERT_TRUE(image.HasAlpha());
        const int w = image.GetWidth(), h = image.GetHeight();
        EXPECT_EQ(Alpha(image, 0, 0), 0);
        EXPECT_EQ(Alpha(image, w - 1, 0), 0);
        EXPECT_EQ(Alpha(image, w - 1, h - 1), 0);
        EXPECT_EQ(Alpha(image, 0, h - 1), 0);
        // And the button itself is drawn: its centre is solid.
        EXPECT_EQ(Alpha(image, w / 4, h / 2), 255);
    }
}

TEST_F(Pictures, BackgroundsPaintEveryPixel) {
    for (const char* name : kBackgrounds) {
        SCOPED_TRACE(name);
        const wxImage image = Load(name);
        ASSERT_TRUE(image.IsOk());
        int see_through = 0;
        for (int y = 0; y < image.GetHeight(); ++y)
            for (int x = 0; x < image.GetWidth(); ++x) see_through += Alpha(image, x, y) != 255;
        EXPECT_EQ(see_through, 0);
    }
}

// The window stretches a filler along one direction, so it must not change along it, and its
// edges must continue the pictures it touches, at both sizes.
TEST_F(Pictures, FillersAreUniformAlongTheirStretchAndMatchTheirNeighbours) {
    struct Join {
        const char* filler;
        bool vertical;       // stretched up and down (else left and right)
        const char* before;  // neighbour above (vertical) or to the left
        const char* after;   // neighbour below or to the right
    } joins[] = {
        {"l2.png", true, "l1.png", "l3.png"},
        {"r_mid2.png", true, "r_mid1.png", nullptr},
        {"r_top2.png", false, "r_top1.png", "r_top3.png"},
        {"r_bot1.png", false, "r_bot0.png", "miniboard_normal.png"},
    };
    for (const bool twice : {false, true})
        for (const auto& j : joins) {
            auto file = [twice](const char* name) {
                return twice ? DoubleSize(name) : std::string(name);
            };
            SCOPED_TRACE(file(j.filler));
            const wxImage filler = Load(file(j.filler));
            ASSERT_TRUE(filler.IsOk());
            const int across = j.vertical ? filler.GetWidth() : filler.GetHeight();
            const int along = j.vertical ? filler.GetHeight() : filler.GetWidth();
            auto at = [&](const wxImage& image, int a, int b) {  // a across, b along
                return j.vertical ? Pixel(image, a, b) : Pixel(image, b, a);
            };
            for (int a = 0; a < across; ++a)
                for (int b = 1; b < along; ++b) ASSERT_EQ(at(filler, a, b), at(filler, a, 0));
            for (const char* neighbour : {j.before, j.after}) {
                if (!neighbour) continue;
                SCOPED_TRACE(neighbour);
                const wxImage n = Load(file(neighbour));
                ASSERT_TRUE(n.IsOk());
                ASSERT_EQ(j.vertical ? n.GetWidth() : n.GetHeight(), across);
                const int edge =
                    neighbour == j.before ? (j.vertical ? n.GetHeight() : n.GetWidth()) - 1 : 0;
                int differing = 0;
                for (int a = 0; a < across; ++a) differing += at(n, a, edge) != at(filler, a, 0);
                EXPECT_EQ(differing, 0);
            }
        }
}

// The text box lies on the lower background in its own colour (14, 31, 66); the background
// around it must be that colour too, or the box shows a hard edge.
TEST_F(Pictures, MiniBoardTextBoxBlendsIntoItsPanel) {
    const wxImage panel = Load("minibg_down.png");
    ASSERT_TRUE(panel.IsOk());
    const int x0 = 12, y0 = 26, w = 276, h = 121;
    int off = 0;
    for (int x = x0 - 2; x < x0 + w + 2; ++x)
        for (int y : {y0 - 2, y0 - 1, y0 + h, y0 + h + 1})
            off +=
                panel.GetRed(x, y) != 14 || panel.GetGreen(x, y) != 31 || panel.GetBlue(x, y) != 66;
    for (int y = y0; y < y0 + h; ++y)
        for (int x : {x0 - 2, x0 - 1, x0 + w, x0 + w + 1})
            off +=
                panel.GetRed(x, y) != 14 || panel.GetGreen(x, y) != 31 || panel.GetBlue(x, y) != 66;
    EXPECT_EQ(off, 0);
}

// The upper and lower MiniBoard panels meet along a line; their colours must agree there.
TEST_F(Pictures, MiniBoardPanelsMeetWithoutAStep) {
    const wxImage upper = Load("minibg.png");
    const wxImage lower = Load("minibg_down.png");
    ASSERT_TRUE(upper.IsOk() && lower.IsOk());
    const int y = upper.GetHeight() - 1;
    for (int x = 0; x < upper.GetWidth(); x += 10) {
        SCOPED_TRACE(x);
        EXPECT_NEAR(upper.GetRed(x, y), lower.GetRed(x, 0), 3);
        EXPECT_NEAR(upper.GetGreen(x, y), lower.GetGreen(x, 0), 3);
        EXPECT_NEAR(upper.GetBlue(x, y), lower.GetBlue(x, 0), 3);
    }
}

}  // namespace
