// The command-line mode of the real program: no display, no window, no settings written.
#include <gtest/gtest.h>

#include <sys/wait.h>

#include <algorithm>
#include <filesystem>
#include <sstream>

#include "tests/support/e2e.h"

namespace {

struct Result {
    int status = -1;
    std::string out;
    std::string err;
};

// Runs the program copy without any X display, as on a headless machine.
Result RunParlance(ProgramCopy& program, const std::string& args,
                   const std::string& stdinText = "") {
    TempDir scratch;
    WriteTextFile(scratch.File("in"), stdinText);
    std::string env =
        "env -u DISPLAY HOME='" + program.Home() + "' LC_ALL=C.UTF-8 PARLANCE_AUDIO=null ";
    int status = 0;
    Result r;
    r.out = RunCommand(env + "'" + program.File("parlance") + "' " + args + " <'" +
                           scratch.File("in") + "' 2>'" + scratch.File("err") + "'",
                       &status);
    r.status = WIFEXITED(status) ? WEXITSTATUS(status) : -1;
    r.err = ReadTextFile(scratch.File("err"));
    return r;
}

double Seconds(const std::string& aiff) {
    return std::stod(RunCommand("soxi -D '" + aiff + "'"));
}

TEST(CommandLineE2E, HelpVersionAndVoices) {
    ProgramCopy program;
    Result help = RunParlance(program, "--help");
    EXPECT_EQ(help.status, 0);
    EXPECT_NE(help.out.find("--export FILE OUT.aiff"), std::string::npos);

    Result version = RunParlance(program, "--version");
    EXPECT_EQ(version.status, 0);
    EXPECT_EQ(version.out, "Parlance Linux 2.0\n");

    Result voices = RunParlance(program, "--list-voices");
    ASSERT_EQ(voices.status, 0) << voices.err;
    std::istringstream lines(voices.out);
    std::string first;
    std::getline(lines, first);
    EXPECT_EQ(first, "0\tEnglish (America)");
    int count = 1;
    for (std::string line; std::getline(lines, line);) {
        EXPECT_EQ(line.rfind(std::to_string(count) + "\t", 0), 0u) << line;
        ++count;
    }
    EXPECT_GT(count, 50);
}

TEST(CommandLineE2E, ExportWritesAnAiffAtTheRequestedSpeed) {
    ProgramCopy program;
    TempDir dir;
    const std::string text =
        "Parlance reads text aloud. The word being spoken is marked and the text already read "
        "turns blue.\n";
    WriteTextFile(dir.File("in.txt"), text);

    Result slow = RunParlance(program, "--export '" + dir.File("in.txt") + "' '" +
                                           dir.File("slow.aiff") + "' --speed -10");
    ASSERT_EQ(slow.status, 0) << slow.err;
    Result fast = RunParlance(program, "--speed 10 --voice 0 --export '" + dir.File("in.txt") +
                                           "' '" + dir.File("fast.aiff") + "'");
    ASSERT_EQ(fast.status, 0) << fast.err;
    const double slowSeconds = Seconds(dir.File("slow.aiff"));
    const double fastSeconds = Seconds(dir.File("fast.aiff"));
    EXPECT_GT(fastSeconds, 1.0);
    EXPECT_GT(slowSeconds, 2.5 * fastSeconds) << "60 wpm against 360 wpm";

    Result fromStdin = RunParlance(program, "--export - '" + dir.File("stdin.aiff") + "'", text);
    ASSERT_EQ(fromStdin.status, 0) << fromStdin.err;
    EXPECT_GT(Seconds(dir.File("stdin.aiff")), 1.0);
}

TEST(CommandLineE2E, UnreadableOrUnwritableFilesExitWithOne) {
    ProgramCopy program;
    TempDir dir;
    WriteTextFile(dir.File("in.txt"), "hello\n");
    WriteTextFile(dir.File("old.aiff"), "keep me");
    std::filesystem::create_directory(dir.File("folder.aiff"));

    struct Case {
        std::string args;
        std::string named;
    } cases[] = {
        {"--say '" + dir.File("missing.txt") + "'", "missing.txt"},
        {"--export '" + dir.File("folder.aiff") + "' '" + dir.File("x.aiff") + "'", "folder.aiff"},
        {"--export '" + dir.File("in.txt") + "' '" + dir.File("no/such/out.aiff") + "'",
         "out.aiff"},
        {"--export '" + dir.File("in.txt") + "' '" + dir.File("folder.aiff") + "'", "folder.aiff"},
    };
    for (const auto& c : cases) {
        Result r = RunParlance(program, c.args);
        EXPECT_EQ(r.status, 1) << c.args;
        EXPECT_NE(r.err.find(c.named), std::string::npos) << r.err;
        EXPECT_EQ(std::count(r.err.begin(), r.err.end(), '\n'), 1) << r.err;
    }
    EXPECT_FALSE(FileExists(dir.File("x.aiff")));
    EXPECT_EQ(ReadTextFile(dir.File("old.aiff")), "keep me");
}

TEST(CommandLineE2E, BadArgumentsExitWithTwoAndTouchNothing) {
    ProgramCopy program;
    const std::string settings = ReadTextFile(program.File("Settings.xml"));
    for (const char* args : {"--speed 11 --say -", "--frobnicate", "--voice 100000 --say -"}) {
        Result r = RunParlance(program, args, "hello");
        EXPECT_EQ(r.status, 2) << args;
        EXPECT_EQ(std::count(r.err.begin(), r.err.end(), '\n'), 1) << r.err;
    }
    Result said = RunParlance(program, "--say -", "Hi.");
    EXPECT_EQ(said.status, 0) << said.err;
    EXPECT_EQ(ReadTextFile(program.File("Settings.xml")), settings);
}

}  // namespace
