// How `parlance` and the command line find the program they become, and what they say without
// it.
#include <gtest/gtest.h>

#include <sys/wait.h>

#include <filesystem>
#include <string>
#include <vector>

#include "app/shell/command_line.h"
#include "app/shell/window_program.h"
#include "tests/support/e2e.h"
#include "tests/support/temp_dir.h"

namespace fs = std::filesystem;

namespace {

// Creates the folders above the path too. The mode is set last, as an owner without write
// permission could not fill the file afterwards.
void Program(const std::string& path, bool runnable) {
    fs::create_directories(fs::path(path).parent_path());
    WriteTextFile(path, "#!/bin/sh\n");
    // Replacing the mode leaves the plain file with no execute bit at all, so even root, who may
    // run a file that has any such bit, cannot run it.
    fs::permissions(path, runnable ? fs::perms::owner_all : fs::perms::owner_read,
                    fs::perm_options::replace);
}

// For an executable in X/bin the places are X/bin/parlance-window, then
// X/lib/parlance/parlance-window. The executables named in the cases are never created, nor is the
// folder usr/bin, so the answer has to come from the path's text: usr/bin/parlance gives
// usr/lib/parlance/parlance-window, with no "bin/.." left in it.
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
    // The real command line program is copied out alone, so that no window program lies beside it
    // as one may in the build folder.
    fs::copy_file(std::string(PARLANCE_BIN_DIR) + "/parlance-cli", dir.File("parlance-cli"));
    fs::permissions(dir.File("parlance-cli"), fs::perms::owner_all, fs::perm_options::replace);
    int status = 0;
    RunCommand("env -u DISPLAY '" + dir.File("parlance-cli") + "' 2>'" + dir.File("err") + "'",
               &status);
    // The status is the raw wait status, so the exit code can be read only after a normal exit is
    // established.
    ASSERT_TRUE(WIFEXITED(status));
    EXPECT_EQ(WEXITSTATUS(status), 1);
    EXPECT_EQ(ReadTextFile(dir.File("err")),
              "parlance: cannot start the window program parlance-window: No such file or "
              "directory\n");
    // The commands need no window program.
    const std::string version = RunCommand("'" + dir.File("parlance-cli") + "' --version", &status);
    EXPECT_EQ(version, "Parlance Linux 2.0\n");
    EXPECT_EQ(status, 0);
}

// A stand-in that prints which program it is and the arguments it got, one a line.
void StandIn(const std::string& path) {
    // Program makes the folders and the execute bit; the write after it changes only the script's
    // text and relies on the mode staying as it was.
    Program(path, true);
    // Quoting "$@" and printing brackets keep the bounds of each argument visible: 'a file.txt'
    // comes out as the one line [a file.txt], and an empty argument as [].
    WriteTextFile(path, "#!/bin/sh\nbasename \"$0\"\nfor a in \"$@\"; do echo \"[$a]\"; done\n");
}

