// The command-line mode reading pipes: process substitution, named pipes, and a pipe that
// never sends anything.
#include <gtest/gtest.h>

#include <sys/stat.h>
#include <sys/wait.h>

#include <algorithm>
#include <string>

#include "tests/support/e2e.h"

namespace {

struct Result {
    int status = -1;
    std::string err;
};

// Runs a bash command line in which $P is the program copy, without any X display.
Result RunShell(ProgramCopy& program, const std::string& script, const std::string& extraEnv = "") {
    TempDir scratch;
    const std::string command = "env -u DISPLAY HOME='" + program.Home() +
                                "' LC_ALL=C.UTF-8 PARLANCE_AUDIO=null P='" +
                                program.File("parlance") + "' " + extraEnv + " bash -c '" + script +
                                "' 2>'" + scratch.File("err") + "' </dev/null";
    int status = 0;
    RunCommand(command, &status);
    Result r;
    r.status = WIFEXITED(status) ? WEXITSTATUS(status) : -1;
    r.err = ReadTextFile(scratch.File("err"));
    return r;
}

TEST(CommandLineInputE2E, ProcessSubstitutionAndNamedPipesAreReadToTheirEnd) {
    ProgramCopy program;
    TempDir dir;
    Result said = RunShell(program, "\"$P\" --say <(printf \"Hello from a pipe.\")");
    EXPECT_EQ(said.status, 0) << said.err;

    const std::string out = dir.File("piped.aiff");
    Result exported = RunShell(
        program, "\"$P\" --export <(printf \"Spoken from a pipe, into a file.\") \"" + out + "\"");
    ASSERT_EQ(exported.status, 0) << exported.err;
    EXPECT_GT(std::stod(RunCommand("soxi -D '" + out + "'")), 1.0);

    // A named pipe whose writer opens it whenever it comes: the reader waits for it.
    const std::string fifo = dir.File("fifo.txt");
    ASSERT_EQ(::mkfifo(fifo.c_str(), 0600), 0);
    Result named = RunShell(program, "\"$P\" --say \"" + fifo + "\" & printf \"Named pipe.\" > \"" +
                                         fifo + "\"; wait $!");
    EXPECT_EQ(named.status, 0) << named.err;
}

TEST(CommandLineInputE2E, APipeThatSendsNothingIsGivenUpWithOneLine) {
    ProgramCopy program;
    TempDir dir;
    const std::string fifo = dir.File("silent.txt");
    ASSERT_EQ(::mkfifo(fifo.c_str(), 0600), 0);
    struct Case {
        std::string script;
        std::string named;
    } cases[] = {
        // The writer is there but never writes.
        {"\"$P\" --say <(exec sleep 120); s=$?; kill $! 2>/dev/null; exit $s", "/dev/fd/"},
        // No writer ever opens the named pipe.
        {"\"$P\" --say \"" + fifo + "\"", fifo},
    };
    for (const auto& c : cases) {
        Result r = RunShell(program, c.script, "PARLANCE_INPUT_WAIT=1");
        EXPECT_EQ(r.status, 1) << c.script;
        EXPECT_NE(r.err.find("parlance: cannot read " + c.named), std::string::npos) << r.err;
        EXPECT_NE(r.err.find("nothing came from it for 1 second\n"), std::string::npos) << r.err;
        EXPECT_EQ(std::count(r.err.begin(), r.err.end(), '\n'), 1) << r.err;
    }
}

}  // namespace
