// The real program holds its hotkeys on the X server and survives their presses, and a
// combination another program holds leaves it running.
#include <gtest/gtest.h>

#include <algorithm>
#include <utility>
#include <vector>

#include <sys/wait.h>

#include <X11/Xlib.h>
#include <X11/keysym.h>

#include <wx/image.h>
#include <wx/init.h>

#include "tests/support/e2e.h"
#include "tests/support/screen.h"

namespace {

const char* kSettings =
    "<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n"
    "<Parlance>\n"
    "   <ReadSet>\n"
    "      <Reader>0</Reader>\n"
    "      <Speed>0</Speed>\n"
    "      <HotKey1>Ctrl+100</HotKey1>\n"
    "      <HotKey2>Ctrl+0</HotKey2>\n"
    "      <HotKey3>Ctrl+0</HotKey3>\n"
    "      <HotKey4>Ctrl+0</HotKey4>\n"
    "      <HotKey5>Ctrl+0</HotKey5>\n"
    "      <HotKey6>Ctrl+0</HotKey6>\n"
    "   </ReadSet>\n"
    "   <FrmSet>\n"
    "      <IsWatchClipboard>false</IsWatchClipboard>\n"
    "   </FrmSet>\n"
    "</Parlance>\n";

int g_grabErrors = 0;
int CountError(Display*, XErrorEvent*) {
    ++g_grabErrors;
    return 0;
}

// An X client of the test's own: tries to take a combination, which fails while another
// program (Parlance) holds it.
class OtherClient {
  public:
    OtherClient() : m_display(XOpenDisplay(nullptr)) {}
    ~OtherClient() {
        if (!m_display) return;
        // Given back and acknowledged before the connection closes: the server may notice a
        // closed connection only after the next test's program has asked for the same keys.
        for (auto [keysym, modifiers] : m_grabs)
            XUngrabKey(m_display, XKeysymToKeycode(m_display, keysym), modifiers,
                       DefaultRootWindow(m_display));
        XSync(m_display, False);
        XCloseDisplay(m_display);
    }
    bool Ok() const { return m_display != nullptr; }

    bool Grab(KeySym keysym, unsigned modifiers) {
        XErrorHandler previous = XSetErrorHandler(CountError);
        g_grabErrors = 0;
        XGrabKey(m_display, XKeysymToKeycode(m_display, keysym), modifiers,
                 DefaultRootWindow(m_display), False, GrabModeAsync, GrabModeAsync);
        XSync(m_display, False);
        XSetErrorHandler(previous);
        if (g_grabErrors == 0) m_grabs.emplace_back(keysym, modifiers);
        return g_grabErrors == 0;
    }
    void Ungrab(KeySym keysym, unsigned modifiers) {
        XUngrabKey(m_display, XKeysymToKeycode(m_display, keysym), modifiers,
                   DefaultRootWindow(m_display));
        XSync(m_display, False);
        m_grabs.erase(
            std::remove(m_grabs.begin(), m_grabs.end(), std::make_pair(keysym, modifiers)),
            m_grabs.end());
    }
    // Waits for a press of a key this client holds; false if none comes.
    bool WaitPress(KeySym keysym) {
        const KeyCode code = XKeysymToKeycode(m_display, keysym);
        return WaitUntil([&] {
            while (XPending(m_display)) {
                XEvent event;
                XNextEvent(m_display, &event);
                if (event.type == KeyPress && event.xkey.keycode == code) return true;
            }
            return false;
        });
    }

  private:
    Display* m_display;
    std::vector<std::pair<KeySym, unsigned>> m_grabs;
};

// The program acts on the release, which comes in order after the press on its connection: the
// caller waits for what the key does, not for a moment to pass.
void PressGlobally(const std::string& keys) {
    int status = 0;
    RunCommand("xdotool key " + keys, &status);
    ASSERT_EQ(status, 0);
}

TEST(HotkeysE2E, ControlF8StartsReadingAndPausesIt) {
    wxInitializer toolkit;
    wxImage::AddHandler(new wxPNGHandler);
    OtherClient probe;
    ASSERT_TRUE(probe.Ok());
    ProgramCopy program;
    WriteTextFile(program.File("Settings.xml"), kSettings);
    pid_t pid = program.Launch();
    unsigned long window = program.WaitForWindow("Parlance$");
    ASSERT_NE(window, 0u) << "main window did not appear";

    // Held with and without Caps Lock: nobody else can take it.
    EXPECT_FALSE(probe.Grab(XK_F8, ControlMask)) << "Control+F8 is not held by the program";
    EXPECT_FALSE(probe.Grab(XK_F8, ControlMask | LockMask));
    // Slots with key 0 hold nothing.
    EXPECT_TRUE(probe.Grab(XK_F9, ControlMask));
    probe.Ungrab(XK_F9, ControlMask);

    // The Play picture shows where reading stands: Pause replaces it while the text is read.
    const wxImage play(program.File("mainplay_normal.png"), wxBITMAP_TYPE_PNG);
    const wxImage pause(program.File("pause_normal.png"), wxBITMAP_TYPE_PNG);
    ASSERT_TRUE(play.IsOk() && pause.IsOk());
    const std::string shot = program.Home() + "/shot.png";
    const wxPoint playAt = WaitForPictureAnywhere(window, shot, play, 60000);
    ASSERT_GE(playAt.x, 0) << "the Play picture is not on screen";

    PressGlobally("ctrl+F8");
    EXPECT_TRUE(WaitForPicture(window, shot, pause, playAt, 60000)) << "reading did not start";
    PressGlobally("ctrl+F8");
    EXPECT_TRUE(WaitForPicture(window, shot, play, playAt, 60000)) << "reading did not pause";
    PressGlobally("ctrl+F8");
    EXPECT_TRUE(WaitForPicture(window, shot, pause, playAt, 60000)) << "reading did not resume";
    ASSERT_TRUE(program.Running(pid)) << "the program ended on a hotkey";
    EXPECT_EQ(program.Windows("Parlance$").size(), 1u);

    program.SendKeys(window, "ctrl+q");
    int status = 0;
    ASSERT_TRUE(program.WaitExit(pid, 60000, &status)) << "Exit did not end the program";
    EXPECT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 0) << "status " << status;
    // The grab goes with the program.
    EXPECT_TRUE(probe.Grab(XK_F8, ControlMask));
}

TEST(HotkeysE2E, CombinationTakenByAnotherProgramLeavesItRunning) {
    OtherClient other;
    ASSERT_TRUE(other.Ok());
    ASSERT_TRUE(other.Grab(XK_F8, ControlMask));

    ProgramCopy program;
    WriteTextFile(program.File("Settings.xml"), kSettings);
    pid_t pid = program.Launch();
    unsigned long window = program.WaitForWindow("Parlance$");
    ASSERT_NE(window, 0u) << "the program did not come up with its hotkey taken";

    // The press goes to the program that holds the combination; Parlance lives on and still
    // answers its own keys.
    PressGlobally("ctrl+F8");
    EXPECT_TRUE(other.WaitPress(XK_F8)) << "the holder of Control+F8 never saw the press";
    ASSERT_TRUE(program.Running(pid)) << "the program ended";
    EXPECT_EQ(program.Windows("Parlance$").size(), 1u);

    program.SendKeys(window, "ctrl+q");
    int status = 0;
    ASSERT_TRUE(program.WaitExit(pid, 60000, &status));
    EXPECT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 0) << "status " << status;
}

}  // namespace
