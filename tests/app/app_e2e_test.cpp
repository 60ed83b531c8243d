// The real program under the X server: single instance per user, settings written at exit.
#include <gtest/gtest.h>

#include <sys/wait.h>

#include "tests/support/e2e.h"

namespace {

const char* kSettings =
    "<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n"
    "<Parlance>\n"
    "   <ReadSet>\n"
    "      <Reader>0</Reader>\n"
    "      <Speed>12abc</Speed>\n"
    "   </ReadSet>\n"
    "   <FrmSet>\n"
    "      <IsWatchClipboard>False</IsWatchClipboard>\n"
    "   </FrmSet>\n"
    "</Parlance>\n";

TEST(AppE2E, SecondLaunchEndsAtOnceAndExitWritesReadingSettings) {
    ProgramCopy program;
    WriteTextFile(program.File("Settings.xml"), kSettings);

    pid_t first = program.Launch();
    unsigned long window = program.WaitForWindow("^Parlance$");
    ASSERT_NE(window, 0u) << "main window did not appear";

    pid_t second = program.Launch();
    int status = 0;
    ASSERT_TRUE(program.WaitExit(second, 60000, &status)) << "second instance kept running";
    EXPECT_EQ(ReadTextFile(program.File("Settings.xml")), kSettings)
        << "second instance touched the settings";
    EXPECT_EQ(program.Windows("^Parlance$").size(), 1u) << "second instance showed a window";

    program.SendKeys(window, "ctrl+q");
    ASSERT_TRUE(program.WaitExit(first, 60000, &status)) << "Exit did not end the program";
    EXPECT_TRUE(WIFEXITED(status));

    const std::string after = ReadTextFile(program.File("Settings.xml"));
    EXPECT_NE(after.find("<Speed>12</Speed>"), std::string::npos) << after;
    EXPECT_NE(after.find("<Reader>0</Reader>"), std::string::npos) << after;
    EXPECT_NE(after.find("<IsWatchClipboard>true</IsWatchClipboard>"), std::string::npos) << after;
}

TEST(AppE2E, UsersLockIsFreeAgainAfterExit) {
    ProgramCopy program;
    for (int round = 0; round < 2; ++round) {
        pid_t pid = program.Launch();
        unsigned long window = program.WaitForWindow("^Parlance$");
        ASSERT_NE(window, 0u) << "round " << round;
        program.SendKeys(window, "ctrl+q");
        ASSERT_TRUE(program.WaitExit(pid)) << "round " << round;
    }
}

}  // namespace
