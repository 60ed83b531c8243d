// The selection watcher against a real X application: text dragged across in an xterm is read
// back from PRIMARY, with no keystroke sent and the user's clipboard left alone.
#include <csignal>
#include <sstream>
#include <string>

#include <wx/gdicmn.h>

#include "base/globals.h"
#include "tests/support/e2e.h"
#include "tests/support/framed_rect.h"
#include "tests/support/gui_test.h"
#include "tests/ui_mini/mini_fixture.h"
#include "ui/mini/mini_globals.h"
#include "ui/mini/mini_text_box.h"
#include "ui/mini/selection_watcher.h"

namespace {

class SelectionWatcher : public MiniBoardTest {
  protected:
    void SetUp() override {
        MiniBoardTest::SetUp();
        RunCommand("printf 'user clipboard' | xclip -selection clipboard >/dev/null 2>&1");
        const std::string pid = RunCommand(
            "xterm -geometry 60x6+40+40 -e sh -c 'echo The quick brown fox; exec cat' "
            ">/dev/null 2>&1 & echo $!");
        m_xterm = std::stoi(pid);
        ASSERT_TRUE(WaitFor(
            [&] {
                m_window = RunCommand("xdotool search --onlyvisible --pid " +
                                      std::to_string(m_xterm) + " 2>/dev/null | head -1");
                while (!m_window.empty() && (m_window.back() == '\n' || m_window.back() == ' '))
                    m_window.pop_back();
                return !m_window.empty();
            },
            60000));
        // xterm shows its line a moment after its window; no MiniBoard watches yet, so a drag
        // over it only selects it, once it is there. PRIMARY first holds something else, so
        // that an earlier test's xterm cannot answer for this one.
        RunCommand("printf 'not yet' | xclip -selection primary >/dev/null 2>&1");
        ASSERT_TRUE(WaitFor([&] { return Primary() == "not yet"; }));
        ASSERT_TRUE(WaitFor([&] {
            Drag(12, 10);
            return Primary().rfind("The quick brown fo", 0) == 0;
        })) << "xterm never showed its line";
    }

    void TearDown() override {
        if (m_xterm > 0) {
            ::kill(m_xterm, SIGTERM);
            // The next test's xterm opens at the same place: this one's window must be gone.
            EXPECT_TRUE(WaitFor([this] {
                return RunCommand("xdotool search --pid " + std::to_string(m_xterm) +
                                  " 2>/dev/null")
                    .empty();
            }));
        }
        MiniBoardTest::TearDown();
    }

    // Where xterm's own window (inside any window manager's frame) lies on the screen, asked
    // afresh for every drag: a window manager may move the frame after it first maps it.
    // xdotool's getwindowgeometry is not used: for a reparented window it adds the offset within
    // the frame twice, which puts the press a title bar's height below the sentence.
    wxPoint Origin() {
        std::istringstream info(RunCommand("xwininfo -id " + m_window + " 2>/dev/null"));
        wxPoint at(-1, -1);
        for (std::string line; std::getline(info, line);) {
            const size_t colon = line.find(':');
            if (colon == std::string::npos) continue;
            if (line.find("Absolute upper-left X") != std::string::npos)
                at.x = std::stoi(line.substr(colon + 1));
            if (line.find("Absolute upper-left Y") != std::string::npos)
                at.y = std::stoi(line.substr(colon + 1));
        }
        return at;
    }

    // The first line of text starts a few pixels inside xterm's window.
    wxPoint PressPoint() { return Origin() + wxPoint(3, 8); }

    // A MiniBoard kept above other windows must leave the sentence uncovered, or the drag
    // lands on the MiniBoard instead of xterm. A window manager maps it some time after the
    // toolkit shows it.
    void RequireSentenceUncovered(frmmini* m) {
        wxRect board;
        ASSERT_TRUE(WaitFor([&] {
            board = FramedRectOnScreen(m);
            return !board.IsEmpty();
        })) << "the MiniBoard never came on screen";
        const wxPoint press = PressPoint();
        ASSERT_FALSE(board.Contains(press)) << "the MiniBoard at " << board.x << "," << board.y
                                            << " covers the press at " << press.x << "," << press.y;
    }

    // Presses on the sentence's first letter, drags `steps` times by `dx` and releases.
    void Drag(int steps, int dx, int button = 1) {
        const wxPoint press = PressPoint();
        ASSERT_GE(press.x, 0) << "xterm's window " << m_window << " is gone";
        std::string cmd = "xdotool mousemove " + std::to_string(press.x) + " " +
                          std::to_string(press.y) + " mousedown " + std::to_string(button);
        for (int i = 0; i < steps; ++i)
            cmd += " mousemove_relative -- " + std::to_string(dx) + " 0";
        cmd += " mouseup " + std::to_string(button);
        RunCommand(cmd);
    }

