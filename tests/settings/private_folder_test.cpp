// Folders for the user's unsaved text and the instance lock: only ones that nobody else can
// read from or plant files in are used.
#include <gtest/gtest.h>

#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cstdlib>
#include <filesystem>
#include <string>

#include "settings/atomic_file.h"
#include "settings/private_folder.h"
#include "tests/support/temp_dir.h"

namespace {

// Another local user, as the test suite runs as root in CI.
constexpr uid_t kOtherUser = 54321;

struct Level {
    const char* path;  // under the test's folder
    mode_t mode;
    bool otherOwner;
};

struct Case {
    const char* name;
    std::vector<Level> levels;  // made in this order before the check
    const char* folder;         // what is asked for
    bool accepted;
};

TEST(PrivateFolder, OnlyFoldersNobodyElseCanChangeAreAccepted) {
    if (::geteuid() != 0) GTEST_SKIP() << "needs root to make folders of another user";
    const std::vector<Case> cases = {
        {"new levels are made private", {}, "a/b/parlance", true},
        {"own folder", {{"own", 0700, false}}, "own", true},
        {"own folder readable by all", {{"own", 0755, false}}, "own", true},
        {"own folder writable by all", {{"open", 0777, false}}, "open", false},
        {"own sticky shared folder", {{"shared", 01777, false}}, "shared", false},
        {"another user's folder", {{"theirs", 0700, true}}, "theirs", false},
        {"inside another user's folder", {{"theirs", 0777, true}}, "theirs/parlance", false},
        {"inside a folder all can write", {{"open", 0777, false}}, "open/parlance", false},
        {"inside a sticky shared folder", {{"shared", 01777, false}}, "shared/parlance", true},
        {"planted by another user in a sticky shared folder",
         {{"shared", 01777, false}, {"shared/parlance", 0777, true}},
         "shared/parlance",
         false},
        {"another user's level in a sticky shared folder",
         {{"shared", 01777, false}, {"shared/.local", 0755, true}},
         "shared/.local/state/parlance",
         false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        TempDir dir;
        for (const Level& level : c.levels) {
            const std::string path = dir.File(level.path);
            ASSERT_EQ(::mkdir(path.c_str(), 0700), 0) << path;
            ASSERT_EQ(::chmod(path.c_str(), level.mode), 0);
            if (level.otherOwner) ASSERT_EQ(::chown(path.c_str(), kOtherUser, kOtherUser), 0);
        }
        EXPECT_EQ(MakePrivateFolder(dir.File(c.folder)), c.accepted);
    }
}

TEST(PrivateFolder, ALinkInTheFoldersPlaceCountsByWhoseItIs) {
    if (::geteuid() != 0) GTEST_SKIP() << "needs root to make a link of another user";
    TempDir dir;
    ASSERT_EQ(::mkdir(dir.File("real").c_str(), 0700), 0);
    ASSERT_EQ(::symlink(dir.File("real").c_str(), dir.File("mine").c_str()), 0);
    EXPECT_TRUE(MakePrivateFolder(dir.File("mine")));
    ASSERT_EQ(::symlink(dir.File("real").c_str(), dir.File("theirs").c_str()), 0);
    ASSERT_EQ(::lchown(dir.File("theirs").c_str(), kOtherUser, kOtherUser), 0);
    // It points at our folder now, but its owner can point it elsewhere at any time.
    EXPECT_FALSE(MakePrivateFolder(dir.File("theirs")));
    EXPECT_FALSE(MakePrivateFolder(dir.File("theirs/parlance")));
}

TEST(PrivateFolder, RelativeAndEmptyNamesAreRefusedAndTheFirstGoodCandidateWins) {
    TempDir dir;
    EXPECT_FALSE(MakePrivateFolder(""));
    EXPECT_FALSE(MakePrivateFolder("relative/parlance"));
    ASSERT_EQ(::mkdir(dir.File("open").c_str(), 0777), 0);
    ASSERT_EQ(::chmod(dir.File("open").c_str(), 0777), 0);
    EXPECT_EQ(
        FirstPrivateFolder({"", "relative", dir.File("open"), dir.File("mine"), dir.File("later")}),
        dir.File("mine"));
    EXPECT_EQ(FirstPrivateFolder({dir.File("open")}), "");
}

// A shared state folder is passed over for the home folder's; with HOME unset the state
// folder is the account's own, never one under the shared /tmp that another user could make.
TEST(PrivateFolder, StateFolderIsNeverASharedOne) {
    if (::geteuid() != 0) GTEST_SKIP() << "needs root to run as the nobody account";
    TempDir dir;
    ASSERT_EQ(::mkdir(dir.File("shared").c_str(), 0777), 0);
    ASSERT_EQ(::chmod(dir.File("shared").c_str(), 01777), 0);
    ASSERT_EQ(::chmod(dir.Path().c_str(), 0755), 0);
    // Made by another user (root, from nobody's side) before the program runs.
    for (const char* planted : {"shared/parlance", "shared/.local"}) {
        ASSERT_EQ(::mkdir(dir.File(planted).c_str(), 0777), 0);
        ASSERT_EQ(::chmod(dir.File(planted).c_str(), 0777), 0);
    }
    int out[2];
    ASSERT_EQ(::pipe(out), 0);
    const pid_t child = ::fork();
    if (child == 0) {
        // nobody, whose account home (/nonexistent) cannot be made.
        if (::setresgid(65534, 65534, 65534) != 0 || ::setresuid(65534, 65534, 65534) != 0)
            _exit(2);
        ::setenv("XDG_STATE_HOME", (dir.File("shared")).c_str(), 1);
        ::setenv("HOME", dir.File("shared").c_str(), 1);
        std::string found = UserStateFolder() + "\n";
        ::unsetenv("XDG_STATE_HOME");
        ::unsetenv("HOME");
        found += UserStateFolder() + "\n";
        const bool sent =
            ::write(out[1], found.data(), found.size()) == static_cast<ssize_t>(found.size());
        _exit(sent ? 0 : 3);
    }
    ::close(out[1]);
    std::string found;
    char buf[512];
    for (ssize_t n; (n = ::read(out[0], buf, sizeof buf)) > 0;) found.append(buf, n);
    ::close(out[0]);
    int status = 0;
    ASSERT_EQ(::waitpid(child, &status, 0), child);
    ASSERT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 0) << status;
    const std::string own = "/tmp/parlance-65534/state";
    EXPECT_EQ(found, own + "\n" + own + "\n");
    struct stat st;
    ASSERT_EQ(::lstat(own.c_str(), &st), 0);
    EXPECT_EQ(st.st_uid, 65534u);
    EXPECT_EQ(st.st_mode & 0777, 0700u);
    std::filesystem::remove_all("/tmp/parlance-65534");
}

}  // namespace
