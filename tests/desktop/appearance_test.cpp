// The main window in the theme and at the screen scale it runs under (ctest runs this program
// with GTK_THEME=Adwaita, with GTK_THEME=Adwaita:dark and with GDK_SCALE=2; the variables
// PARLANCE_EXPECT_DARK and PARLANCE_EXPECT_SCALE say which, so that no run passes vacuously).
#include <gtest/gtest.h>

#include <cstdlib>
#include <cstring>

#include <functional>

#include <wx/dcclient.h>
#include <wx/dcmemory.h>
#include <wx/settings.h>
#include <wx/statbmp.h>
#include <wx/toolbar.h>

#include "base/globals.h"
#include "ui/common/editor_font.h"
#include "tests/support/framed_rect.h"
#include "tests/support/gui_test.h"
#include "tests/support/temp_dir.h"
#include "ui/common/pictures.h"
#include "ui/common/theme_colours.h"
#include "ui/main/editor_box.h"
#include "ui/main/frmmain.h"
#include "ui/main/main_globals.h"
#include "pronunciation/ui/frmproeditor.h"
#include "ui/batch/frmbatchconv.h"
#include "ui/main/frmabout.h"
#include "ui/main/frmaddtag.h"
#include "ui/main/frmfind.h"
#include "ui/main/frmvoicechooser.h"
#include "ui/mini/frmmini.h"
#include "ui/mini/frmminiset.h"
#include "ui/mini/mini_export_progress.h"
#include "ui/settings/frmsettings.h"

