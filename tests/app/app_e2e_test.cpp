// The real program under the X server: single instance per user, settings written at exit,
// and the user's work saved when the program is ended from outside.
#include <gtest/gtest.h>

#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <csignal>
#include <cstring>
#include <filesystem>
#include <sstream>
#include <thread>

#include "tests/app/main_window_e2e.h"
#include "tests/support/e2e.h"

namespace fs = std::filesystem;

namespace {

// Values that a save visibly changes: the tests expect "12abc" to come back as 12 and the
// clipboard switch to turn from False to true. A file still equal to this text has therefore not
// been rewritten.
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
    unsigned long window = program.WaitForWindow("Parlance$");
    ASSERT_NE(window, 0u) << "main window did not appear";

    pid_t second = program.Launch();
    int status = 0;
    ASSERT_TRUE(program.WaitExit(second, 60000, &status)) << "second instance kept running";
    // This has to be compared while the first program still runs, because its own exit rewrites
    // the file.
    EXPECT_EQ(ReadTextFile(program.File("Settings.xml")), kSettings)
        << "second instance touched the settings";
    EXPECT_EQ(program.Windows("Parlance$").size(), 1u) << "second instance showed a window";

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
    // Both rounds use the same program copy, so the second launch meets whatever the first left
    // behind. A lock still held would keep its window from appearing.
    for (int round = 0; round < 2; ++round) {
        pid_t pid = program.Launch();
        unsigned long window = program.WaitForWindow("Parlance$");
        ASSERT_NE(window, 0u) << "round " << round;
        program.SendKeys(window, "ctrl+q");
        ASSERT_TRUE(program.WaitExit(pid)) << "round " << round;
    }
}

// The tests that read this file set XDG_STATE_HOME to the matching folder, so a value inherited
// from the surrounding session cannot send the text elsewhere.
std::string RecoveryFile(ProgramCopy& program) {
    return program.Home() + "/.local/state/parlance/unsaved-text.txt";
}

TEST(AppE2E, TerminationSignalsSaveTheSettingsAndTheUnsavedText) {
    for (int signal : {SIGTERM, SIGHUP}) {
        SCOPED_TRACE(strsignal(signal));
        // A fresh copy for each signal, so that files saved in the first pass cannot satisfy the
        // checks of the second.
        ProgramCopy program;
        program.Env()["XDG_STATE_HOME"] = program.Home() + "/.local/state";
        WriteTextFile(program.File("Settings.xml"), kSettings);
        const pid_t pid = program.Launch();
        const unsigned long window = WaitForMainWindow(program);
        ASSERT_NE(window, 0u);
        TypeText(program, window, "Words nobody saved");

        ASSERT_EQ(::kill(pid, signal), 0);
        int status = 0;
        ASSERT_TRUE(program.WaitExit(pid, 20000, &status)) << "the program did not end";
        // Saving must not swallow the signal: the program has to die of it, so that its parent
        // sees the true cause instead of an ordinary exit code.
        EXPECT_TRUE(WIFSIGNALED(status) && WTERMSIG(status) == signal) << status;
        ASSERT_TRUE(FileExists(RecoveryFile(program)));
        EXPECT_EQ(ReadTextFile(RecoveryFile(program)), "Words nobody saved");
        // The settings as a quit writes them: the speed it read, the watch switch on.
        const std::string after = ReadTextFile(program.File("Settings.xml"));
        EXPECT_NE(after.find("<Speed>12</Speed>"), std::string::npos) << after;
        EXPECT_NE(after.find("<IsWatchClipboard>true</IsWatchClipboard>"), std::string::npos)
            << after;
    }
}

