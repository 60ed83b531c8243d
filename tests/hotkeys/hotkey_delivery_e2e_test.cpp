// The real program, driven through the X server as a user would: each hotkey press acts once,
// when it is pressed, also while a window it opened is up; and the Show-MiniBoard hotkey leaves
// an audio export alone.
#include <gtest/gtest.h>

#include <sys/stat.h>
#include <sys/wait.h>

#include <chrono>
#include <fstream>
#include <functional>
#include <sstream>
#include <string>
#include <thread>
#include <vector>

#include <wx/image.h>
#include <wx/init.h>

#include "tests/support/e2e.h"
#include "tests/support/screen.h"

namespace {

// F8 play/pause, F9 save audio, F10 MiniBoard, F11 speed up; the others unused.
const char* kSettings =
    "<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n"
    "<Parlance>\n"
    "   <ReadSet>\n"
    "      <Reader>0</Reader>\n"
    "      <Speed>0</Speed>\n"
    "      <HotKey1>Ctrl+100</HotKey1>\n"
    "      <HotKey2>Ctrl+101</HotKey2>\n"
    "      <HotKey3>Ctrl+109</HotKey3>\n"
    "      <HotKey4>Ctrl+103</HotKey4>\n"
    "      <HotKey5>Ctrl+0</HotKey5>\n"
    "      <HotKey6>Ctrl+0</HotKey6>\n"
    "   </ReadSet>\n"
    "   <FrmSet>\n"
    "      <IsWatchClipboard>false</IsWatchClipboard>\n"
    "   </FrmSet>\n"
    "</Parlance>\n";

std::string Xdo(const std::string& args) {
    return RunCommand("xdotool " + args + " 2>/dev/null");
}

void PressGlobally(const std::string& keys) {
    int status = 0;
    RunCommand("xdotool key " + keys, &status);
    ASSERT_EQ(status, 0);
}

// Polls until `done` holds; false at the deadline (a hang, not a measurement).
bool Until(const std::function<bool()>& done, int timeoutMs) {
    const auto end = std::chrono::steady_clock::now() + std::chrono::milliseconds(timeoutMs);
    while (!done()) {
        if (std::chrono::steady_clock::now() >= end) return false;
        std::this_thread::sleep_for(std::chrono::milliseconds(50));
    }
    return true;
}

std::string ReadFile(const std::string& path) {
    std::ifstream in(path);
    std::stringstream s;
    s << in.rdbuf();
    return s.str();
}

// The pixels of a window's screenshot, to notice when anything in it changes.
std::string Pixels(unsigned long window, const std::string& file) {
    const wxImage shot = Screenshot(window, file);
    if (!shot.IsOk()) return std::string();
    return std::string(reinterpret_cast<const char*>(shot.GetData()),
                       static_cast<size_t>(shot.GetWidth()) * shot.GetHeight() * 3);
}

class HotkeyDelivery : public ::testing::Test {
  protected:
    void SetUp() override {
        wxImage::AddHandler(new wxPNGHandler);
        WriteTextFile(m_program.File("Settings.xml"), kSettings);
        m_pid = m_program.Launch(LaunchArguments());
        m_main = m_program.WaitForWindow("Parlance$");
        ASSERT_NE(m_main, 0u) << "main window did not appear";
        m_shot = m_program.Home() + "/shot.png";
        m_play = wxImage(m_program.File("mainplay_normal.png"), wxBITMAP_TYPE_PNG);
        ASSERT_TRUE(m_play.IsOk());
        m_playAt = WaitForPictureAnywhere(m_main, m_shot, m_play, 10000);
        ASSERT_GE(m_playAt.x, 0) << "the Play picture is not on screen";
    }

    // What the program is started with: nothing opens the welcome text.
    virtual std::vector<std::string> LaunchArguments() { return {}; }

    void Quit() {
        const unsigned long main = m_program.WaitForWindow("Parlance$");
        ASSERT_NE(main, 0u);
        m_program.SendKeys(main, "ctrl+q");
        int status = 0;
        ASSERT_TRUE(m_program.WaitExit(m_pid, 20000, &status)) << "Exit did not end the program";
        EXPECT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 0) << "status " << status;
    }

    wxInitializer m_toolkit;
    ProgramCopy m_program;
    pid_t m_pid = 0;
    unsigned long m_main = 0;
    std::string m_shot;
    wxImage m_play;
    wxPoint m_playAt;
};

