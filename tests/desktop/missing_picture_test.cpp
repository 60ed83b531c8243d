// The real program started as a user starts it, with all its pictures or without some of them:
// it opens its main window with no error box and no toolkit warning (the test support fails on
// any in its error output), and still answers the keyboard.
#include <gtest/gtest.h>

#include <cstdio>
#include <string>
#include <vector>

#include "tests/support/e2e.h"

namespace {

// Starts the program, waits for its window and quits it by the keyboard: a modal error box
// would take the keyboard from the main window, and Exit would not arrive.
void StartAndQuit(ProgramCopy& program) {
    const pid_t pid = program.Launch();
    const unsigned long window = program.WaitForWindow("Parlance$");
    ASSERT_NE(window, 0u) << "main window did not appear";
    program.SendKeys(window, "ctrl+q");
    EXPECT_TRUE(program.WaitExit(pid, 20000)) << "the main window did not take Ctrl+Q";
    EXPECT_TRUE(program.Windows("Error").empty());
}

TEST(MissingPictures, StartWithoutAnErrorBox) {
    const struct {
        const char* what;
        std::vector<std::string> gone;
    } cases[] = {
        {"splash, panel and toolbar pictures",
         {"splash.png", "splash@2x.png", "l1.png", "l1@2x.png", "new.png"}},
        {"the four stretching borders",
         {"l2.png", "l2@2x.png", "r_top2.png", "r_top2@2x.png", "r_mid2.png", "r_mid2@2x.png",
          "r_bot1.png", "r_bot1@2x.png"}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        ProgramCopy program;
        for (const std::string& gone : c.gone)
            ASSERT_EQ(std::remove(program.File(gone).c_str()), 0) << gone;
        StartAndQuit(program);
    }
}

// A window manager sizes a new window in steps; the start that went wrong did so on most starts,
// not all, so a few are made.
TEST(CleanStart, EveryStartIsFreeOfToolkitWarnings) {
    ProgramCopy program;
    for (int start = 1; start <= 3; ++start) {
        SCOPED_TRACE(testing::Message() << "start " << start);
        StartAndQuit(program);
    }
}

}  // namespace