TEST(Launcher, BecomesTheWindowProgramOrTheCommandLineWithTheSameArguments) {
    TempDir dir;
    const std::string bin = dir.File("usr/bin");
    const std::string lib = dir.File("usr/lib/parlance");
    fs::create_directories(bin);
    fs::copy_file(std::string(PARLANCE_BIN_DIR) + "/parlance", bin + "/parlance");
    StandIn(lib + "/parlance-window");
    StandIn(lib + "/parlance-cli");
    // An argument that is empty or starts with a dash selects the command line, wherever it stands
    // before a "--". The "--" itself ends that search and is still passed on: "a.txt --version"
    // goes to parlance-cli, while "a.txt -- -b" opens the window with all three arguments.
    struct Case {
        std::string args;
        std::string out;
    } cases[] = {
        {"", "parlance-window\n"},
        {"'a file.txt' b.pdf", "parlance-window\n[a file.txt]\n[b.pdf]\n"},
        {"-- --say -x", "parlance-window\n[--]\n[--say]\n[-x]\n"},
        {"a.txt -- -b", "parlance-window\n[a.txt]\n[--]\n[-b]\n"},
        {"--export in.txt 'out put.mp3'", "parlance-cli\n[--export]\n[in.txt]\n[out put.mp3]\n"},
        {"a.txt --version", "parlance-cli\n[a.txt]\n[--version]\n"},
        {"-", "parlance-cli\n[-]\n"},
        {"''", "parlance-cli\n[]\n"},
        {"-h", "parlance-cli\n[-h]\n"},
    };
    for (const Case& c : cases) {
        // Starts at -1 so that a status never filled in fails the check for 0.
        int status = -1;
        EXPECT_EQ(RunCommand("'" + bin + "/parlance' " + c.args, &status), c.out) << c.args;
        EXPECT_EQ(status, 0) << c.args;
    }
    // Beside the launcher comes first (a build's bin folder).
    StandIn(bin + "/parlance-cli");
    StandIn(bin + "/parlance-window");
    EXPECT_EQ(RunCommand("'" + bin + "/parlance' --help"), "parlance-cli\n[--help]\n");
    EXPECT_EQ(RunCommand("'" + bin + "/parlance' x"), "parlance-window\n[x]\n");
}

// The arguments choose the program before it is looked for, so the message names the one that was
// wanted: the window program for no arguments, parlance-cli for --version.
TEST(Launcher, WithoutTheProgramItNamesWhatIsMissing) {
    TempDir dir;
    fs::copy_file(std::string(PARLANCE_BIN_DIR) + "/parlance", dir.File("parlance"));
    struct Case {
        std::string args;
        std::string err;
    } cases[] = {
        {"", "parlance: cannot start parlance-window: No such file or directory\n"},
        {"--version", "parlance: cannot start parlance-cli: No such file or directory\n"},
    };
    for (const Case& c : cases) {
        int status = 0;
        RunCommand("'" + dir.File("parlance") + "' " + c.args + " 2>'" + dir.File("err") + "'",
                   &status);
        ASSERT_TRUE(WIFEXITED(status)) << c.args;
        EXPECT_EQ(WEXITSTATUS(status), 1) << c.args;
        EXPECT_EQ(ReadTextFile(dir.File("err")), c.err) << c.args;
    }
}

// The launcher decides before any library is loaded; the command line's own reading must agree,
// or a command would open the window (or a file name be taken for a command).
TEST(Launcher, AgreesWithTheCommandLineOnWhatOpensTheWindow) {
    TempDir dir;
    fs::create_directories(dir.File("bin"));
    fs::copy_file(std::string(PARLANCE_BIN_DIR) + "/parlance", dir.File("bin/parlance"));
    StandIn(dir.File("bin/parlance-window"));
    StandIn(dir.File("bin/parlance-cli"));
    // No expected answers are listed, as the test only compares the two decisions; a new case
    // needs just its arguments.
    const std::vector<std::vector<std::string>> cases = {
        {},
        {"a.txt"},
        {"a.txt", "b.txt"},
        {"--", "-a.txt"},
        {"a.txt", "--", "--help"},
        {"--help"},
        {"--say", "a.txt"},
        {"--voice", "2"},
        {"a.txt", "--plain"},
        {"-"},
        {""},
        {"--", ""},
        {"--unknown"},
    };
    for (const std::vector<std::string>& args : cases) {
        std::string quoted;
        // Single quotes carry spaces and empty arguments through the shell unchanged; an argument
        // that itself holds a single quote would break the command.
        for (const std::string& a : args) quoted += " '" + a + "'";
        const std::string out = RunCommand("'" + dir.File("bin/parlance") + "'" + quoted);
        const bool window = ParseCommandLine(args).action == CommandLine::Action::Window;
        // Only the first line names the program, the rest being its arguments: "parlance-window",
        // "[--]", "[-a.txt]" is cut to "parlance-window". Empty output stays empty and matches
        // neither name.
        EXPECT_EQ(out.substr(0, out.find('\n')), window ? "parlance-window" : "parlance-cli")
            << quoted;
    }
}

}  // namespace
