// Piper's voices through the real program's command line, with the test data folder's voices.
#include <gtest/gtest.h>

#include <sndfile.h>
#include <sys/wait.h>

#include <filesystem>
#include <regex>
#include <string>

#include "tests/support/e2e.h"
#include "tests/support/temp_dir.h"

namespace fs = std::filesystem;

namespace {

// The full name as the program lists it. The tests also pass it to --voice, so a change in how the
// label is built has to be followed here.
const char kLjspeech[] = "Piper \u2014 English (United States), ljspeech, medium";

struct Result {
    int status = -1;
    std::string out;
    std::string err;
};

// The program copy without a display, its voices in `data` (the test data folder by default).
Result RunProgram(ProgramCopy& program, const std::string& args,
                  const std::string& data = PARLANCE_PIPER_DATA) {
    // Holds standard error apart from standard output, so that the listing in out can be compared
    // as a whole.
    TempDir scratch;
    int status = 0;
    Result r;
    r.out = RunCommand("env -u DISPLAY HOME='" + program.Home() + "' XDG_DATA_HOME='" + data +
                           "' LC_ALL=C.UTF-8 PARLANCE_AUDIO=null '" + program.File("parlance") +
                           "' " + args + " </dev/null 2>'" + scratch.File("err") + "'",
                       &status);
    // WEXITSTATUS has a meaning only after a normal exit; otherwise -1 is reported.
    r.status = WIFEXITED(status) ? WEXITSTATUS(status) : -1;
    r.err = ReadTextFile(scratch.File("err"));
    return r;
}

// Takes the length from the frame count libsndfile reports on opening, without decoding. A file
// that does not open records a failure and gives 0, which also misses the lower bounds the callers
// set.
double Seconds(const std::string& audio) {
    SF_INFO info{};
    SNDFILE* f = sf_open(audio.c_str(), SFM_READ, &info);
    EXPECT_NE(f, nullptr) << audio;
    if (!f) return 0;
    sf_close(f);
    return static_cast<double>(info.frames) / info.samplerate;
}

TEST(PiperCommandLine, ListsThePiperVoicesAfterTheOthers) {
    ProgramCopy program;
    const Result voices = RunProgram(program, "--list-voices");
    ASSERT_EQ(voices.status, 0) << voices.err;
    for (const std::string& name :
         {std::string(kLjspeech), std::string("Piper \u2014 English (United States), john, medium"),
          std::string("Piper \u2014 English (Great Britain), cori, high")}) {
        // The tab and the newline tie the match to a complete last field, so a longer name that
        // merely contains this one does not count.
        const size_t at = voices.out.find("\t" + name + "\n");
        EXPECT_NE(at, std::string::npos) << name << "\n" << voices.out;
        // If the Flite voice were missing, find would give npos and no position could be greater,
        // so the check fails then too.
        EXPECT_GT(at, voices.out.find("\tFlite \u2014 ")) << name;
    }
    // Without Piper's environment there are no Piper voices, and nothing else changes.
    TempDir empty;
    const Result none = RunProgram(program, "--list-voices", empty.Path());
    ASSERT_EQ(none.status, 0) << none.err;
    EXPECT_EQ(none.out.find("Piper"), std::string::npos);
    // The list without Piper must be the exact beginning of the full one. That proves both that
    // the Piper voices come last and that the other lines are unchanged.
    EXPECT_EQ(none.out, voices.out.substr(0, none.out.size()));
}

TEST(PiperCommandLine, ExportsMp3WithSubtitlesInTime) {
    ProgramCopy program;
    TempDir dir;
    WriteTextFile(dir.File("in.txt"),
                  "Natural voices read this. Every word is marked, and the subtitles follow.\n"
                  "A second paragraph ends the text.\n");
    const Result r =
        RunProgram(program, "--export '" + dir.File("in.txt") + "' '" + dir.File("out.mp3") +
                                "' --subtitles srt --voice '" + kLjspeech + "'");
    ASSERT_EQ(r.status, 0) << r.err;
    // The bounds are wide because the exact length depends on the voice; they only rule out
    // missing or runaway speech.
    const double seconds = Seconds(dir.File("out.mp3"));
    EXPECT_GT(seconds, 4.0);
    EXPECT_LT(seconds, 15.0);
    const std::string srt = ReadTextFile(dir.File("out.srt"));
    // Group 1 is the cue number, 2 to 5 the start, 6 to 9 the end and 10 the text. Only cues with
    // a single line of text match.
    const std::regex cue(
        R"((\d+)\n(\d\d):(\d\d):(\d\d),(\d\d\d) --> (\d\d):(\d\d):(\d\d),(\d\d\d)\n([^\n]+)\n)");
    std::vector<std::string> lines;
    double last_end = 0;
    for (std::sregex_iterator it(srt.begin(), srt.end(), cue), end; it != end; ++it) {
        // Turns the four groups from k on into seconds: "00:00:02,500" gives 2.5. So at(2) is the
        // start of the cue and at(6) its end.
        auto at = [&](int k) {
            return std::stoi((*it)[k]) * 3600 + std::stoi((*it)[k + 1]) * 60 +
                   std::stoi((*it)[k + 2]) + std::stoi((*it)[k + 3]) / 1000.0;
        };
        // Cues may touch but not overlap; the millisecond of slack absorbs rounding in the
        // doubles.
        EXPECT_GE(at(2), last_end - 0.001) << srt;
        EXPECT_GT(at(6), at(2)) << srt;
        last_end = at(6);
        lines.push_back((*it)[10]);
    }
    // Comparing the whole vector checks the order and number of cues as well: one for each
    // sentence, with the comma inside the second sentence not splitting it.
    EXPECT_EQ(lines, (std::vector<std::string>{"Natural voices read this.",
                                               "Every word is marked, and the subtitles follow.",
                                               "A second paragraph ends the text."}))
        << srt;
    // The last cue must end with the audio, so marks that drift over the text are caught here.
    EXPECT_NEAR(last_end, seconds, 0.2);
}

// Builds its own data folder with one damaged and one whole Piper voice, and checks that the
// failure stays with the damaged one.
TEST(PiperCommandLine, ADamagedVoiceSaysSoAndTheOtherVoicesSpeakOn) {
    ProgramCopy program;
    TempDir data;
    const fs::path voices = fs::path(data.Path()) / "parlance/voices";
    fs::create_directories(voices);
    // The piper folder is only linked, since nothing in it is altered, while the voices folder is
    // a real one so that the damage never reaches the shared test data.
    fs::create_symlink(fs::path(PARLANCE_PIPER_DATA) / "parlance/piper",
                       fs::path(data.Path()) / "parlance/piper");
    const fs::path real = fs::path(PARLANCE_PIPER_DATA) / "parlance/voices";
    fs::copy_file(real / "en_US-john-medium.onnx.json", voices / "en_US-john-medium.onnx.json");
    fs::copy_file(real / "en_US-john-medium.onnx", voices / "en_US-john-medium.onnx");
    // The damaged voice: the start of a model and its configuration.
    const std::string model = ReadTextFile((real / "en_US-ljspeech-medium.onnx").string());
    // The first 100000 bytes leave a file of the right name beside a complete configuration, so
    // the voice can still be chosen and fails only when its model is loaded.
    WriteTextFile((voices / "en_US-ljspeech-medium.onnx").string(), model.substr(0, 100000));
    fs::copy_file(real / "en_US-ljspeech-medium.onnx.json",
                  voices / "en_US-ljspeech-medium.onnx.json");
    TempDir dir;
    WriteTextFile(dir.File("in.txt"), "Nothing comes of this.\n");
    const std::string in = "'" + dir.File("in.txt") + "' ";

    const Result bad = RunProgram(
        program, "--export " + in + "'" + dir.File("bad.wav") + "' --voice '" + kLjspeech + "'",
        data.Path());
    EXPECT_EQ(bad.status, 1);
    EXPECT_NE(bad.err.find("could not be loaded"), std::string::npos) << bad.err;
    EXPECT_NE(bad.err.find("English (United States), ljspeech, medium"), std::string::npos)
        << bad.err;
    // A failed export must not leave an audio file behind.
    EXPECT_FALSE(fs::exists(dir.File("bad.wav")));
    // Speaking has to report the same failure as exporting.
    const Result said =
        RunProgram(program, "--say " + in + "--voice '" + kLjspeech + "'", data.Path());
    EXPECT_EQ(said.status, 1);
    EXPECT_NE(said.err.find("could not be loaded"), std::string::npos) << said.err;

    // Both run with the damaged voice still in the folder: one is another Piper voice, the other
    // belongs to a different engine.
    for (const std::string& voice :
         {std::string("Piper \u2014 English (United States), john, medium"),
          std::string("eSpeak NG \u2014 English (America)")}) {
        const Result good = RunProgram(
            program, "--export " + in + "'" + dir.File("good.wav") + "' --voice '" + voice + "'",
            data.Path());
        EXPECT_EQ(good.status, 0) << voice << ": " << good.err;
        // The text is one short sentence, so 0.8 seconds is enough to tell speech from an empty
        // file.
        EXPECT_GT(Seconds(dir.File("good.wav")), 0.8) << voice;
    }
}

}  // namespace
