// The real program: a click on the Play picture reads the editor's text, locks the editor while
// it reads, and leaves the PRIMARY selection of other programs alone.
#include <gtest/gtest.h>

#include <string>

#include <wx/image.h>
#include <wx/init.h>

#include "tests/support/e2e.h"
#include "tests/support/screen.h"

namespace {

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
    const unsigned long window = program.WaitForWindow("Parlance$");
    ASSERT_NE(window, 0u) << "main window did not appear";
    const std::string w = std::to_string(window);
    const std::string shotFile = program.Home() + "/shot.png";

    const wxPoint playAt = WaitForPictureAnywhere(window, shotFile, play, 60000);
    ASSERT_GE(playAt.x, 0) << "the Play picture is not on screen";

    // A text of our own: some twenty seconds of speech, many screenshots long, so the
    // reading is still on when they look for Pause; F6 stops it. The Play picture sits at
    // (26, 61) of the left column, whose top lines up with the top border above the editor.
    std::string text;
    for (int i = 0; i < 6; ++i) text += "A sentence to read aloud while the test looks on. ";
    text.pop_back();
    const int columnTop = playAt.y - 61;
    Xdo("mousemove --window " + w + " " + std::to_string(playAt.x - 26 + 152 + 120) + " " +
        std::to_string(columnTop + 33 + 60) + " click 1");
    program.SendKeys(window, "ctrl+a");
    Xdo("type --delay 5 '" + text + "'");
    program.SendKeys(window, "ctrl+End");

    // Text selected in another program.
    RunCommand("printf 'primary words' | xclip -selection primary >/dev/null 2>&1");
    // xclip serves the selection from a background process of its own, which may take it a
    // moment after the command has returned.
    ASSERT_TRUE(WaitUntil(
        [] { return RunCommand("xclip -o -selection primary 2>/dev/null") == "primary words"; }));

    Xdo("mousemove --window " + w + " " + std::to_string(playAt.x + 60) + " " +
        std::to_string(playAt.y + 14) + " click 1");
    ASSERT_TRUE(WaitForPicture(window, shotFile, pause, playAt, 60000))
        << "Pause did not replace Play";
    Xdo("key --clearmodifiers Q");   // the editor is read-only while it reads
    program.SendKeys(window, "F6");  // Stop, from the keyboard: the editor keeps the focus
    ASSERT_TRUE(WaitForPicture(window, shotFile, play, playAt, 120000)) << "Stop did not end it";

    EXPECT_EQ(RunCommand("xclip -o -selection primary"), "primary words")
        << "reading took the PRIMARY selection away";

    // Editable again, with the insertion point back at the start.
    program.SendKeys(window, "Z");
    program.SendKeys(window, "ctrl+a ctrl+c");
    const std::string expected = "Z" + text;
    std::string copied;
    EXPECT_TRUE(WaitUntil([&] {
        copied = RunCommand("xclip -o -selection clipboard 2>/dev/null");
        return copied == expected;
    })) << copied;
}

}  // namespace
