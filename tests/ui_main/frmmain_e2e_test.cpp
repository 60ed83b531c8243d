// The real program: a click on the Play picture reads the editor's text, locks the editor while
// it reads, and leaves the PRIMARY selection of other programs alone.
#include <gtest/gtest.h>

#include <chrono>
#include <cstdlib>
#include <thread>

#include <wx/image.h>
#include <wx/init.h>

#include "tests/support/e2e.h"

namespace {

// Where a picture appears in a screenshot, comparing its opaque pixels; (-1, -1) when absent.
wxPoint FindPicture(const wxImage& shot, const wxImage& picture) {
    const int w = picture.GetWidth(), h = picture.GetHeight();
    auto opaque = [&](int x, int y) {
        return !picture.HasAlpha() || picture.GetAlpha(x, y) == 255;
    };
    auto same = [&](int sx, int sy, int x, int y) {
        return std::abs(shot.GetRed(sx, sy) - picture.GetRed(x, y)) <= 8 &&
               std::abs(shot.GetGreen(sx, sy) - picture.GetGreen(x, y)) <= 8 &&
               std::abs(shot.GetBlue(sx, sy) - picture.GetBlue(x, y)) <= 8;
    };
    for (int oy = 0; oy + h <= shot.GetHeight(); ++oy)
        for (int ox = 0; ox + w <= shot.GetWidth(); ++ox) {
            bool match = true;
            for (int y = 0; y < h && match; y += 3)
                for (int x = 0; x < w && match; x += 3)
                    if (opaque(x, y) && !same(ox + x, oy + y, x, y)) match = false;
            if (match) return wxPoint(ox, oy);
        }
    return wxPoint(-1, -1);
}

wxImage Screenshot(unsigned long window, const std::string& file) {
    RunCommand("import -window " + std::to_string(window) + " png:" + file + " 2>/dev/null");
    wxImage shot;
    shot.LoadFile(file, wxBITMAP_TYPE_PNG);
    return shot;
}

bool WaitForPicture(unsigned long window, const std::string& file, const wxImage& picture,
                    wxPoint where, int timeoutMs) {
    const auto end = std::chrono::steady_clock::now() + std::chrono::milliseconds(timeoutMs);
    while (std::chrono::steady_clock::now() < end) {
        wxImage shot = Screenshot(window, file);
        if (shot.IsOk() && where.x + picture.GetWidth() <= shot.GetWidth() &&
            where.y + picture.GetHeight() <= shot.GetHeight()) {
            wxImage part = shot.GetSubImage(wxRect(where, picture.GetSize()));
            if (FindPicture(part, picture) == wxPoint(0, 0)) return true;
        }
        std::this_thread::sleep_for(std::chrono::milliseconds(50));
    }
    return false;
}

std::string Xdo(const std::string& args) {
    return RunCommand("xdotool " + args + " 2>/dev/null");
}

TEST(MainWindowE2E, PlayPictureReadsLocksTheEditorAndKeepsPrimary) {
    wxInitializer toolkit;
    wxImage::AddHandler(new wxPNGHandler);
    ProgramCopy program;
    const wxImage play(program.File("mainplay_normal.png"), wxBITMAP_TYPE_PNG);
    const wxImage pause(program.File("pause_normal.png"), wxBITMAP_TYPE_PNG);
    ASSERT_TRUE(play.IsOk() && pause.IsOk());

    program.Launch();
    const unsigned long window = program.WaitForWindow("^Parlance$");
    ASSERT_NE(window, 0u) << "main window did not appear";
    const std::string w = std::to_string(window);
    const std::string shotFile = program.Home() + "/shot.png";

    wxPoint playAt(-1, -1);
    for (int i = 0; i < 50 && playAt.x < 0; ++i) {
        playAt = FindPicture(Screenshot(window, shotFile), play);
        if (playAt.x < 0) std::this_thread::sleep_for(std::chrono::milliseconds(100));
    }
    ASSERT_GE(playAt.x, 0) << "the Play picture is not on screen";

    // A short text of our own: the Play picture sits at (26, 61) of the left column, whose top
    // lines up with the top border above the editor.
    const int columnTop = playAt.y - 61;
    Xdo("mousemove --window " + w + " " + std::to_string(playAt.x - 26 + 152 + 120) + " " +
        std::to_string(columnTop + 33 + 60) + " click 1");
    program.SendKeys(window, "ctrl+a");
    Xdo("type --delay 20 'Short text to read aloud.'");
    program.SendKeys(window, "ctrl+End");

    // Text selected in another program.
    RunCommand("printf 'primary words' | xclip -selection primary >/dev/null 2>&1");
    ASSERT_EQ(RunCommand("xclip -o -selection primary"), "primary words");

    Xdo("mousemove --window " + w + " " + std::to_string(playAt.x + 60) + " " +
        std::to_string(playAt.y + 14) + " click 1");
    ASSERT_TRUE(WaitForPicture(window, shotFile, pause, playAt, 10000))
        << "Pause did not replace Play";
    Xdo("key --clearmodifiers Q");  // the editor is read-only while it reads
    ASSERT_TRUE(WaitForPicture(window, shotFile, play, playAt, 30000)) << "reading did not end";

    EXPECT_EQ(RunCommand("xclip -o -selection primary"), "primary words")
        << "reading took the PRIMARY selection away";

    // Editable again, with the insertion point back at the start.
    program.SendKeys(window, "Z");
    program.SendKeys(window, "ctrl+a ctrl+c");
    std::this_thread::sleep_for(std::chrono::milliseconds(300));
    EXPECT_EQ(RunCommand("xclip -o -selection clipboard"), "ZShort text to read aloud.");
}

}  // namespace
