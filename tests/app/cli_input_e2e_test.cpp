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

// A text larger than the program can hold is refused with one line, not a crash: a 2 GB sparse
// file by its size, a pipe once it passes the cap. The address space is capped, so a program that
// tried to hold such a text would die of it.
TEST(CommandLineInputE2E, ATextTooLargeToHoldIsRefusedWithOneLine) {
    ProgramCopy program;
    TempDir dir;
    const std::string huge = dir.File("huge.txt");
    RunCommand("truncate -s 2G '" + huge + "'");
    const std::string out = dir.File("huge.wav");
    const std::string cap = "prlimit --as=3000000000 ";
    struct Case {
        std::string script;
        std::string named;
    } cases[] = {
        {cap + "\"$P\" --export \"" + huge + "\" \"" + out + "\"", huge},
        {cap + "\"$P\" --say \"" + huge + "\"", huge},
        {cap + "\"$P\" --say - < \"" + huge + "\"", "standard input"},
        {"yes Words on a line. | head -c 300M | " + cap + "\"$P\" --export - \"" + out + "\"",
         "standard input"},
    };
    for (const auto& c : cases) {
        Result r = RunShell(program, c.script);
        EXPECT_EQ(r.status, 1) << c.script << "\n" << r.err;
        EXPECT_EQ(r.err, "parlance: cannot read " + c.named +
                             ": the text is larger than 256 MiB, more than Parlance can hold\n")
            << c.script;
        EXPECT_EQ(RunCommand("ls -A '" + dir.Path() + "'"), "huge.txt\n") << c.script;
    }
}

// Audio that would pass a WAV file's 4 GiB even at a cautious pace is refused before any of it
// is made; a text a little shorter goes ahead. The file size is capped, so an export that went
// ahead stops at 100 MB instead of running to the limit (the sound server client maps 64 MiB
// of shared memory, so the cap sits above that).
TEST(CommandLineInputE2E, AudioSurelyPastTheLimitIsRefusedBeforeAnyIsMade) {
    ProgramCopy program;
    TempDir dir;
    const std::string out = dir.File("long.wav");
    struct Case {
        size_t bytes;  // of "abcdefg" lines: seven letters in eight bytes
        bool refused;
    } cases[] = {{3500000, true}, {2900000, false}};
    for (const auto& c : cases) {
        const std::string text = dir.File("long.txt");
        RunCommand("yes abcdefg | head -c " + std::to_string(c.bytes) + " > '" + text + "'");
        Result r =
            RunShell(program, "trap \"\" XFSZ; prlimit --fsize=100000000 \"$P\" --export \"" +
                                  text + "\" \"" + out + "\"");
        const std::string limit = "parlance: cannot write " + out +
                                  ": the audio would pass the 4 GiB limit of a WAV file\n";
        EXPECT_EQ(r.status, 1) << c.bytes << "\n" << r.err;
        if (c.refused)
            EXPECT_EQ(r.err, limit) << c.bytes;
        else  // written until the file size cap stopped it
            EXPECT_NE(r.err.find("parlance: cannot write " + out + ": File too large\n"),
                      std::string::npos)
                << r.err;
        EXPECT_EQ(RunCommand("ls -A '" + dir.Path() + "'"), "long.txt\n") << c.bytes;
    }
}

}  // namespace
