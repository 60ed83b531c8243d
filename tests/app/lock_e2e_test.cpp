// The per-user lock of the real program against files that another user put in its way.
#include <gtest/gtest.h>

#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <filesystem>
#include <string>

#include "tests/app/main_window_e2e.h"
#include "tests/support/e2e.h"
#include "tests/support/temp_dir.h"

namespace fs = std::filesystem;

namespace {

constexpr uid_t kOtherUser = 54321;
const char kLockName[] = "PL9Lock-root";

std::string AsOtherUser(const std::string& command) {
    return "setpriv --reuid=" + std::to_string(kOtherUser) +
           " --regid=" + std::to_string(kOtherUser) + " --clear-groups " + command;
}

// Another user's process holding an flock on a file until the test closes its input.
class HeldLock {
  public:
    explicit HeldLock(const std::string& path) {
        int in[2], out[2];
        if (::pipe(in) != 0 || ::pipe(out) != 0) return;
        m_pid = ::fork();
        if (m_pid == 0) {
            ::dup2(in[0], 0);
            ::dup2(out[1], 1);
            ::close(in[1]);
            ::close(out[0]);
            const std::string command =
                AsOtherUser("sh -c 'umask 0; exec 9>>" + path + " && flock 9 && echo held && cat'");
            execl("/bin/sh", "sh", "-c", command.c_str(), static_cast<char*>(nullptr));
            _exit(127);
        }
        ::close(in[0]);
        ::close(out[1]);
        m_input = in[1];
        char line[5] = {};
        m_held = ::read(out[0], line, 4) == 4 && std::string(line) == "held";
        ::close(out[0]);
    }
    ~HeldLock() {
        if (m_input >= 0) ::close(m_input);
        if (m_pid > 0) ::waitpid(m_pid, nullptr, 0);
    }
    bool Held() const { return m_held; }

  private:
    pid_t m_pid = -1;
    int m_input = -1;
    bool m_held = false;
};

// A lock folder everyone may write to (sticky, as /tmp is), outside the test's private ones.
struct SharedFolder {
    TempDir outside;
    std::string path;
    SharedFolder() {
        ::chmod(outside.Path().c_str(), 0755);
        path = outside.File("shared");
        fs::create_directories(path);
        fs::permissions(path, fs::perms::all | fs::perms::sticky_bit, fs::perm_options::replace);
    }
};

void StartsAndEndsNormally(ProgramCopy& program) {
    const pid_t pid = program.Launch();
    const unsigned long window = WaitForMainWindow(program);
    ASSERT_NE(window, 0u) << "the program did not start";
    // A second launch still finds the first: the lock went somewhere it works.
    const pid_t second = program.Launch();
    int status = 0;
    ASSERT_TRUE(program.WaitExit(second, 30000, &status));
    EXPECT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 0) << status;
    EXPECT_EQ(program.Windows("Parlance$").size(), 1u);
    program.SendKeys(window, "ctrl+q");
    ASSERT_TRUE(program.WaitExit(pid, 20000));
}

TEST(LockE2E, ALinkPlantedInASharedLockFolderCreatesNothingWhereItPoints) {
    if (::geteuid() != 0) GTEST_SKIP() << "needs root to act as another user";
    SharedFolder shared;
    const std::string target = shared.outside.File("made-by-parlance");
    int status = 0;
    RunCommand(AsOtherUser("ln -s " + target + " " + shared.path + "/" + kLockName), &status);
    ASSERT_EQ(status, 0);
    ProgramCopy program;
    program.Env()["XDG_RUNTIME_DIR"] = shared.path;
    StartsAndEndsNormally(program);
    EXPECT_FALSE(fs::exists(fs::symlink_status(target))) << "the link was followed";
    // The lock went to the user's own cache folder instead.
    EXPECT_TRUE(fs::is_regular_file(fs::symlink_status(program.Home() + "/.cache/" + kLockName)));
}

TEST(LockE2E, AnotherUsersHeldLockFileDoesNotKeepTheProgramFromStarting) {
    if (::geteuid() != 0) GTEST_SKIP() << "needs root to act as another user";
    SharedFolder shared;
    HeldLock theirs(shared.path + "/" + kLockName);
    ASSERT_TRUE(theirs.Held());
    ProgramCopy program;
    program.Env()["XDG_RUNTIME_DIR"] = shared.path;
    StartsAndEndsNormally(program);
}

// In the user's own runtime folder, whatever stands in the lock file's place (a link, a file of
// another user) is replaced by a file of the user's own; what a link points to stays untouched.
TEST(LockE2E, InTheUsersOwnFolderALinkOrAForeignFileIsReplaced) {
    if (::geteuid() != 0) GTEST_SKIP() << "needs root to make another user's file";
    for (bool link : {true, false}) {
        SCOPED_TRACE(link ? "link" : "another user's file");
        ProgramCopy program;
        const std::string lock = program.Home() + "/runtime/" + kLockName;
        const std::string target = program.Home() + "/pointed-at";
        if (link) {
            ASSERT_EQ(::symlink(target.c_str(), lock.c_str()), 0);
        } else {
            WriteTextFile(lock, "");
            ASSERT_EQ(::chown(lock.c_str(), kOtherUser, kOtherUser), 0);
        }
        StartsAndEndsNormally(program);
        EXPECT_FALSE(fs::exists(fs::symlink_status(target)));
        struct stat st;
        ASSERT_EQ(::lstat(lock.c_str(), &st), 0);
        EXPECT_TRUE(S_ISREG(st.st_mode));
        EXPECT_EQ(st.st_uid, 0u);
        EXPECT_EQ(st.st_mode & 0777, 0600u);
    }
}

}  // namespace
