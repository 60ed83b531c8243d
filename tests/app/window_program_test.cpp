// Where the command line finds the window program it becomes, and what it says without one.
#include <gtest/gtest.h>

#include <sys/wait.h>

#include <filesystem>
#include <string>

#include "app/shell/window_program.h"
#include "tests/support/e2e.h"
#include "tests/support/temp_dir.h"

namespace fs = std::filesystem;

namespace {

void Program(const std::string& path, bool runnable) {
    fs::create_directories(fs::path(path).parent_path());
    WriteTextFile(path, "#!/bin/sh\n");
    fs::permissions(path, runnable ? fs::perms::owner_all : fs::perms::owner_read,
                    fs::perm_options::replace);
}

TEST(WindowProgram, FoundBesideTheProgramOrInItsPrivateFolder) {
    TempDir dir;
    const std::string build = dir.File("build/bin");
    const std::string prefix = dir.File("usr");
    const std::string copy = dir.File("copy/bin");
    Program(build + "/parlance-window", true);
    Program(prefix + "/lib/parlance/parlance-window", true);
    // Both places hold one: the executable's own folder comes first.
    Program(copy + "/parlance-window", true);
    Program(dir.File("copy/lib/parlance/parlance-window"), true);
    // One that cannot be run is passed over.
    Program(dir.File("plain/bin/parlance-window"), false);
    struct Case {
        std::string executable;
        std::string found;
    } cases[] = {
        {build + "/parlance", build + "/parlance-window"},
        {prefix + "/bin/parlance", prefix + "/lib/parlance/parlance-window"},
        {copy + "/parlance", copy + "/parlance-window"},
        {dir.File("plain/bin/parlance"), ""},
        {dir.File("none/bin/parlance"), ""},
        // Without the executable's own path, never the current folder.
        {"", ""},
        {"parlance", ""},
    };
    for (const Case& c : cases)
        EXPECT_EQ(WindowProgramPathFor(c.executable), c.found) << c.executable;
}

TEST(WindowProgram, WithoutItTheWindowStartFailsWithAMessage) {
    TempDir dir;
    fs::copy_file(std::string(PARLANCE_BIN_DIR) + "/parlance", dir.File("parlance"));
    fs::permissions(dir.File("parlance"), fs::perms::owner_all, fs::perm_options::replace);
    int status = 0;
    RunCommand("env -u DISPLAY '" + dir.File("parlance") + "' 2>'" + dir.File("err") + "'",
               &status);
    ASSERT_TRUE(WIFEXITED(status));
    EXPECT_EQ(WEXITSTATUS(status), 1);
    EXPECT_EQ(ReadTextFile(dir.File("err")),
              "parlance: cannot start the window program parlance-window: No such file or "
              "directory\n");
    // The commands need no window program.
    const std::string version = RunCommand("'" + dir.File("parlance") + "' --version", &status);
    EXPECT_EQ(version, "Parlance Linux 2.0\n");
    EXPECT_EQ(status, 0);
}

}  // namespace
