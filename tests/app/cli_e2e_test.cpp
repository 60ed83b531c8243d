// The command-line mode of the real program: no display, no window, no settings written.
#include <gtest/gtest.h>

#include <sndfile.h>
#include <sys/stat.h>
#include <sys/sysmacros.h>
#include <sys/time.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cmath>

#include <algorithm>
#include <chrono>
#include <csignal>
#include <cstring>
#include <filesystem>
#include <sstream>
#include <thread>

#include "tests/documents/capped_child.h"
#include "tests/documents/document_fixtures.h"
#include "tests/export/small_disk.h"
#include "tests/support/e2e.h"
#include "tests/support/private_speechd.h"

namespace fs = std::filesystem;

namespace {

// What one run of the program left behind. A status of -1 stands for a run that did not end in a
// normal exit, so a comparison with 0, 1 or 2 fails for it.
struct Result {
    int status = -1;
    std::string out;
    std::string err;
};

// Runs the program copy without any X display, as on a headless machine.
// `wrapper` comes before the program on the command line (e.g. a prlimit).
Result RunParlance(ProgramCopy& program, const std::string& args, const std::string& stdinText = "",
                   const std::string& wrapper = "") {
    // The input and the error text live in a folder separate from the test's own, so the checks
    // that look for leftover files never meet them.
    TempDir scratch;
    WriteTextFile(scratch.File("in"), stdinText);
    // The command line goes through a shell, which is why callers put their own single quotes
    // around paths and voice names in `args`. The assignments come before `wrapper`, so a prlimit
    // and the program it starts both inherit them.
    std::string env =
        "env -u DISPLAY HOME='" + program.Home() + "' LC_ALL=C.UTF-8 PARLANCE_AUDIO=null ";
    int status = 0;
    Result r;
    // Standard output comes back from RunCommand while standard error goes to a file, so the two
    // can be checked apart. Standard input is a file even when `stdinText` is empty, so a program
    // that reads it meets the end at once instead of waiting on a terminal. `wrapper` has to end
    // in a space, because the quoted program path follows it directly.
    r.out = RunCommand(env + wrapper + "'" + program.File("parlance") + "' " + args + " <'" +
                           scratch.File("in") + "' 2>'" + scratch.File("err") + "'",
                       &status);
    r.status = WIFEXITED(status) ? WEXITSTATUS(status) : -1;
    r.err = ReadTextFile(scratch.File("err"));
    return r;
}

// soxi -D prints a length in seconds as a bare number. If it prints none, std::stod throws, so an
// absent or unreadable file fails the test rather than counting as 0 seconds.
double Seconds(const std::string& aiff) {
    return std::stod(RunCommand("soxi -D '" + aiff + "'"));
}

TEST(CommandLineE2E, HelpVersionAndVoices) {
    ProgramCopy program;
    Result help = RunParlance(program, "--help");
    EXPECT_EQ(help.status, 0);
    EXPECT_NE(help.out.find("--export FILE OUT.mp3"), std::string::npos);
    EXPECT_NE(help.out.find("--subtitles srt|lrc"), std::string::npos);

    Result version = RunParlance(program, "--version");
    EXPECT_EQ(version.status, 0);
    EXPECT_EQ(version.out, "Parlance Linux 2.0\n");

    // The list has one line for a voice: its position, a tab, its name. The position is what
    // --voice accepts as a number.
    Result voices = RunParlance(program, "--list-voices");
    ASSERT_EQ(voices.status, 0) << voices.err;
    std::istringstream lines(voices.out);
    std::string first;
    std::getline(lines, first);
    EXPECT_EQ(first, "0\teSpeak NG \u2014 English (America)");
    int count = 1;
    std::vector<std::string> flite;
    for (std::string line; std::getline(lines, line);) {
        // rfind with a start of 0 matches at the beginning of the line or not at all. The tab is
        // part of the prefix, so position 1 cannot be mistaken for 10.
        EXPECT_EQ(line.rfind(std::to_string(count) + "\t", 0), 0u) << line;
        const std::string name = line.substr(line.find('\t') + 1);
        // espeak-ng's voices first, so that stored positions keep their meaning.
        if (name.rfind("Flite", 0) == 0)
            flite.push_back(name);
        else
            EXPECT_TRUE(flite.empty()) << line;
        ++count;
    }
    EXPECT_GT(count, 50);
    const std::vector<std::string> expected = {
        "Flite \u2014 slt (US English, female)", "Flite \u2014 rms (US English, male)",
        "Flite \u2014 awb (Scottish English, male)", "Flite \u2014 kal16 (US English, male)"};
    // Comparing the vectors checks names, number and order together. Other tests rely on kal16
    // being the last of the four.
    EXPECT_EQ(flite, expected);
}

TEST(CommandLineE2E, ExportWritesAnAiffAtTheRequestedSpeed) {
    ProgramCopy program;
    TempDir dir;
    const std::string text =
        "Parlance reads text aloud. The word being spoken is marked and the text already read "
        "turns blue.\n";
    WriteTextFile(dir.File("in.txt"), text);

    // The options follow the export here and precede it in the next run, so both orders on the
    // command line are covered.
    Result slow = RunParlance(program, "--export '" + dir.File("in.txt") + "' '" +
                                           dir.File("slow.aiff") + "' --speed -10");
    ASSERT_EQ(slow.status, 0) << slow.err;
    Result fast = RunParlance(program, "--speed 10 --voice 0 --export '" + dir.File("in.txt") +
                                           "' '" + dir.File("fast.aiff") + "'");
    ASSERT_EQ(fast.status, 0) << fast.err;
    const double slowSeconds = Seconds(dir.File("slow.aiff"));
    const double fastSeconds = Seconds(dir.File("fast.aiff"));
    EXPECT_GT(fastSeconds, 1.0);
    // The speeds differ by a factor of six. The bound asks for 2.5, which leaves room for pauses
    // and anything else that does not shrink in step with the speed.
    EXPECT_GT(slowSeconds, 2.5 * fastSeconds) << "60 wpm against 360 wpm";

    // A dash in place of the input file makes the export read the text from standard input.
    Result fromStdin = RunParlance(program, "--export - '" + dir.File("stdin.aiff") + "'", text);
    ASSERT_EQ(fromStdin.status, 0) << fromStdin.err;
    EXPECT_GT(Seconds(dir.File("stdin.aiff")), 1.0);
}

TEST(CommandLineE2E, ExportSpeaksWithAFliteVoiceChosenByName) {
    ProgramCopy program;
    TempDir dir;
    WriteTextFile(
        dir.File("in.txt"),
        "Every chapter ends with a short summary of what was said and what comes next.\n");
    // The same voice by its whole name and by its short one. The whole name holds spaces and
    // parentheses, so it carries shell quotes of its own.
    struct Case {
        const char* voice;
        const char* file;
    } cases[] = {{"'Flite \u2014 slt (US English, female)'", "full.aiff"}, {"slt", "short.aiff"}};
    std::vector<double> seconds;
    for (const Case& c : cases) {
        Result r = RunParlance(program, std::string("--voice ") + c.voice + " --export '" +
                                            dir.File("in.txt") + "' '" + dir.File(c.file) + "'");
        ASSERT_EQ(r.status, 0) << r.err;
        seconds.push_back(Seconds(dir.File(c.file)));
    }
    // Fifteen words at about 160 words a minute.
    EXPECT_GT(seconds[0], 15 * 60.0 / 220);
    // The two bounds are 220 and 110 words a minute: 15 * 60 / 220 is about 4.1 seconds and 15 *
    // 60 / 110 about 8.2, with the expected 5.6 seconds between them. A fallback to a voice of
    // very different pace, or a cut-off export, falls outside.
    EXPECT_LT(seconds[0], 15 * 60.0 / 110);
    // Equal lengths to within 10 ms show that both spellings chose the same voice.
    EXPECT_NEAR(seconds[1], seconds[0], 0.01);
}

TEST(CommandLineE2E, ExportReadsDocumentsByTheirContent) {
    ProgramCopy program;
    TempDir dir;
    // An EPUB named .txt: the content decides.
    WriteEpub(dir.File("book.txt"), {"<h1>One</h1><p>Parlance reads books aloud.</p>"});
    Result r = RunParlance(
        program, "--export '" + dir.File("book.txt") + "' '" + dir.File("book.aiff") + "'");
    ASSERT_EQ(r.status, 0) << r.err;
    EXPECT_GT(Seconds(dir.File("book.aiff")), 1.0);

    // The header marks the file as a PDF but nothing usable follows. The program has to report
    // damage and must not read the bytes aloud as plain text.
    WriteTextFile(dir.File("broken.pdf"), "%PDF-1.4\nnot really\n");
    Result broken = RunParlance(program, "--say '" + dir.File("broken.pdf") + "'");
    EXPECT_EQ(broken.status, 1);
    EXPECT_NE(broken.err.find("broken.pdf"), std::string::npos) << broken.err;
    EXPECT_NE(broken.err.find("damaged"), std::string::npos) << broken.err;
    EXPECT_EQ(std::count(broken.err.begin(), broken.err.end(), '\n'), 1) << broken.err;
}

// Reserving the final size first matters for the largest use below, where 2,500,000 copies of a
// 20-byte row make a 50 MB page.
std::string Repeat(const std::string& s, size_t n) {
    std::string out;
    out.reserve(s.size() * n);
    for (size_t i = 0; i < n; ++i) out += s;
    return out;
}

TEST(CommandLineE2E, CraftedDocumentsExportOrAreRefusedUnderAMemoryCap) {
    ProgramCopy program;
    TempDir dir;
    // Each took gigabytes or the stack of the exporting process.
    struct Case {
        // The name's extension goes with the kind of markup in `bytes`, and it also labels the
        // case in failure messages.
        const char* name;
        std::string bytes;
    } cases[] = {
        {"deep.html", Repeat("<span>", 200000) + "deep text" + Repeat("</span>", 200000)},
        {"unclosed.html", Repeat("<div>", 20000) + "unclosed text"},
        {"cells.html", Repeat("<table><tr><td>", 8000) + "cell text"},
        {"block.md", Repeat("<div>", 20000) + "\n\nmarkdown text\n"},
    };
    // The sanitizers' shadow memory leaves no room for an address-space cap.
    const std::string cap =
        AddressCapUnavailable() ? "" : "prlimit --as=" + std::to_string(size_t(2) << 30) + " ";
    // The cap is 2 GiB of address space, 2147483648 bytes. The shift is done in size_t because
    // that value does not fit in an int. Where the cap cannot be used, the prefix is empty and the
    // documents still have to export.
    for (const Case& c : cases) {
        WriteTextFile(dir.File(c.name), c.bytes);
        const Result r = RunParlance(
            program, "--export '" + dir.File(c.name) + "' '" + dir.File("out.aiff") + "'", "", cap);
        EXPECT_EQ(r.status, 0) << c.name << ": " << r.err;
        // The cases share out.aiff, so after a failed run the file there could be the previous
        // case's. The length is looked at just when this run succeeded.
        if (r.status == 0) {
            EXPECT_GT(Seconds(dir.File("out.aiff")), 0.4) << c.name;
        }
    }
    // The rest depends on memory running out, which takes a cap. Without one the page might simply
    // be read, and the expected refusal would not come.
    if (AddressCapUnavailable()) return;
    // A page whose tree will not fit (a table is parsed in one piece): one line and status 1,
    // not an abort.
    WriteTextFile(dir.File("paragraphs.html"),
                  "<table>" + Repeat("<tr><td>a</td></tr>\n", 2500000) + "</table>");
    // Half the cap of the cases above, 1 GiB, for about 50 MB of markup. The program itself has to
    // fit under it too, since it must live on to report the failure.
    const Result refused = RunParlance(
        program,
        "--export '" + dir.File("paragraphs.html") + "' '" + dir.File("refused.aiff") + "'", "",
        "prlimit --as=" + std::to_string(size_t(1) << 30) + " ");
    EXPECT_EQ(refused.status, 1) << refused.err;
    EXPECT_EQ(refused.err,
              "parlance: \"" + dir.File("paragraphs.html") +
                  "\" cannot be opened: reading it failed. The document is damaged or needs "
                  "more memory than Parlance allows.\n");
    // The refusal comes without leaving an output file behind, not even an empty one.
    EXPECT_FALSE(fs::exists(dir.File("refused.aiff")));
}

// Seconds from the start of the file at which sound begins after at least `gap` seconds of
// silence, for every such start (10 ms windows).
std::vector<double> SoundOnsets(const std::string& path, double gap) {
    // libsndfile wants the format field to be zero when a file is opened for reading, hence the
    // braces.
    SF_INFO info{};
    SNDFILE* f = sf_open(path.c_str(), SFM_READ, &info);
    EXPECT_NE(f, nullptr) << path;
    // EXPECT_NE records the failure but carries on, and ASSERT_NE cannot be used in a function
    // that returns a value, so the null handle needs its own way out.
    if (!f) return {};
    // A hundredth of a second of samples; at 22050 Hz that is 220. The reads below count samples
    // rather than frames, so the times hold for a mono file.
    const int window = info.samplerate / 100;
    std::vector<float> buf(static_cast<size_t>(window));
    std::vector<double> onsets;
    // Counted in windows: a gap of 0.15 gives 15. Starting at the full count lets sound in the
    // very first window be reported as an onset at 0.0.
    int quiet = static_cast<int>(gap * 100);  // the file's start counts as after silence
    // A short read ends the loop, so a last piece of less than 10 ms is not examined.
    for (int w = 0; sf_read_float(f, buf.data(), window) == window; ++w) {
        double energy = 0;
        for (float x : buf) energy += double(x) * x;
        // The root mean square of the window, against one hundredth of full scale (samples read as
        // float run from -1 to 1). Faint noise below that counts as silence.
        const bool loud = std::sqrt(energy / window) > 0.01;
        // The window's number gives its start time: window 37 begins at 0.37 s. Sound that resumes
        // after a shorter silence, such as one inside a word, is no onset.
        if (loud && quiet >= gap * 100) onsets.push_back(w / 100.0);
        quiet = loud ? 0 : quiet + 1;
    }
    sf_close(f);
    return onsets;
}

// Reads the fixed columns of HH:MM:SS,mmm, so 00:01:02,345 gives 60 + 2 + 0.345 = 62.345. Given a
// whole cue line it takes the start time, because what follows the arrow lies beyond column 12.
double ParseSrtTime(const std::string& t) {
    return std::stoi(t.substr(0, 2)) * 3600 + std::stoi(t.substr(3, 2)) * 60 +
           std::stoi(t.substr(6, 2)) + std::stoi(t.substr(9, 3)) / 1000.0;
}

TEST(CommandLineE2E, SubtitlesStartEachSentenceWhereItsSoundStarts) {
    ProgramCopy program;
    TempDir dir;
    WriteTextFile(dir.File("in.txt"),
                  "The first sentence is here. A second one follows it!\nAnd a third ends it.\n");
    Result srt = RunParlance(program, "--export '" + dir.File("in.txt") + "' '" +
                                          dir.File("talk.wav") + "' --subtitles srt");
    ASSERT_EQ(srt.status, 0) << srt.err;
    // The subtitles land beside the audio under the same name, with the extension swapped.
    const std::string cues = ReadTextFile(dir.File("talk.srt"));
    std::vector<double> starts;
    std::istringstream lines(cues);
    for (std::string line; std::getline(lines, line);)
        if (line.find(" --> ") != std::string::npos) starts.push_back(ParseSrtTime(line));
    // One cue for each of the three sentences, although two of them share a line of the text. This
    // must hold before the comparison below indexes `starts`.
    ASSERT_EQ(starts.size(), 3u) << cues;
    EXPECT_NE(cues.find("\nA second one follows it!\n"), std::string::npos) << cues;
    // Sentences are apart by a pause; each cue begins within 50 ms of its sentence's sound.
    const std::vector<double> onsets = SoundOnsets(dir.File("talk.wav"), 0.15);
    // Too few onsets would make the loop read past the end, and a pause of 0.15 s inside a
    // sentence would pair cues with the wrong sounds.
    ASSERT_EQ(onsets.size(), 3u);
    for (size_t i = 0; i < 3; ++i) EXPECT_NEAR(starts[i], onsets[i], 0.05) << "cue " << i + 1;

    Result lrc = RunParlance(program, "--export '" + dir.File("in.txt") + "' '" +
                                          dir.File("talk.mp3") + "' --subtitles lrc");
    ASSERT_EQ(lrc.status, 0) << lrc.err;
    const std::string words = ReadTextFile(dir.File("talk.lrc"));
    // One line for each sentence, with no header lines.
    EXPECT_EQ(std::count(words.begin(), words.end(), '\n'), 3) << words;
    // A word enclosed by angle-bracket tags shows that the file marks single words and not just
    // whole lines.
    EXPECT_NE(words.find(">A <"), std::string::npos) << words;
    EXPECT_FALSE(FileExists(dir.File("talk.srt.part")));
}

TEST(CommandLineE2E, EveryAudioFormatIsWrittenAndAnUnknownOneRefused) {
    ProgramCopy program;
    TempDir dir;
    WriteTextFile(dir.File("in.txt"), "Parlance writes this into six kinds of audio file.\n");
    // Zero means no length has been measured yet. The first format in the list, aiff, sets the
    // length the others are held to.
    double aiffSeconds = 0;
    for (const char* ext : {"aiff", "wav", "flac", "ogg", "opus", "mp3"}) {
        const std::string out = dir.File(std::string("talk.") + ext);
        Result r = RunParlance(program, "--export '" + dir.File("in.txt") + "' '" + out + "'");
        ASSERT_EQ(r.status, 0) << ext << ": " << r.err;
        SF_INFO info{};
        SNDFILE* f = sf_open(out.c_str(), SFM_READ, &info);
        ASSERT_NE(f, nullptr) << ext;
        sf_close(f);
        // `info` is the test's own copy of the header data, so it can still be used after the file
        // is closed.
        const double seconds = double(info.frames) / info.samplerate;
        if (aiffSeconds == 0) aiffSeconds = seconds;
        // Compressed formats may pad the sound to whole blocks, so the lengths agree to 60 ms and
        // not exactly.
        EXPECT_NEAR(seconds, aiffSeconds, 0.06) << ext;
    }
    Result bad = RunParlance(
        program, "--export '" + dir.File("in.txt") + "' '" + dir.File("talk.m4a") + "'");
    // An extension that names no known format counts as a bad argument, status 2. Files that fail
    // to open or to be written give 1.
    EXPECT_EQ(bad.status, 2);
    EXPECT_NE(bad.err.find("talk.m4a"), std::string::npos) << bad.err;
    EXPECT_EQ(std::count(bad.err.begin(), bad.err.end(), '\n'), 1) << bad.err;
    EXPECT_FALSE(FileExists(dir.File("talk.m4a")));
}

TEST(CommandLineE2E, UnreadableOrUnwritableFilesExitWithOne) {
    ProgramCopy program;
    TempDir dir;
    WriteTextFile(dir.File("in.txt"), "hello\n");
    WriteTextFile(dir.File("old.aiff"), "keep me");
    std::filesystem::create_directory(dir.File("folder.aiff"));

    // `named` is the part of the path the error must mention, so the user learns which of the two
    // files is at fault. The cases are a missing input, a folder as input, an output in a folder
    // that does not exist, and a folder as output.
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
    // Taken before the first run, so the comparison at the end covers the refused runs and the
    // successful one alike.
    const std::string settings = ReadTextFile(program.File("Settings.xml"));
    // Speed 11 is one past the 10 that other tests use successfully, and voice 100000 lies far
    // beyond the end of the list. Both come with a valid --say, so the bad value alone causes the
    // refusal.
    for (const char* args : {"--speed 11 --say -", "--frobnicate", "--voice 100000 --say -"}) {
        Result r = RunParlance(program, args, "hello");
        EXPECT_EQ(r.status, 2) << args;
        EXPECT_EQ(std::count(r.err.begin(), r.err.end(), '\n'), 1) << r.err;
    }
    Result said = RunParlance(program, "--say -", "Hi.");
    EXPECT_EQ(said.status, 0) << said.err;
    EXPECT_EQ(ReadTextFile(program.File("Settings.xml")), settings);
}

// The file's text when short, else its size: a test failure must not print megabytes.
std::string Summary(const std::string& path) {
    const std::string bytes = ReadTextFile(path);
    return bytes.size() < 100 ? bytes : std::to_string(bytes.size()) + " bytes";
}

// Each twelfth step adds "sentence ends." and a line break, the others a single word. Words(20000)
// thus has 1666 line ends and 21666 words, about an hour of speech at 360 words a minute, which
// leaves time to interrupt the export.
std::string Words(int count) {
    std::string text;
    for (int i = 0; i < count; ++i) text += (i % 12 == 11) ? "sentence ends.\n" : "word ";
    return text;
}

std::vector<std::string> PartFiles(const std::string& folder) {
    std::vector<std::string> parts;
    for (const auto& e : fs::directory_iterator(folder)) {
        const std::string name = e.path().filename();
        // The length test comes first because the subtraction would wrap around for names shorter
        // than five characters. A file called just ".part" is not counted.
        if (name.size() > 5 && name.compare(name.size() - 5, 5, ".part") == 0)
            parts.push_back(name);
    }
    return parts;
}

// Waits until an export has its temporary file in `folder` with sound in it.
bool WaitForPartFile(const std::string& folder, pid_t pid) {
    // A steady clock, so that a change of the system time neither shortens nor stretches the
    // minute.
    const auto end = std::chrono::steady_clock::now() + std::chrono::seconds(60);
    while (std::chrono::steady_clock::now() < end) {
        for (const std::string& name : PartFiles(folder)) {
            std::error_code ec;
            // More than 100000 bytes is far beyond a file header, so sound is being written by
            // then.
            if (fs::file_size(folder + "/" + name, ec) > 100000) return true;
        }
        // The export ended before it could be caught at work. This call also reaps the process, so
        // after false a caller must not signal or wait for the pid again; the tests stop there
        // with an ASSERT.
        if (::waitpid(pid, nullptr, WNOHANG) == pid) return false;
        std::this_thread::sleep_for(std::chrono::milliseconds(5));
    }
    return false;
}

TEST(CommandLineE2E, ExportWritesOnlyARegularFileOrANewNameNeverItsInput) {
    ProgramCopy program;
    TempDir dir;
    const std::string text = "Hello from the export.\n";
    WriteTextFile(dir.File("in.txt"), text);
    WriteTextFile(dir.File("real.aiff"), "old audio");
    // The extension of this link passes the format check, so the refusal has to come from finding
    // out that the link leads back to the input.
    fs::create_symlink(dir.File("in.txt"), dir.File("input-link.aiff"));
    fs::create_symlink(dir.File("real.aiff"), dir.File("link.aiff"));
    fs::create_symlink("/dev/null", dir.File("null.aiff"));
    ASSERT_EQ(::mkfifo(dir.File("pipe.aiff").c_str(), 0600), 0);
    // Making a device node takes root. Other users get the null.aiff case a second time in its
    // place.
    const bool root = ::geteuid() == 0;
    if (root) {
        // Device 1, 7 is /dev/full on Linux. Here the output path is itself a device, while
        // null.aiff reaches one through a link.
        ASSERT_EQ(::mknod(dir.File("full.aiff").c_str(), S_IFCHR | 0666, makedev(1, 7)), 0);
    }

    struct Case {
        std::string output;
        const char* says;  // in the one line of the refusal
    } refused[] = {
        {"input-link.aiff", "it is the text file being exported"},
        {"pipe.aiff", "it is a pipe"},
        {"null.aiff", "it is a device"},
        {root ? "full.aiff" : "null.aiff", "it is a device"},
    };
    for (const Case& c : refused) {
        Result r = RunParlance(
            program, "--export '" + dir.File("in.txt") + "' '" + dir.File(c.output) + "'");
        EXPECT_EQ(r.status, 1) << c.output;
        EXPECT_NE(r.err.find(c.output + ": " + c.says), std::string::npos) << r.err;
        EXPECT_EQ(std::count(r.err.begin(), r.err.end(), '\n'), 1) << r.err;
    }
    // The text file itself names no audio format: refused as a bad argument before anything.
    Result self =
        RunParlance(program, "--export '" + dir.File("in.txt") + "' '" + dir.File("in.txt") + "'");
    EXPECT_EQ(self.status, 2) << self.err;
    EXPECT_NE(self.err.find("in.txt"), std::string::npos) << self.err;
    EXPECT_EQ(Summary(dir.File("in.txt")), text);
    // A finished export that was renamed over its target would have replaced the pipe, the link or
    // the device with a regular file, so their kinds are checked as well.
    EXPECT_TRUE(fs::is_fifo(dir.File("pipe.aiff")));
    EXPECT_TRUE(fs::is_symlink(dir.File("null.aiff")));
    if (root) {
        EXPECT_TRUE(fs::is_character_file(dir.File("full.aiff")));
    }

    // A link to a regular file is written through, as text saves do; the link stays.
    Result linked = RunParlance(
        program, "--export '" + dir.File("in.txt") + "' '" + dir.File("link.aiff") + "'");
    ASSERT_EQ(linked.status, 0) << linked.err;
    EXPECT_TRUE(fs::is_symlink(dir.File("link.aiff")));
    // The sound arrived in the file behind the link. Its former content, "old audio", has no
    // length that soxi could print.
    EXPECT_GT(Seconds(dir.File("real.aiff")), 0.5);

    // A name of 250 bytes: the temporary name must not push it past the system's limit.
    const std::string longName = std::string(245, 'L') + ".aiff";
    Result longer =
        RunParlance(program, "--export '" + dir.File("in.txt") + "' '" + dir.File(longName) + "'");
    ASSERT_EQ(longer.status, 0) << longer.err;
    EXPECT_GT(Seconds(dir.File(longName)), 0.5);
    // Looks at the folder after the refused and the successful exports together.
    EXPECT_TRUE(PartFiles(dir.Path()).empty());
}

TEST(CommandLineE2E, InterruptedExportLeavesNoTemporaryFileAndTheOldFileWhole) {
    ProgramCopy program;
    TempDir dir;
    WriteTextFile(dir.File("book.txt"), Words(20000));
    for (int signal : {SIGINT, SIGTERM, SIGHUP}) {
        SCOPED_TRACE(strsignal(signal));
        // Written anew for each signal, so each round has its own old file to lose.
        WriteTextFile(dir.File("book.aiff"), "the old recording");
        // Started by Launch and not through RunParlance, because the test needs the pid to send
        // the signal to while the export is running.
        const pid_t pid = program.Launch(
            {"--export", dir.File("book.txt"), dir.File("book.aiff"), "--speed", "10"});
        ASSERT_TRUE(WaitForPartFile(dir.Path(), pid)) << "the export never got under way";
        ASSERT_EQ(::kill(pid, signal), 0);
        int status = 0;
        ASSERT_TRUE(program.WaitExit(pid, 30000, &status));
        // The process must end by the signal itself, not by an ordinary exit with some code, so
        // that whoever started it can tell it was interrupted.
        EXPECT_TRUE(WIFSIGNALED(status) && WTERMSIG(status) == signal) << status;
        EXPECT_TRUE(PartFiles(dir.Path()).empty());
        EXPECT_EQ(Summary(dir.File("book.aiff")), "the old recording");
    }

    // A kill that cannot be caught leaves its temporary file; the next export of the same
    // target removes it once it is a minute old.
    const pid_t pid =
        program.Launch({"--export", dir.File("book.txt"), dir.File("book.aiff"), "--speed", "10"});
    ASSERT_TRUE(WaitForPartFile(dir.Path(), pid));
    ASSERT_EQ(::kill(pid, SIGKILL), 0);
    ASSERT_TRUE(program.WaitExit(pid, 30000));
    const std::vector<std::string> left = PartFiles(dir.Path());
    // Exactly one file, which also shows that the interrupted rounds before left nothing behind.
    ASSERT_EQ(left.size(), 1u);
    // Access time and modification time, both set two minutes back. That passes the one-minute age
    // without the test having to wait for it.
    const timeval longAgo[2] = {{::time(nullptr) - 120, 0}, {::time(nullptr) - 120, 0}};
    ASSERT_EQ(::utimes(dir.File(left[0]).c_str(), longAgo), 0);
    // A single word keeps this export quick; what matters is that it has the same target as the
    // killed one.
    WriteTextFile(dir.File("short.txt"), "Short.\n");
    Result next = RunParlance(
        program, "--export '" + dir.File("short.txt") + "' '" + dir.File("book.aiff") + "'");
    ASSERT_EQ(next.status, 0) << next.err;
    // Neither the aged file nor this export's own temporary file remains.
    EXPECT_TRUE(PartFiles(dir.Path()).empty());
}

TEST(CommandLineE2E, FullDiskFailsWithOneLineAndLeavesTheOldFile) {
    SmallDisk disk(512);
    // Mounting needs rights an ordinary user lacks, so the test is skipped there and not failed.
    if (!disk.Mounted()) GTEST_SKIP() << kNeedsRootToMount;
    ProgramCopy program;
    TempDir dir;
    WriteTextFile(dir.File("book.txt"), Words(3000));
    // The old recording sits on the small disk, so the export has to write on that disk to replace
    // it.
    WriteTextFile(disk.File("book.aiff"), "the old recording");
    // The disk fills half-way; then a disk full before the export begins.
    for (bool fillFirst : {false, true}) {
        // The second round reuses the disk after the failed first export. Filling it now leaves no
        // room even for the start of a file.
        if (fillFirst) disk.Fill();
        Result r = RunParlance(
            program, "--export '" + dir.File("book.txt") + "' '" + disk.File("book.aiff") + "'");
        EXPECT_EQ(r.status, 1) << fillFirst;
        EXPECT_NE(r.err.find("book.aiff: No space left on device"), std::string::npos) << r.err;
        EXPECT_EQ(std::count(r.err.begin(), r.err.end(), '\n'), 1) << r.err;
        EXPECT_EQ(Summary(disk.File("book.aiff")), "the old recording");
        // A partial file left here would keep the user's disk full after the failure.
        EXPECT_TRUE(PartFiles(disk.Path()).empty()) << fillFirst;
    }
}

TEST(CommandLineE2E, OutputThatCannotBeWrittenExitsWithOne) {
    ProgramCopy program;
    for (const char* action : {"--help", "--version", "--list-voices"}) {
        int status = 0;
        // Writes to /dev/full fail with "no space left". Output is commonly buffered, so the error
        // may show up just when the buffer is flushed, and the program has to notice it before it
        // picks its exit status.
        RunCommand("env -u DISPLAY PARLANCE_AUDIO=null '" + program.File("parlance") + "' " +
                       action + " >/dev/full 2>/dev/null",
                   &status);
        EXPECT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 1) << action << " " << status;
        // The same action with working output succeeds, so the status of 1 above came from the
        // failed write.
        Result fine = RunParlance(program, action);
        EXPECT_EQ(fine.status, 0) << action;
    }
}

}  // namespace

