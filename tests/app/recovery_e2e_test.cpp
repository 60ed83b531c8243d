// The real program and its recovery file: typing reaches it while the program runs, so a crash
// or a kill that leaves no time to save loses nothing but the last moments; restored text stays
// in it until it is saved or declined; and the file is nobody else's to read or plant.
#include <gtest/gtest.h>

#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <csignal>
#include <cstdlib>
#include <cstring>
#include <filesystem>

#include "tests/app/main_window_e2e.h"
#include "tests/support/e2e.h"

namespace fs = std::filesystem;

namespace {

// Another local user, as the suite runs as root in CI.
constexpr uid_t kOtherUser = 54321;

std::string RecoveryFile(ProgramCopy& program) {
    return program.Home() + "/.local/state/parlance/unsaved-text.txt";
}

mode_t ModeOf(const std::string& path) {
    struct stat st {};
    return ::stat(path.c_str(), &st) == 0 ? (st.st_mode & 07777) : 0;
}

bool Holds(const std::string& path, const std::string& text) {
    return FileExists(path) && ReadTextFile(path) == text;
}

TEST(RecoveryE2E, TypingReachesTheFileSoThatACrashOrAKillLosesNothing) {
    for (int signal : {SIGKILL, SIGSEGV}) {
        SCOPED_TRACE(strsignal(signal));
        ProgramCopy program;
        // Under AddressSanitizer the crash ends as the signal would, not in its report.
        const char* asan = std::getenv("ASAN_OPTIONS");
        program.Env()["ASAN_OPTIONS"] = std::string(asan ? asan : "") + ":handle_segv=0";
        const pid_t pid = program.Launch();
        const unsigned long window = WaitForMainWindow(program);
        ASSERT_NE(window, 0u);
        TypeText(program, window, "Typed a moment before the crash");
        // No save, no signal it could catch: the program writes it on its own.
        ASSERT_TRUE(WaitUntil([&] {
            return Holds(RecoveryFile(program), "Typed a moment before the crash");
        })) << "the typed text never reached the recovery file";
        EXPECT_EQ(ModeOf(RecoveryFile(program)), 0600u);
        // The next change too, in place of the first.
        TypeText(program, window, "Typed again");
        ASSERT_TRUE(WaitUntil([&] { return Holds(RecoveryFile(program), "Typed again"); }));

        ASSERT_EQ(::kill(pid, signal), 0);
        int status = 0;
        ASSERT_TRUE(program.WaitExit(pid, 20000, &status));
        EXPECT_TRUE(WIFSIGNALED(status) && WTERMSIG(status) == signal) << status;
        EXPECT_TRUE(Holds(RecoveryFile(program), "Typed again"));
        // Only the file itself is left: no temporary of a write.
        size_t entries = 0;
        for (const auto& e : fs::directory_iterator(program.Home() + "/.local/state/parlance")) {
            EXPECT_EQ(e.path().filename(), "unsaved-text.txt");
            ++entries;
        }
        EXPECT_EQ(entries, 1u);
    }
}

TEST(RecoveryE2E, RestoredTextStaysInTheFileUntilDeclinedOrTheNormalEnd) {
    ProgramCopy program;
    fs::create_directories(program.Home() + "/.local/state/parlance");
    WriteTextFile(RecoveryFile(program), "Recovered words");

    // Yes, then killed again before any save: the text is still there for the next start.
    pid_t pid = program.Launch();
    unsigned long question = WaitForDialog();
    ASSERT_NE(question, 0u) << "no offer to restore";
    Answer(question, "Return");
    unsigned long window = WaitForMainWindow(program);
    ASSERT_NE(window, 0u);
    ASSERT_TRUE(EditorHolds(program, window, "Recovered words"));
    ASSERT_EQ(::kill(pid, SIGKILL), 0);
    ASSERT_TRUE(program.WaitExit(pid, 20000));
    ASSERT_TRUE(Holds(RecoveryFile(program), "Recovered words"));

    // Yes again, then a normal end (Exit, its question about the changes answered No): the
    // file goes.
    pid = program.Launch();
    question = WaitForDialog();
    ASSERT_NE(question, 0u) << "no offer the second time";
    Answer(question, "Return");
    window = WaitForMainWindow(program);
    ASSERT_NE(window, 0u);
    ASSERT_TRUE(EditorHolds(program, window, "Recovered words"));
    program.SendKeys(window, "ctrl+q");
    const unsigned long prompt = WaitForDialog();
    ASSERT_NE(prompt, 0u) << "Exit did not ask about the changes";
    Answer(prompt, "alt+n");
    int status = 0;
    ASSERT_TRUE(program.WaitExit(pid, 20000, &status));
    EXPECT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 0) << status;
    EXPECT_FALSE(FileExists(RecoveryFile(program)));