// An X server of the test's own, so that the test can take it away.
class PrivateDisplay {
  public:
    // Starts Xvfb with the write end of a pipe. The server picks a free display number and writes
    // it there once it is ready, so reading the number also waits for the start. On failure the
    // name stays empty, which the test checks.
    PrivateDisplay() {
        int fds[2];
        if (::pipe(fds) != 0) return;
        m_pid = ::fork();
        if (m_pid == 0) {
            ::close(fds[0]);
            const std::string fd = std::to_string(fds[1]);
            // The pipe's write end stays open across the exec, which is why its plain number can
            // be passed as an argument.
            execlp("Xvfb", "Xvfb", "-displayfd", fd.c_str(), "-screen", "0", "1600x1000x24",
                   "-nolisten", "tcp", "-noreset", "+extension", "RECORD", "+extension",
                   "XInputExtension", static_cast<char*>(nullptr));
            // Reached only when the exec fails. _exit ends the child without running the exit
            // handlers and buffer flushes it copied from the test process.
            _exit(127);
        }
        ::close(fds[1]);
        // The number may come in more than one write; it ends with a line feed.
        std::string number;
        // The parent has closed its own write end, so a server that dies early gives an end of
        // file here and not an endless wait.
        char c = 0;
        while (::read(fds[0], &c, 1) == 1 && c != '\n') number += c;
        ::close(fds[0]);
        // A number without its line feed may be cut short and is not used; "99" with one becomes
        // ":99".
        if (!number.empty() && c == '\n') m_display = ":" + number;
    }
    ~PrivateDisplay() { Stop(); }
    void Stop() {
        // Makes a second call harmless, as when the destructor follows the test's own Stop. It
        // also covers a failed fork, where the id is -1: kill would take that as every process it
        // may signal.
        if (m_pid <= 0) return;
        ::kill(m_pid, SIGTERM);
        ::waitpid(m_pid, nullptr, 0);
        m_pid = -1;
    }
    const std::string& Name() const { return m_display; }

  private:
    pid_t m_pid = -1;
    std::string m_display;
};

TEST(AppE2E, LostDisplaySavesTheSettingsAndTheUnsavedText) {
    PrivateDisplay display;
    ASSERT_FALSE(display.Name().empty()) << "Xvfb did not start";
    // The test's own xdotool calls go to that display until the end of the test.
    struct UseDisplay {
        // Member initializers run before the constructor's body, so the old value is read before
        // setenv replaces it.
        std::string saved = std::getenv("DISPLAY") ? std::getenv("DISPLAY") : "";
        explicit UseDisplay(const std::string& name) { ::setenv("DISPLAY", name.c_str(), 1); }
        ~UseDisplay() { ::setenv("DISPLAY", saved.c_str(), 1); }
    } useDisplay(display.Name());
    // Declared after the display and the DISPLAY switch, so it is destroyed before either of them
    // is undone.
    ProgramCopy program;
    program.Env()["XDG_STATE_HOME"] = program.Home() + "/.local/state";
    program.Env()["DISPLAY"] = display.Name();
    WriteTextFile(program.File("Settings.xml"), kSettings);
    const pid_t pid = program.Launch();
    const unsigned long window = WaitForMainWindow(program, 60000);
    ASSERT_NE(window, 0u);
    TypeText(program, window, "Typed before the display went");

    program.StopWatchingDisplay();
    display.Stop();
    int status = 0;
    ASSERT_TRUE(program.WaitExit(pid, 20000, &status)) << "the program did not end";
    // Unlike the signal test, a lost display must lead to an ordinary exit, with status 1.
    EXPECT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 1) << status;
    EXPECT_EQ(ReadTextFile(RecoveryFile(program)), "Typed before the display went");
    const std::string after = ReadTextFile(program.File("Settings.xml"));
    EXPECT_NE(after.find("<Speed>12</Speed>"), std::string::npos) << after;
}