namespace {

// The system's voices through a speech-dispatcher of the test's own.
TEST(CommandLineE2E, SystemVoicesAreListedSpeakAloudAndRefuseToExport) {
    PrivateSpeechDispatcher service;
    std::string error;
    // Nothing below makes sense without the service, so a failed start ends the test with the
    // service's own message.
    ASSERT_TRUE(service.Start(&error)) << error;
    ProgramCopy program;
    TempDir dir;

    Result voices = RunParlance(program, "--list-voices");
    ASSERT_EQ(voices.status, 0) << voices.err;
    const std::string american = "\tSystem \u2014 English (America) (espeak-ng)\n";
    const size_t system = voices.out.find(american);
    ASSERT_NE(system, std::string::npos) << voices.out;
    // The built-in voices keep their place ahead of the system's. Position 134 is the last of the
    // four Flite voices, which puts slt at 131 and the eSpeak NG voices at 0 to 130. If the line
    // were missing, find would return npos, the largest value, and the check would fail too.
    EXPECT_LT(voices.out.find("134\tFlite \u2014 kal16 (US English, male)\n"), system);
    EXPECT_NE(voices.out.find("\tSystem \u2014 kal16 (flite)\n"), std::string::npos);

    WriteTextFile(dir.File("in.txt"), "The system voice says this aloud.\n");
    // Two voices called kal16: the message names both, so the user can pick one.
    Result both = RunParlance(program, "--voice kal16 --say '" + dir.File("in.txt") + "'");
    EXPECT_EQ(both.status, 2);
    // An ambiguous name must not be reported as an unknown one.
    EXPECT_EQ(both.err.find("names no voice"), std::string::npos) << both.err;
    EXPECT_NE(both.err.find("parlance: --voice 'kal16' fits 2 voices: 134 \"Flite \u2014 kal16 "
                            "(US English, male)\", "),
              std::string::npos)
        << both.err;
    // The system voice's position is left out of the expected text; the Flite voice's 134 is
    // checked above.
    EXPECT_NE(both.err.find("\"System \u2014 kal16 (flite)\"; give the position or the whole "
                            "name\n"),
              std::string::npos)
        << both.err;
    Result spoken = RunParlance(program,
                                "--voice 'System \u2014 English (America) (espeak-ng)' "
                                "--say '" +
                                    dir.File("in.txt") + "'");
    EXPECT_EQ(spoken.status, 0) << spoken.err;

    Result exported =
        RunParlance(program, "--voice 'System \u2014 English (America) (espeak-ng)' --export '" +
                                 dir.File("in.txt") + "' '" + dir.File("out.aiff") + "'");
    // Status 1 and not 2: the arguments are valid and the voice exists, but the file cannot be
    // produced with it.
    EXPECT_EQ(exported.status, 1);
    EXPECT_EQ(exported.err, "parlance: cannot write " + dir.File("out.aiff") +
                                ": system voices only speak aloud: choose an eSpeak NG or Flite "
                                "voice to save speech to a file\n");
    EXPECT_FALSE(FileExists(dir.File("out.aiff")));
    EXPECT_FALSE(FileExists(dir.File("out.aiff.part")));

    service.Stop();
    // The next listing has to run with no service alive, or the voices could still be found.
    EXPECT_FALSE(service.AnyRunning());
    // Without the service its voices are simply not there.
    Result without = RunParlance(program, "--list-voices");
    ASSERT_EQ(without.status, 0) << without.err;
    EXPECT_EQ(without.out.find("System"), std::string::npos);
    // The built-in voices keep their positions whether or not the service is there, so a stored
    // number still means the same voice.
    EXPECT_NE(without.out.find("134\tFlite"), std::string::npos);
}

}  // namespace