    // No: the file goes at once, and the untouched welcome text needs no recovery.
    WriteTextFile(RecoveryFile(program), "Recovered words");
    pid = program.Launch();
    question = WaitForDialog();
    ASSERT_NE(question, 0u);
    Answer(question, "alt+n");
    ASSERT_TRUE(WaitUntil([&] { return !FileExists(RecoveryFile(program)); }));
    ASSERT_EQ(::kill(pid, SIGTERM), 0);
    ASSERT_TRUE(program.WaitExit(pid, 20000));
    EXPECT_FALSE(FileExists(RecoveryFile(program)));
}

// A state folder that everyone can write to, where another user has put a recovery file of
// their own, readable and writable by all, before the program first runs.
TEST(RecoveryE2E, ASharedStateFolderIsPassedOverForAPrivateOne) {
    if (::geteuid() != 0) GTEST_SKIP() << "needs root to act as another user";
    ProgramCopy program;
    // Outside the test's private folders, where the other user can reach it.
    TempDir outside;
    ASSERT_EQ(::chmod(outside.Path().c_str(), 0755), 0);
    const std::string shared = outside.File("shared");
    fs::create_directories(shared);
    fs::permissions(shared, fs::perms::all | fs::perms::sticky_bit, fs::perm_options::replace);
    const std::string planted = shared + "/parlance/unsaved-text.txt";
    int status = 0;
    RunCommand("setpriv --reuid=" + std::to_string(kOtherUser) + " --regid=" +
                   std::to_string(kOtherUser) + " --clear-groups sh -c 'umask 0; mkdir -m 0777 " +
                   shared + "/parlance && printf \"Planted text\" > " + planted + "'",
               &status);
    ASSERT_EQ(status, 0);
    ASSERT_EQ(ModeOf(planted), 0666u);
    program.Env()["XDG_STATE_HOME"] = shared;

    const pid_t pid = program.Launch();
    const unsigned long window = WaitForMainWindow(program);
    ASSERT_NE(window, 0u);
    // Typing reaches the editor only with no question about "Planted text" in the way.
    TypeText(program, window, "Private words");
    ASSERT_TRUE(WaitUntil([&] { return Holds(RecoveryFile(program), "Private words"); }))
        << "the text did not go to the private folder";
    EXPECT_EQ(ModeOf(RecoveryFile(program)), 0600u);
    ASSERT_EQ(::kill(pid, SIGKILL), 0);
    ASSERT_TRUE(program.WaitExit(pid, 20000));
    EXPECT_EQ(ReadTextFile(planted), "Planted text");
    EXPECT_EQ(fs::directory_iterator(shared + "/parlance") == fs::directory_iterator(), false);
    for (const auto& e : fs::directory_iterator(shared + "/parlance"))
        EXPECT_EQ(e.path().filename(), "unsaved-text.txt") << "the program wrote into it";
}

// In the user's own folder, a file left with a looser mode (an older run, a copy) is replaced
// by a private one on the first write.
TEST(RecoveryE2E, TheFileIsMadePrivateWhateverModeItHad) {
    ProgramCopy program;
    const std::string folder = program.Home() + "/.local/state/parlance";
    fs::create_directories(folder);
    WriteTextFile(RecoveryFile(program), "Old words");
    ASSERT_EQ(::chmod(RecoveryFile(program).c_str(), 0666), 0);
    const pid_t pid = program.Launch();
    const unsigned long question = WaitForDialog();
    ASSERT_NE(question, 0u);
    Answer(question, "Return");
    const unsigned long window = WaitForMainWindow(program);
    ASSERT_NE(window, 0u);
    TypeText(program, window, "New words");
    ASSERT_TRUE(WaitUntil([&] { return Holds(RecoveryFile(program), "New words"); }));
    EXPECT_EQ(ModeOf(RecoveryFile(program)), 0600u);
    ASSERT_EQ(::kill(pid, SIGTERM), 0);
    ASSERT_TRUE(program.WaitExit(pid, 20000));
    EXPECT_EQ(ModeOf(RecoveryFile(program)), 0600u);
    EXPECT_TRUE(Holds(RecoveryFile(program), "New words"));
}

}  // namespace