namespace {

// Copied once and shared by the tests of this run, so whatever one window writes there is still
// there for the next. The folder goes when the program ends.
TempDir& ProgramFolder() {
    static TempDir folder;
    static bool copied = false;
    if (!copied) {
        CopyProgramFolder(folder.Path());
        copied = true;
    }
    return folder;
}

bool ExpectDark() {
    const char* v = std::getenv("PARLANCE_EXPECT_DARK");
    return v && std::strcmp(v, "1") == 0;
}

// Without the variable the scale counts as 1, so the program can also be run by hand on an
// ordinary screen.
int ExpectScale() {
    const char* v = std::getenv("PARLANCE_EXPECT_SCALE");
    return v ? std::atoi(v) : 1;
}

// The sizes are compared before the bytes, so memcmp stays within both buffers: 24 by 24 pixels at
// three bytes each make 1728. Transparency is kept apart from these bytes and is not compared.
bool SameImage(const wxImage& a, const wxImage& b) {
    return a.IsOk() && b.IsOk() && a.GetSize() == b.GetSize() &&
           memcmp(a.GetData(), b.GetData(), a.GetWidth() * a.GetHeight() * 3) == 0;
}

class Appearance : public ::testing::Test {
  protected:
    void SetUp() override {
        UseProgramFolder(ProgramFolder().Path());
        ReadFontStyle();
        frame = new frmmain(nullptr);
        frame->Show();
        ASSERT_TRUE(WaitFor([&] { return frame->IsShownOnScreen(); }));
        editor = frame->editor;
    }
    void TearDown() override { DestroyAndWait(frame); }
    frmmain* frame = nullptr;
    EditorBox* editor = nullptr;
};

TEST_F(Appearance, RunsInTheThemeThisRunAsksFor) {
    EXPECT_EQ(IsDarkTheme(), ExpectDark());
}

TEST_F(Appearance, EditorFollowsTheThemeAndItsReadTextAndWordMarkStayLegible) {
    const wxColour page = wxSystemSettings::GetColour(wxSYS_COLOUR_WINDOW);
    EXPECT_EQ(editor->StyleGetBackground(wxSTC_STYLE_DEFAULT), page);
    editor->ProgramSetText("Already read words and the word now spoken.", true);
    editor->ColourChars(0, 18, editor->ReadColour());
    editor->MarkWordChars(23, 27);
    const wxColour unread = editor->TextColourAt(30);
    const wxColour read = editor->TextColourAt(3);
    const ReadingColours& c = editor->Colours();
    EXPECT_GE(ContrastRatio(unread, page), kLegibleContrast);
    EXPECT_GE(ContrastRatio(read, page), kLegibleContrast) << "read text";
    EXPECT_NE(read, unread);
    EXPECT_EQ(editor->TextColourAt(24), c.markText);
    EXPECT_GE(ContrastRatio(c.markText, c.markBack), kLegibleContrast) << "word mark";

    // On screen, too: the page is drawn in the theme's colour, not white on a dark theme.
    ASSERT_TRUE(RepaintNow(editor));
    wxClientDC dc(editor);
    wxBitmap shot(editor->GetClientSize());
    wxMemoryDC memory(shot);
    memory.Blit(0, 0, shot.GetWidth(), shot.GetHeight(), &dc, 0, 0);
    memory.SelectObject(wxNullBitmap);
    const wxImage image = shot.ConvertToImage();
    const int x = image.GetWidth() - 3, y = image.GetHeight() - 3;  // below the short text
    EXPECT_EQ(wxColour(image.GetRed(x, y), image.GetGreen(x, y), image.GetBlue(x, y)), page);
}

TEST_F(Appearance, ToolbarIconsSuitTheTheme) {
    wxToolBar* toolbar = frame->GetToolBar();
    ASSERT_NE(toolbar, nullptr);
    const wxString file = ExpectDark() ? "new_ondark.png" : "new.png";
    const wxImage want(g_picPath + file, wxBITMAP_TYPE_PNG);
    const wxToolBarToolBase* tool = toolbar->FindById(wxID_NEW);
    ASSERT_NE(tool, nullptr);
    const wxImage have = tool->GetNormalBitmap().ConvertToImage();
    // Compared pixel by pixel only at scale 1, since the file loaded here is the plain rendering;
    // at a higher scale the toolbar may hold a larger one.
    if (ExpectScale() == 1) {
        EXPECT_TRUE(SameImage(have, want)) << file;
    }
    // Whatever the scale, it is the theme's variant.
    const wxImage other(g_picPath + (ExpectDark() ? "new.png" : "new_ondark.png"),
                        wxBITMAP_TYPE_PNG);
    // SameImage calls images of different sizes unequal, so the icon is brought to 24 by 24 first.
    // Otherwise a larger icon would pass on its size alone, even if it were the wrong variant.
    EXPECT_FALSE(SameImage(have.Scale(24, 24), other));
}

TEST_F(Appearance, PicturesAreDrawnFromRenderingsForTheScreenScale) {
    const int scale = ExpectScale();
    EXPECT_EQ(frame->GetContentScaleFactor(), scale);
    for (wxStaticBitmapBase* picture : {frame->btn_play, frame->btn_stop, frame->btn_miniboard}) {
        const wxBitmap bitmap = picture->GetBitmap();
        ASSERT_TRUE(bitmap.IsOk());
        EXPECT_EQ(bitmap.GetLogicalSize(), picture->GetSize()) << "drawn at the control's size";
        EXPECT_EQ(bitmap.GetSize(), picture->GetSize() * scale) << "from the rendering in pixels";
    }
    const wxImage twice(g_picPath + (scale == 2 ? "mainplay_normal@2x.png" : "mainplay_normal.png"),
                        wxBITMAP_TYPE_PNG);
    EXPECT_TRUE(SameImage(frame->btn_play->GetBitmap().ConvertToImage(), twice));

    // The stretched borders keep both: the window size in units, the pixels at the scale.
    frame->SetSize(wxSize(1200, 900));
    ASSERT_TRUE(WaitFor([&] { return frame->GetSize() == wxSize(1200, 900); }));
    Settle();
    for (wxStaticBitmapBase* filler :
         {frame->m_leftfiller, frame->m_topfiller, frame->m_rightfiller, frame->m_bottomfiller}) {
        const wxBitmap bitmap = filler->GetBitmap();
        EXPECT_EQ(bitmap.GetLogicalSize(), filler->GetSize());
        EXPECT_EQ(bitmap.GetSize(), filler->GetSize() * scale);
    }
}

// The words under the voice buttons are drawn into the band's picture for each scale; at scale
// two they used to land past the picture's bottom, and the band showed no words.
TEST_F(Appearance, FooterWordsAreOnTheBandAtTheScreenScale) {
    const int scale = ExpectScale();
    const wxImage shown = frame->m_bottombg->GetBitmap().ConvertToImage();
    const wxBitmapBundle band = LoadPicture("r_bot0.png");
    ASSERT_TRUE(band.IsOk());
    const wxImage plain = band.GetBitmap(band.GetDefaultSize() * scale).ConvertToImage();
    ASSERT_EQ(shown.GetSize(), plain.GetSize());
    int changed = 0, misplaced = 0;
    for (int y = 0; y < shown.GetHeight(); ++y)
        for (int x = 0; x < shown.GetWidth(); ++x) {
            const bool same = shown.GetRed(x, y) == plain.GetRed(x, y) &&
                              shown.GetGreen(x, y) == plain.GetGreen(x, y) &&
                              shown.GetBlue(x, y) == plain.GetBlue(x, y);
            if (same) continue;
            ++changed;
            // The words sit on the band's bottom line, right of its loudspeaker.
            if (x < 18 * scale || y < 46 * scale) ++misplaced;
        }
    EXPECT_GT(changed, 40 * scale * scale) << "no words on the band";
    EXPECT_EQ(misplaced, 0);
}

// Each window as the program opens it (its size, style and parent), shown modeless here: its
// frame lies inside the screen's work area, at scale two too.
TEST_F(Appearance, EveryWindowOpensInsideTheWorkArea) {
    const long fixed = wxCAPTION | wxSYSTEM_MENU | wxCLOSE_BOX;
    const struct {
        const char* name;
        std::function<wxTopLevelWindow*()> open;
    } windows[] = {
        {"main window", [&]() -> wxTopLevelWindow* { return frame; }},
        {"MiniBoard",
         [] {
             return new frmmini(nullptr, 10026, "MiniBoard", wxDefaultPosition, wxSize(300, 251),
                                fixed);
         }},
        {"MiniBoard settings",
         [] {
             return new frmminiset(nullptr, 10027, "MiniBoard Settings", wxDefaultPosition,
                                   wxSize(400, 300));
         }},
        {"settings",
         [&] {
             return new frmsettings(frame, 10030, "Settings", wxDefaultPosition, wxSize(400, 250),
                                    fixed | wxTAB_TRAVERSAL);
         }},
        {"about",
         [] {
             return new frmabout(nullptr, 10023, "About", wxDefaultPosition, wxSize(400, 300),
                                 fixed | wxTAB_TRAVERSAL);
         }},
        {"find and replace",
         [] {
             return new frmfind(nullptr, 10029, "Find and Replace", wxDefaultPosition,
                                wxSize(400, 160), fixed);
         }},
        {"conversation controls", [] { return new frmaddtag(nullptr, wxID_ANY); }},
        {"pronunciation editor",
         [&] { return new frmproeditor(frame, wxID_ANY, "Pronunciation Editor"); }},
        {"batch converter", [] { return new frmbatchconv(nullptr, wxID_ANY, "Batch Converter"); }},
        {"MiniBoard export progress", [&] { return new MiniExportProgress(frame); }},
    };
    for (const auto& w : windows) {
        SCOPED_TRACE(w.name);
        wxTopLevelWindow* window = w.open();
        window->Show();
        ASSERT_TRUE(WaitFor([&] { return window->IsShownOnScreen(); }));
        Settle();
        // Measured on the X screen: the toolkit's own idea of the frame is a guess at a scale.
        const wxRect area = WorkAreaOnScreen();
        ASSERT_TRUE(WaitFor([&] { return !FramedRectOnScreen(window).IsEmpty(); }));
        Settle();
        const wxRect outer = FramedRectOnScreen(window);
        EXPECT_TRUE(area.Contains(outer))
            << outer.x << "," << outer.y << " " << outer.width << "x" << outer.height << " outside "
            << area.width << "x" << area.height;
        if (window == frame) continue;
        if (auto* mini = dynamic_cast<frmmini*>(window)) mini->CloseMe();
        window->Destroy();
        HandleQueuedEvents();
    }
}

// The borders round the editor, the band under it and the voice buttons' faces continue the
// editor's page: light in a light theme, dark in a dark one (they were white round a dark page).
TEST_F(Appearance, BordersRoundTheEditorFollowTheTheme) {
    auto lightShare = [](const wxImage& image) {
        long light = 0;
        for (int y = 0; y < image.GetHeight(); ++y)
            for (int x = 0; x < image.GetWidth(); ++x)
                if (RelativeLuminance(wxColour(image.GetRed(x, y), image.GetGreen(x, y),
                                               image.GetBlue(x, y))) > 0.5)
                    ++light;
        return static_cast<double>(light) / (image.GetWidth() * image.GetHeight());
    };
    const struct {
        const char* what;
        wxStaticBitmapBase* picture;
    } parts[] = {{"top border", frame->m_topfiller},
                 {"right border", frame->m_rightfiller},
                 {"band under the editor", frame->m_bottombg},
                 {"more voices button", frame->btn_more}};
    for (const auto& part : parts) {
        SCOPED_TRACE(part.what);
        const wxBitmap shown = part.picture->GetBitmap();
        ASSERT_TRUE(shown.IsOk());
        const double share = lightShare(shown.ConvertToImage());
        if (ExpectDark())
            EXPECT_LT(share, 0.25);
        else
            EXPECT_GT(share, 0.5);
    }
}

}  // namespace