TEST_F(HotkeyDelivery, PressesDuringTheSaveDialogActOnceAndAreNotReplayedAfterIt) {
    // Main window on the left, the dialog it opens moved to the right: both stay in sight.
    Xdo("windowmove " + std::to_string(m_main) + " 0 0");
    PressGlobally("ctrl+F9");
    const unsigned long dialog = m_program.WaitForWindow("^Choose a file$");
    ASSERT_NE(dialog, 0u) << "Ctrl+F9 did not open the Save Audio dialog";
    Xdo("windowmove " + std::to_string(dialog) + " 820 0");
    // Once what the dialog uncovered is drawn again, the main window holds still.
    std::string before;
    ASSERT_TRUE(Until(
        [&] {
            std::string now = Pixels(m_main, m_shot);
            const bool still = !now.empty() && now == before;
            before = std::move(now);
            return still;
        },
        20000));

    // Another Save Audio and the MiniBoard while the dialog is up: both wait for no dialog.
    PressGlobally("ctrl+F9");
    PressGlobally("ctrl+F10");
    // Speed up acts at once, behind the dialog; presses are handed out in order, so once the
    // speed shows, the two before it have been dealt with.
    PressGlobally("ctrl+F11");
    ASSERT_TRUE(Until([&] { return Pixels(m_main, m_shot) != before; }, 20000))
        << "the speed did not change while the dialog was up";
    EXPECT_EQ(m_program.Windows("^Choose a file$").size(), 1u) << "a second dialog opened";
    EXPECT_TRUE(m_program.Windows("^MiniBoard$").empty()) << "the MiniBoard opened";

    m_program.SendKeys(dialog, "Escape");
    ASSERT_TRUE(Until([&] { return m_program.Windows("^Choose a file$").empty(); }, 20000));
    // A press after the dialog acts; anything replayed from its time would have come first.
    PressGlobally("ctrl+F10");
    ASSERT_NE(m_program.WaitForWindow("^MiniBoard$"), 0u) << "the MiniBoard hotkey did nothing";
    EXPECT_TRUE(m_program.Windows("^Choose a file$").empty()) << "Save Audio was replayed";
    EXPECT_EQ(m_program.Windows("^MiniBoard$").size(), 1u);

    PressGlobally("ctrl+F10");  // back to the main window
    ASSERT_TRUE(Until([&] { return m_program.Windows("^MiniBoard$").empty(); }, 20000));
    Quit();
    // One speed-up press, one step.
    EXPECT_NE(ReadFile(m_program.File("Settings.xml")).find("<Speed>1</Speed>"), std::string::npos)
        << ReadFile(m_program.File("Settings.xml"));
}

// Started with a text long enough to be written for several seconds.
class HotkeyDeliveryDuringExport : public HotkeyDelivery {
  protected:
    std::vector<std::string> LaunchArguments() override {
        std::string text;
        for (int i = 0; i < 600; ++i)
            text += "The fifth flight officer finds fifty fine files in the archive today. ";
        const std::string path = m_program.Home() + "/long.txt";
        WriteTextFile(path, text);
        return {path};
    }
};

TEST_F(HotkeyDeliveryDuringExport, MiniBoardHotkeyLeavesTheExportToTheMainWindow) {
    const std::string out = m_program.Home() + "/export.aiff";
    PressGlobally("ctrl+F9");
    const unsigned long dialog = m_program.WaitForWindow("^Choose a file$");
    ASSERT_NE(dialog, 0u);
    // The dialog opens in the home folder, where the program starts. A Return that comes right
    // after typed text can be lost by GTK's entry (seen under Xvfb): pressed again while the
    // dialog is still up, never once it has gone.
    m_program.SendKeys(dialog, "ctrl+a");
    Xdo("type --delay 5 export.aiff");
    bool closed = false;
    for (int attempt = 0; attempt < 5 && !closed; ++attempt) {
        if (m_program.Windows("^Choose a file$").empty()) break;
        m_program.SendKeys(dialog, "Return");
        closed = Until([&] { return m_program.Windows("^Choose a file$").empty(); }, 5000);
    }
    ASSERT_TRUE(m_program.Windows("^Choose a file$").empty())
        << "the Save Audio dialog did not take the name";

    // While the file is written (the Play picture gives way to Pause), the MiniBoard hotkey.
    const wxImage pause(m_program.File("pause_normal.png"), wxBITMAP_TYPE_PNG);
    ASSERT_TRUE(WaitForPicture(m_main, m_shot, pause, m_playAt, 20000)) << "no export running";
    PressGlobally("ctrl+F10");

    // The export ends in the main window: back to Play, the file complete and handed on.
    ASSERT_TRUE(WaitForPicture(m_main, m_shot, m_play, m_playAt, 120000))
        << "the main window stayed in its export state";
    struct stat st {};
    ASSERT_EQ(::stat(out.c_str(), &st), 0) << "no file written";
    EXPECT_GT(st.st_size, 1000000) << "the file is not the whole text";
    EXPECT_TRUE(m_program.Windows("^MiniBoard$").empty()) << "the MiniBoard took over the export";
    EXPECT_EQ(m_program.Windows("Parlance$").size(), 1u) << "the main window was hidden";
    Quit();
}

}  // namespace
