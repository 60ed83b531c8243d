// The real program started without some of its pictures: it opens its main window with no
// error box, and still answers the keyboard.
#include <gtest/gtest.h>

#include <cstdio>

#include "tests/support/e2e.h"

namespace {

TEST(MissingPictures, StartWithoutAnErrorBox) {
    ProgramCopy program;
    for (const char* gone : {"splash.png", "splash@2x.png", "l1.png", "l1@2x.png", "new.png"})
        ASSERT_EQ(std::remove(program.File(gone).c_str()), 0) << gone;
    const pid_t pid = program.Launch();
    const unsigned long window = program.WaitForWindow("Parlance$");
    ASSERT_NE(window, 0u) << "main window did not appear";
    // A modal error box would take the keyboard from the main window: Exit would not arrive.
    program.SendKeys(window, "ctrl+q");
    EXPECT_TRUE(program.WaitExit(pid, 20000)) << "the main window did not take Ctrl+Q";
    EXPECT_TRUE(program.Windows("Error").empty());
}

}  // namespace