namespace {

// The share of a window's client area drawn in light pixels, as the X server shows it.
double LightShareOnScreen(wxTopLevelWindow* window) {
    window->Update();
    Settle();
    wxClientDC dc(window);
    wxBitmap shot(window->GetClientSize());
    wxMemoryDC memory(shot);
    memory.Blit(0, 0, shot.GetWidth(), shot.GetHeight(), &dc, 0, 0);
    memory.SelectObject(wxNullBitmap);
    const wxImage image = shot.ConvertToImage();
    if (const char* folder = std::getenv("PARLANCE_SHOTS")) {
        wxString name = window->GetTitle();
        name.Replace(" ", "_");
        image.SaveFile(wxString(folder) + "/" + name + (ExpectDark() ? "_dark" : "_light") + ".png",
                       wxBITMAP_TYPE_PNG);
    }
    long light = 0;
    for (int y = 0; y < image.GetHeight(); ++y)
        for (int x = 0; x < image.GetWidth(); ++x)
            if (RelativeLuminance(
                    wxColour(image.GetRed(x, y), image.GetGreen(x, y), image.GetBlue(x, y))) > 0.5)
                ++light;
    return static_cast<double>(light) / (image.GetWidth() * image.GetHeight());
}

}  // namespace

// Every window is drawn in the theme: mostly dark in a dark theme, mostly light in a light one
// (the MiniBoard is navy by design, in both, and must not show its white round its pictures).
TEST_F(Appearance, EveryWindowFollowsTheTheme) {
    const long fixed = wxCAPTION | wxSYSTEM_MENU | wxCLOSE_BOX;
    const struct {
        const char* name;
        double lightInLight;  // least light share in a light theme; 0: dark in both
        std::function<wxTopLevelWindow*()> open;
    } windows[] = {
        {"MiniBoard", 0,
         [] {
             return new frmmini(nullptr, 10026, "MiniBoard", wxDefaultPosition, wxSize(300, 251),
                                fixed);
         }},
        {"MiniBoard settings", 0.6,
         [] {
             return new frmminiset(nullptr, 10027, "MiniBoard Settings", wxDefaultPosition,
                                   wxSize(400, 300));
         }},
        {"settings", 0.6,
         [&] {
             return new frmsettings(frame, 10030, "Settings", wxDefaultPosition, wxSize(400, 250),
                                    fixed | wxTAB_TRAVERSAL);
         }},
        {"about", 0.3,  // its picture is navy in both
         [] {
             return new frmabout(nullptr, 10023, "About", wxDefaultPosition, wxSize(400, 300),
                                 fixed | wxTAB_TRAVERSAL);
         }},
        {"find and replace", 0.6,
         [] {
             return new frmfind(nullptr, 10029, "Find and Replace", wxDefaultPosition,
                                wxSize(400, 160), fixed);
         }},
        {"conversation controls", 0.6, [] { return new frmaddtag(nullptr, wxID_ANY); }},
        {"pronunciation editor", 0.6,
         [&] { return new frmproeditor(frame, wxID_ANY, "Pronunciation Editor"); }},
        {"batch converter", 0.6,
         [] { return new frmbatchconv(nullptr, wxID_ANY, "Batch Converter"); }},
        {"voice chooser", 0.6, [&] { return new frmvoicechooser(frame, 0); }},
        {"MiniBoard export progress", 0.6, [&] { return new MiniExportProgress(frame); }},
    };
    for (const auto& w : windows) {
        SCOPED_TRACE(w.name);
        wxTopLevelWindow* window = w.open();
        // Read back only once the window has drawn itself: before that the screen holds
        // whatever lay there.
        bool painted = false;
        window->Bind(wxEVT_PAINT, [&](wxPaintEvent& event) {
            painted = true;
            event.Skip();
        });
        window->Show();
        window->Raise();
        ASSERT_TRUE(WaitFor([&] { return window->IsShownOnScreen() && painted; }));
        Settle();
        const double share = LightShareOnScreen(window);
        if (ExpectDark() || w.lightInLight == 0)
            EXPECT_LT(share, 0.2);
        else
            EXPECT_GT(share, w.lightInLight);
        if (auto* mini = dynamic_cast<frmmini*>(window)) mini->CloseMe();
        window->Destroy();
        HandleQueuedEvents();
    }
}