// Windows on the screen from the top of the stack to the bottom, as xwininfo lists them.
std::vector<unsigned long> StackingOrder() {
    std::vector<unsigned long> ids;
    // A window manager keeps the order of the windows it frames, bottom first.
    const std::string managed =
        RunCommand("xprop -root -notype _NET_CLIENT_LIST_STACKING 2>/dev/null");
    // A list such as "window id # 0x1, 0x2" is cut after the "#" and split at commas. stoul skips
    // the blank and accepts the 0x prefix, giving 1, 2, and the reversal puts the top window 2
    // first.
    if (managed.find("window id #") != std::string::npos) {
        std::istringstream list(managed.substr(managed.find('#') + 1));
        for (std::string id; std::getline(list, id, ',');)
            ids.push_back(std::stoul(id, nullptr, 16));
        std::reverse(ids.begin(), ids.end());
        return ids;
    }
    // Without one, the root's children, top first.
    std::istringstream in(RunCommand("xwininfo -root -children 2>/dev/null"));
    for (std::string line; std::getline(in, line);) {
        // The first 0x on a line is taken as the window's id. Lines about the root itself may add
        // ids too, which does not disturb the relative order of two windows.
        const size_t at = line.find("0x");
        if (at == std::string::npos || line.find("children") != std::string::npos) continue;
        ids.push_back(std::stoul(line.substr(at), nullptr, 16));
    }
    return ids;
}

TEST(AppE2E, LockStaysOutOfTheHomeFolderAndASecondLaunchRaisesTheFirstWindow) {
    ProgramCopy program;
    const pid_t first = program.Launch();
    const unsigned long window = WaitForMainWindow(program);
    ASSERT_NE(window, 0u);
    bool lockInRuntime = false;
    // Looks for the lock by the start of its name, since the rest is not fixed here. The same name
    // must then be absent from the top level of the home folder.
    for (const auto& e : fs::directory_iterator(program.Home() + "/runtime"))
        lockInRuntime |= e.path().filename().string().rfind("PL9Lock-", 0) == 0;
    EXPECT_TRUE(lockInRuntime) << "the lock is not in XDG_RUNTIME_DIR";
    for (const auto& e : fs::directory_iterator(program.Home()))
        EXPECT_EQ(e.path().filename().string().find("PL9Lock"), std::string::npos)
            << e.path() << " in the home folder";

    // Another window covers it; a second launch brings it back on top and ends.
    const pid_t cover = ::fork();
    if (cover == 0) {
        execlp("xterm", "xterm", "-T", "Cover", "-geometry", "200x80+0+0",
               static_cast<char*>(nullptr));
        _exit(127);
    }
    const unsigned long coverWindow = program.WaitForWindow("^Cover$");
    ASSERT_NE(coverWindow, 0u);
    RunCommand("xdotool windowraise " + std::to_string(coverWindow));
    // A smaller index means nearer the top. A window not yet in the list gives false, so the waits
    // below keep polling until both are there.
    auto above = [](unsigned long a, unsigned long b) {
        const std::vector<unsigned long> order = StackingOrder();
        auto at = [&](unsigned long w) { return std::find(order.begin(), order.end(), w); };
        return at(a) != order.end() && at(b) != order.end() && at(a) < at(b);
    };
    // The cover must be seen on top first; otherwise the later check could pass without the second
    // launch having raised anything.
    ASSERT_TRUE(WaitUntil([&] { return above(coverWindow, window); })) << "not covered";
    const pid_t second = program.Launch();
    int status = 0;
    ASSERT_TRUE(program.WaitExit(second, 20000, &status));
    EXPECT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 0) << status;
    // Polled, because the new stacking order may show only after the second process has ended.
    EXPECT_TRUE(WaitUntil([&] { return above(window, coverWindow); }))
        << "the running window did not come to the front";
    EXPECT_EQ(program.Windows("Parlance$").size(), 1u);
    ::kill(cover, SIGTERM);
    ::waitpid(cover, nullptr, 0);
    program.SendKeys(window, "ctrl+q");
    ASSERT_TRUE(program.WaitExit(first, 10000));
}

}  // namespace
