// The real program holds its hotkeys on the X server and survives their presses, and a
// combination another program holds leaves it running.
#include <gtest/gtest.h>

#include <chrono>
#include <thread>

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
        if (m_display) XCloseDisplay(m_display);
    }
    bool Ok() const { return m_display != nullptr; }

    bool Grab(KeySym keysym, unsigned modifiers) {
        XErrorHandler previous = XSetErrorHandler(CountError);
        g_grabErrors = 0;
        XGrabKey(m_display, XKeysymToKeycode(m_display, keysym), modifiers,
                 DefaultRootWindow(m_display), False, GrabModeAsync, GrabModeAsync);
        XSync(m_display, False);
        XSetErrorHandler(previous);
        return g_grabErrors == 0;
    }
    void Ungrab(KeySym keysym, unsigned modifiers) {
        XUngrabKey(m_display, XKeysymToKeycode(m_display, keysym), modifiers,
                   DefaultRootWindow(m_display));
        XSync(m_display, False);
    }

  private:
    Display* m_display;
};

void PressGlobally(const std::string& keys) {
    int status = 0;
    RunCommand("xdotool key " + keys, &status);
    ASSERT_EQ(status, 0);
    // Lets the program take the release from its connection before anything else is sent.
    std::this_thread::sleep_for(std::chrono::milliseconds(500));
}

TEST(HotkeysE2E, ControlF8StartsReadingAndPausesIt) {
    wxInitializer toolkit;
    wxImage::AddHandler(new wxPNGHandler);
    OtherClient probe;
    ASSERT_TRUE(probe.Ok());
    ProgramCopy program;
    WriteTextFile(program.File("Settings.xml"), kSettings);
    pid_t pid = program.Launch();
    unsigned long window = program.WaitForWindow("^Parlance$");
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
    const wxPoint playAt = WaitForPictureAnywhere(window, shot, play, 5000);
    ASSERT_GE(playAt.x, 0) << "the Play picture is not on screen";

    PressGlobally("ctrl+F8");
    EXPECT_TRUE(WaitForPicture(window, shot, pause, playAt, 10000)) << "reading did not start";
    PressGlobally("ctrl+F8");
    EXPECT_TRUE(WaitForPicture(window, shot, play, playAt, 10000)) << "reading did not pause";
    PressGlobally("ctrl+F8");
    EXPECT_TRUE(WaitForPicture(window, shot, pause, playAt, 10000)) << "reading did not resume";
    ASSERT_FALSE(program.WaitExit(pid, 100)) << "the program ended on a hotkey";
    EXPECT_EQ(program.Windows("^Parlance$").size(), 1u);

    program.SendKeys(window, "ctrl+q");
    int status = 0;
    ASSERT_TRUE(program.WaitExit(pid, 10000, &status)) << "Exit did not end the program";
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
    unsigned long window = program.WaitForWindow("^Parlance$");
    ASSERT_NE(window, 0u) << "the program did not come up with its hotkey taken";

    PressGlobally("ctrl+F8");
    ASSERT_FALSE(program.WaitExit(pid, 100)) << "the program ended";
    EXPECT_EQ(program.Windows("^Parlance$").size(), 1u);

    program.SendKeys(window, "ctrl+q");
    int status = 0;
    ASSERT_TRUE(program.WaitExit(pid, 10000, &status));
    EXPECT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 0) << "status " << status;
}

}  // namespace