    std::string Primary() { return RunCommand("xclip -selection primary -o 2>/dev/null"); }
    std::string Clipboard() { return RunCommand("xclip -selection clipboard -o 2>/dev/null"); }

    int m_xterm = 0;
    std::string m_window;
};

TEST_F(SelectionWatcher, DragInAnotherApplicationIsReadAndSpokenWithTheSwitchOn) {
    g_wc = true;
    frmmini* m = OpenMini();
    ASSERT_NO_FATAL_FAILURE(RequireSentenceUncovered(m));
    ASSERT_TRUE(IsMouseWatched());
    Drag(12, 10);
    const std::string selected = Primary();
    EXPECT_EQ(selected.rfind("The quick brown fo", 0), 0u) << "xterm owns: " << selected;
    ASSERT_TRUE(WaitFor([&] { return m->TextBox()->GetText() == selected; }))
        << "read back into the MiniBoard: " << g_lastreadstr;
    EXPECT_EQ(g_lastreadstr, selected);
    EXPECT_EQ(m->isidle, 0) << "reading started";
    // The spoken words are painted and marked, which takes PRIMARY from xterm no more than it
    // touches the clipboard.
    MiniTextBox* text = m->TextBox();
    EXPECT_TRUE(WaitFor([text] { return text->IsSpokenAt(0) && text->MarkEnd() > 0; }));
    EXPECT_EQ(Primary(), selected);
    EXPECT_EQ(Clipboard(), "user clipboard");
    EXPECT_TRUE(WaitFor([m] { return m->isidle == 1; })) << "end of speech";
    EXPECT_FALSE(text->IsSpokenAt(0)) << "white again";
}

TEST_F(SelectionWatcher, WithTheSwitchOffTheCaptureWaitsForPlay) {
    g_wc = false;
    frmmini* m = OpenMini();
    ASSERT_NO_FATAL_FAILURE(RequireSentenceUncovered(m));
    Drag(12, 10);
    const std::string selected = Primary();
    ASSERT_TRUE(WaitFor([&] { return g_lastreadstr == selected; }));
    EXPECT_EQ(g_lastreadstr.rfind("The quick brown fo", 0), 0u);
    // Reading, had it started, would have started from the read-back or the queue after it.
    HandleQueuedEvents();
    EXPECT_EQ(m->isidle, 1) << "reading did not start";
    EXPECT_EQ(m->TextBox()->GetText(), "");
    EXPECT_EQ(Clipboard(), "user clipboard");
    m->OnPlayClick(g_lastreadstr);
    EXPECT_EQ(m->TextBox()->GetText(), selected);
}

TEST_F(SelectionWatcher, ClicksWobblesAndOtherButtonsCaptureNothing) {
    g_wc = true;
    frmmini* m = OpenMini();
    ASSERT_NO_FATAL_FAILURE(RequireSentenceUncovered(m));
    // xterm holds a selection the watcher would read if it looked.
    Drag(12, 10);
    const std::string selected = Primary();
    ASSERT_TRUE(WaitFor([&] { return g_lastreadstr == selected; }));
    // The reading it starts shows the text first; each case below empties the box again.
    ASSERT_TRUE(WaitFor([&] { return m->TextBox()->GetText() == selected; }));
    struct Case {
        const char* name;
        int steps, dx, button;
    } cases[] = {{"plain click", 0, 0, 1},
                 {"click with a one-pixel wobble", 2, 1, 1},
                 {"drag within the threshold", 1, 8, 1},
                 {"right-button drag", 10, 10, 3}};
    for (const Case& c : cases) {
        g_lastreadstr = "unchanged";
        m->TextBox()->ShowText("");
        Drag(c.steps, c.dx, c.button);
        // Nothing marks a read-back that does not come: a stretch past its 800 ms shows none.
        PumpFor(1300);
        EXPECT_EQ(g_lastreadstr, "unchanged") << c.name;
        EXPECT_EQ(m->TextBox()->GetText(), "") << c.name;
    }
    EXPECT_EQ(Clipboard(), "user clipboard");
}

TEST_F(SelectionWatcher, ClosingTheMiniBoardStopsWatching) {
    g_wc = true;
    frmmini* m = OpenMini();
    ASSERT_NO_FATAL_FAILURE(RequireSentenceUncovered(m));
    m->CloseMe();
    EXPECT_FALSE(IsMouseWatched());
    g_lastreadstr = "unchanged";
    Drag(12, 10);
    ASSERT_EQ(Primary().rfind("The quick brown fo", 0), 0u) << "the drag selected";
    // Nothing marks a read-back that does not come: a stretch past its 800 ms shows none.
    PumpFor(1300);
    EXPECT_EQ(g_lastreadstr, "unchanged");
    m->Destroy();
}

}  // namespace
