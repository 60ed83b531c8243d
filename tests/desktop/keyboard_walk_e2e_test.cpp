// The real program driven by keys alone (xdotool), as a user without a mouse does: the speed
// bar, every menu through its access key, the dialogs they open and close again, the voice
// chooser, the MiniBoard and its settings, and Quit. What the keys did is checked in the
// windows that come and go and in the settings the program writes when it ends.
#include <gtest/gtest.h>

#include <string>

#include "tests/support/e2e.h"

namespace {

bool Gone(ProgramCopy& program, const std::string& title) {
    return WaitUntil([&] { return program.Windows(title).empty(); }, 20000);
}

// Keys into the window, then waits for a window of `title` to come up.
unsigned long Opens(ProgramCopy& program, unsigned long into, const std::string& keys,
                    const std::string& title) {
    program.SendKeys(into, keys);
    return program.WaitForWindow(title, 20000);
}

std::string Setting(ProgramCopy& program, const std::string& key) {
    const std::string all = ReadTextFile(program.File("Settings.xml"));
    const size_t at = all.find("<" + key + ">");
    if (at == std::string::npos) return "(none)";
    const size_t from = at + key.size() + 2;
    return all.substr(from, all.find('<', from) - from);
}

TEST(KeyboardWalkE2E, EveryControlAndDialogByKeysAlone) {
    ProgramCopy program;
    // The file chooser stores its settings through dconf, which needs a D-Bus session the
    // test display lacks: kept in memory, as a session without one would.
    program.Env()["GSETTINGS_BACKEND"] = "memory";
    // Where kal16 stands in this machine's list.
    int status = 0;
    const std::string list =
        RunCommand("'" + program.File("parlance") + "' --list-voices", &status);
    ASSERT_EQ(status, 0);
    const size_t kalAt = list.find("\tFlite \u2014 kal16 (US English, male)\n");
    ASSERT_NE(kalAt, std::string::npos) << list;
    const std::string kal =
        list.substr(list.rfind('\n', kalAt) + 1, kalAt - list.rfind('\n', kalAt) - 1);

    const pid_t pid = program.Launch();
    const unsigned long main = program.WaitForWindow("Parlance$");
    ASSERT_NE(main, 0u);

    // From the editor back to the speed bar (Ctrl+Shift+Tab leaves the editor), then End.
    program.SendKeys(main, "ctrl+shift+Tab shift+Tab shift+Tab End Left Left Page_Up");

    // Tools > Conversation Controls: Alt+T opens the menu on its first item.
    const unsigned long tags = Opens(program, main, "alt+t Return", "^Conversation Controls$");
    ASSERT_NE(tags, 0u) << "Alt+T, Return opened no tag window";
    // Tools > Pronunciation Editor, closed with Escape.
    const unsigned long pron = Opens(program, main, "alt+t Down Return", "^Pronunciation Editor$");
    ASSERT_NE(pron, 0u);
    program.SendKeys(pron, "Escape");
    ASSERT_TRUE(Gone(program, "^Pronunciation Editor$"));
    // Tools > Settings (past the Batch Converter and the separator), closed with Escape.
    const unsigned long settings =
        Opens(program, main, "alt+t Down Down Down Return", "^Settings$");
    ASSERT_NE(settings, 0u);
    program.SendKeys(settings, "Escape");
    ASSERT_TRUE(Gone(program, "^Settings$"));
    // Help > About (the last item), closed by its OK button from the keyboard.
    const unsigned long about = Opens(program, main, "alt+h Up Return", "^About$");
    ASSERT_NE(about, 0u);
    program.SendKeys(about, "Return");
    ASSERT_TRUE(Gone(program, "^About$"));
    // Speech > Save Audio's file dialog (past the steps of a reading), cancelled with Escape.
    const unsigned long save =
        Opens(program, main, "alt+s Down Down Down Down Down Down Return", "^Choose a file$");
    ASSERT_NE(save, 0u);
    program.SendKeys(save, "Escape");
    ASSERT_TRUE(Gone(program, "^Choose a file$"));
    // Speech > Choose Voice: typed search, Down into the voices, Return chooses.
    const unsigned long chooser = Opens(program, main, "alt+s Up Return", "^Choose a Voice$");
    ASSERT_NE(chooser, 0u);
    program.SendKeys(chooser, "k a l 1 6 Down Return");
    ASSERT_TRUE(Gone(program, "^Choose a Voice$"));

    // The focus came back to the speed bar with each dialog. On to the MiniBoard picture:
    // the speaker list, the chooser's button, the editor (left with Ctrl+Tab), the two voice
    // pictures and More Voices, then Space.
    program.SendKeys(main, "Tab Tab Tab ctrl+Tab Tab Tab Tab space");
    const unsigned long mini = program.WaitForWindow("^MiniBoard$", 20000);
    ASSERT_NE(mini, 0u) << "Space on the MiniBoard picture opened no MiniBoard";
    // Its buttons in order: Play, Stop, watch, Save Audio, back, settings.
    program.SendKeys(mini, "Tab Tab Tab Tab Tab Tab space");
    const unsigned long miniSettings = program.WaitForWindow("^MiniBoard Settings$", 20000);
    ASSERT_NE(miniSettings, 0u) << "Tab, Space did not reach the MiniBoard's settings";
    program.SendKeys(miniSettings, "Escape");
    ASSERT_TRUE(Gone(program, "^MiniBoard Settings$"));
    program.SendKeys(mini, "shift+Tab space");  // back to the main window
    ASSERT_TRUE(Gone(program, "^MiniBoard$"));
    ASSERT_NE(program.WaitForWindow("Parlance$", 20000), 0u);

    // The tag window still open; File > Quit is the last item of File.
    const unsigned long back = program.WaitForWindow("Parlance$", 20000);
    program.SendKeys(back, "alt+f Up Return");
    int exitStatus = 0;
    ASSERT_TRUE(program.WaitExit(pid, 60000, &exitStatus)) << "File > Quit by keys did not quit";
    EXPECT_TRUE(WIFEXITED(exitStatus) && WEXITSTATUS(exitStatus) == 0);
    // End: 10, Left twice: 8, Page Up: 10 again (held at the end).
    EXPECT_EQ(Setting(program, "Speed"), "10");
    EXPECT_EQ(Setting(program, "Reader"), kal);
    EXPECT_EQ(Setting(program, "ReaderName"), "Flite \u2014 kal16 (US English, male)");
}

}  // namespace
