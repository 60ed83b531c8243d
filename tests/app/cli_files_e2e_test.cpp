// The command line's export against files it must not overwrite, and the part files that
// exports killed outright leave behind.
#include <gtest/gtest.h>

#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <csignal>
#include <filesystem>

#include "tests/support/e2e.h"
#include "tests/support/temp_dir.h"

namespace fs = std::filesystem;

namespace {

struct Result {
    int status = -1;
    std::string err;
};

// The program copy without any X display; standard input comes from `input` (a file).
Result RunParlance(ProgramCopy& program, const std::string& args, const std::string& input) {
    TempDir scratch;
    const std::string env =
        "env -u DISPLAY HOME='" + program.Home() + "' LC_ALL=C.UTF-8 PARLANCE_AUDIO=null ";
    int status = 0;
    RunCommand(env + "'" + program.File("parlance") + "' " + args + " <'" + input + "' 2>'" +
                   scratch.File("err") + "'",
               &status);
    Result r;
    r.status = WIFEXITED(status) ? WEXITSTATUS(status) : -1;
    r.err = ReadTextFile(scratch.File("err"));
    return r;
}

std::string Words(int count) {
    std::string text;
    for (int i = 0; i < count; ++i) text += (i % 12 == 11) ? "sentence ends.\n" : "word ";
    return text;
}

std::vector<std::string> PartFiles(const std::string& folder) {
    std::vector<std::string> parts;
    for (const auto& e : fs::directory_iterator(folder)) {
        const std::string name = e.path().filename();
        if (name.size() > 5 && name.compare(name.size() - 5, 5, ".part") == 0)
            parts.push_back(name);
    }
    std::sort(parts.begin(), parts.end());
    return parts;
}

// Waits until an export has a temporary file in `folder` with sound in it.
bool WaitForPartFile(const std::string& folder, pid_t pid) {
    return WaitUntil([&] {
               for (const std::string& name : PartFiles(folder)) {
                   std::error_code ec;
                   if (fs::file_size(folder + "/" + name, ec) > 100000) return true;
               }
               return ::waitpid(pid, nullptr, WNOHANG) == pid;
           }) &&
           ::kill(pid, 0) == 0;
}

TEST(CommandLineFilesE2E, NeitherSubtitlesNorAudioOverwriteTheTextTheyComeFrom) {
    ProgramCopy program;
    TempDir dir;
    const std::string text = "Short text to be kept.\n";
    struct Case {
        const char* input;  // the text file, or "-" for standard input
        const char* stdinFrom;
        const char* output;
        const char* subtitles;
        const char* refusal;  // in the one line of the refusal
    } cases[] = {
        {"book.srt", "empty", "book.wav", "srt", "book.srt: it is the text file being exported"},
        {"book.lrc", "empty", "book.wav", "lrc", "book.lrc: it is the text file being exported"},
        {"link.srt", "empty", "link.aiff", "srt", "link.srt: it is the text file being exported"},
        {"-", "x.wav", "x.wav", nullptr, "x.wav: it is the text (standard input) being exported"},
        {"-", "book.srt", "book.mp3", "srt",
         "book.srt: it is the text (standard input) being exported"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(std::string(c.input) + " -> " + c.output);
        for (const char* name : {"book.srt", "book.lrc", "x.wav", "empty"})
            WriteTextFile(dir.File(name), std::string(name) == "empty" ? "" : text);
        fs::remove(dir.File("elsewhere.txt"));
        WriteTextFile(dir.File("elsewhere.txt"), text);
        fs::remove(dir.File("link.srt"));
        fs::create_symlink(dir.File("elsewhere.txt"), dir.File("link.srt"));
        const std::string input = std::string(c.input) == "-" ? "-" : dir.File(c.input);
        std::string args = "--export '" + input + "' '" + dir.File(c.output) + "'";
        if (c.subtitles) args += std::string(" --subtitles ") + c.subtitles;
        const Result r = RunParlance(program, args, dir.File(c.stdinFrom));
        EXPECT_EQ(r.status, 1) << r.err;
        EXPECT_NE(r.err.find(c.refusal), std::string::npos) << r.err;
        EXPECT_EQ(std::count(r.err.begin(), r.err.end(), '\n'), 1) << r.err;
        for (const char* name : {"book.srt", "book.lrc", "x.wav", "elsewhere.txt"})
            EXPECT_EQ(ReadTextFile(dir.File(name)), text) << name;
        EXPECT_TRUE(PartFiles(dir.Path()).empty());
    }
    // Subtitles beside the audio of another text still replace an old subtitle file.
    WriteTextFile(dir.File("in.txt"), text);
    const Result ok = RunParlance(
        program,
        "--export '" + dir.File("in.txt") + "' '" + dir.File("book.wav") + "' --subtitles srt",
        dir.File("empty"));
    ASSERT_EQ(ok.status, 0) << ok.err;
    EXPECT_NE(ReadTextFile(dir.File("book.srt")).find("-->"), std::string::npos);
}

// A kill that cannot be caught leaves the export's part file; the very next export of the
// target removes it, not one a minute later. A running export's part file is never taken.
TEST(CommandLineFilesE2E, PartFilesOfKilledExportsGoAtTheNextExportAndLiveOnesStay) {
    ProgramCopy program;
    TempDir dir;
    WriteTextFile(dir.File("book.txt"), Words(20000));
    WriteTextFile(dir.File("short.txt"), "Short.\n");
    WriteTextFile(dir.File("empty"), "");
    // An export of the same target is under way the whole time.
    const pid_t running =
        program.Launch({"--export", dir.File("book.txt"), dir.File("book.wav"), "--speed", "10"});
    ASSERT_TRUE(WaitForPartFile(dir.Path(), running)) << "the export never got under way";
    const std::vector<std::string> before = PartFiles(dir.Path());
    ASSERT_EQ(before.size(), 1u);
    const pid_t killed =
        program.Launch({"--export", dir.File("book.txt"), dir.File("book.wav"), "--speed", "10"});
    ASSERT_TRUE(WaitUntil([&] { return PartFiles(dir.Path()).size() == 2; }));
    ASSERT_EQ(::kill(killed, SIGKILL), 0);
    ASSERT_TRUE(program.WaitExit(killed, 30000));
    std::vector<std::string> left = PartFiles(dir.Path());
    ASSERT_EQ(left.size(), 2u);
    left.erase(std::find(left.begin(), left.end(), before[0]));

    const Result next = RunParlance(
        program, "--export '" + dir.File("short.txt") + "' '" + dir.File("book.wav") + "'",
        dir.File("empty"));
    ASSERT_EQ(next.status, 0) << next.err;
    std::vector<std::string> now = PartFiles(dir.Path());
    EXPECT_EQ(std::count(now.begin(), now.end(), left[0]), 0) << "the killed export's file stayed";
    EXPECT_EQ(now, before) << "the running export's file went";
    ASSERT_TRUE(program.Running(running));
    ASSERT_EQ(::kill(running, SIGTERM), 0);
    ASSERT_TRUE(program.WaitExit(running, 30000));
    EXPECT_TRUE(PartFiles(dir.Path()).empty());
}

// Part files of killed runs in the program's own folders go when the program next starts.
TEST(CommandLineFilesE2E, StartUpSweepsTheProgramsOwnFolders) {
    ProgramCopy program;
    TempDir dir;
    const pid_t gone = [] {
        const pid_t child = ::fork();
        if (child == 0) _exit(0);
        ::waitpid(child, nullptr, 0);
        return child;
    }();
    const std::string state = program.Home() + "/.local/state/parlance";
    fs::create_directories(state);
    const std::string inProgram = program.File(".talk.aiff." + std::to_string(gone) + "-0.part");
    const std::string inState = state + "/.copy.mp3." + std::to_string(gone) + "-3.part";
    const std::string live = state + "/.copy.mp3." + std::to_string(::getpid()) + "-3.part";
    for (const std::string& path : {inProgram, inState, live}) WriteTextFile(path, "sound");
    WriteTextFile(dir.File("short.txt"), "Short.\n");
    const Result r = RunParlance(
        program, "--export '" + dir.File("short.txt") + "' '" + dir.File("short.wav") + "'",
        dir.File("short.txt"));
    ASSERT_EQ(r.status, 0) << r.err;
    EXPECT_FALSE(FileExists(inProgram));
    EXPECT_FALSE(FileExists(inState));
    // The test's own process is not a copy of the program: its number is no writer's.
    EXPECT_FALSE(FileExists(live));

    // The window's start-up too.
    for (const std::string& path : {inProgram, inState}) WriteTextFile(path, "sound");
    const pid_t window = program.Launch();
    ASSERT_NE(program.WaitForWindow("Parlance$"), 0u);
    EXPECT_FALSE(FileExists(inProgram));
    EXPECT_FALSE(FileExists(inState));
    ASSERT_EQ(::kill(window, SIGTERM), 0);
    ASSERT_TRUE(program.WaitExit(window, 30000));
}

// A process under a file name, running until its standard input closes; its number is a writer's.
class NamedProcess {
  public:
    NamedProcess(const std::string& folder, const std::string& name) {
        const std::string file = folder + "/" + name;
        fs::copy_file("/bin/cat", file);
        int in[2];
        EXPECT_EQ(::pipe(in), 0);
        m_pid = ::fork();
        if (m_pid == 0) {
            ::dup2(in[0], 0);
            ::close(in[1]);
            ::execl(file.c_str(), name.c_str(), static_cast<char*>(nullptr));
            _exit(127);
        }
        ::close(in[0]);
        m_input = in[1];
        const std::string exe = "/proc/" + std::to_string(m_pid) + "/exe";
        EXPECT_TRUE(WaitUntil([&] {
            std::error_code ec;
            return fs::read_symlink(exe, ec).filename() == name;
        })) << name
            << " did not start";
    }
    ~NamedProcess() {
        ::close(m_input);
        ::waitpid(m_pid, nullptr, 0);
    }
    pid_t Pid() const { return m_pid; }

  private:
    pid_t m_pid = -1;
    int m_input = -1;
};

// The window program and the command line are the same program in other files: an export
// either writes is a live writer's to the sweep, while another program's number is no writer's.
TEST(CommandLineFilesE2E, TheWindowProgramsPartFilesAreALiveWritersToTheCommandLine) {
    ProgramCopy program;
    TempDir dir, programs;
    const NamedProcess window(programs.Path(), "parlance-window");
    const NamedProcess cli(programs.Path(), "parlance-cli");
    const NamedProcess stranger(programs.Path(), "parlance-windows");
    const std::string state = program.Home() + "/.local/state/parlance";
    fs::create_directories(state);
    struct Case {
        std::string path;
        bool stays;
    } cases[] = {
        {state + "/.copy.mp3." + std::to_string(window.Pid()) + "-3.part", true},
        {dir.File(".short.wav." + std::to_string(window.Pid()) + "-0.part"), true},
        {state + "/.copy.mp3." + std::to_string(cli.Pid()) + "-4.part", true},
        {state + "/.copy.mp3." + std::to_string(stranger.Pid()) + "-3.part", false},
        {dir.File(".short.wav." + std::to_string(stranger.Pid()) + "-0.part"), false},
    };
    for (const Case& c : cases) WriteTextFile(c.path, "sound");
    WriteTextFile(dir.File("short.txt"), "Short.\n");
    const Result r = RunParlance(
        program, "--export '" + dir.File("short.txt") + "' '" + dir.File("short.wav") + "'",
        dir.File("short.txt"));
    ASSERT_EQ(r.status, 0) << r.err;
    for (const Case& c : cases) EXPECT_EQ(FileExists(c.path), c.stays) << c.path;
}

}  // namespace
