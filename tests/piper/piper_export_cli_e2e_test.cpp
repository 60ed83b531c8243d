// A long Piper export in parts through the real program's command line: a voice that cannot be
// loaded fails it plainly, a good one writes it whole, and no helper outlives the program.
#include <gtest/gtest.h>

#include <dirent.h>
#include <sndfile.h>
#include <sys/wait.h>

#include <chrono>
#include <filesystem>
#include <fstream>
#include <string>
#include <thread>

#include "tests/support/e2e.h"
#include "tests/support/temp_dir.h"

namespace fs = std::filesystem;

namespace {

struct Result {
    int status = -1;
    std::string err;
};

// The program copy without a display, its voices in `data`, on two processors' worth of parts.
Result RunProgram(ProgramCopy& program, const std::string& args, const std::string& data) {
    TempDir scratch;
    int status = 0;
    Result r;
    RunCommand("env -u DISPLAY HOME='" + program.Home() + "' XDG_DATA_HOME='" + data +
                   "' LC_ALL=C.UTF-8 PARLANCE_AUDIO=null '" + program.File("parlance") + "' " +
                   args + " </dev/null 2>'" + scratch.File("err") + "'",
               &status);
    r.status = WIFEXITED(status) ? WEXITSTATUS(status) : -1;
    r.err = ReadTextFile(scratch.File("err"));
    return r;
}

double Seconds(const std::string& audio) {
    SF_INFO info{};
    SNDFILE* f = sf_open(audio.c_str(), SFM_READ, &info);
    if (!f) return 0;
    sf_close(f);
    return static_cast<double>(info.frames) / info.samplerate;
}

// Processes running the helper program of this copy.
int HelpersOf(ProgramCopy& program) {
    const std::string script = program.File("parlance_piper.py");
    int count = 0;
    DIR* proc = opendir("/proc");
    while (dirent* e = proc ? readdir(proc) : nullptr) {
        if (std::atoi(e->d_name) <= 0) continue;
        std::ifstream cmd("/proc/" + std::string(e->d_name) + "/cmdline");
        const std::string args((std::istreambuf_iterator<char>(cmd)), {});
        count += args.find(script) != std::string::npos;
    }
    if (proc) closedir(proc);
    return count;
}

// Waits up to 10 s for every helper of this copy to end (a part's helper ends as its socket
// closes, just before or after the program); how many are left.
int HelpersLeft(ProgramCopy& program) {
    const auto give_up = std::chrono::steady_clock::now() + std::chrono::seconds(10);
    int left = HelpersOf(program);
    while (left > 0 && std::chrono::steady_clock::now() < give_up) {
        std::this_thread::sleep_for(std::chrono::milliseconds(10));
        left = HelpersOf(program);
    }
    return left;
}

// Long enough to be said in parts side by side (from 1,500 characters).
std::string LongText() {
    const char* sentences[] = {
        "The lamp on the desk was still warm when she came back. ",
        "Outside, the rain had turned to a fine grey mist. ",
        "Nobody answered the door, so she left the parcel by the step. ",
        "Seven trains passed before midnight, and each one shook the glass. ",
    };
    std::string text;
    for (int i = 0; text.size() < 1700; ++i) text += sentences[i % 4];
    return text + "\n";
}

TEST(PiperExportCommandLine, ADamagedVoiceFailsALongExportByNameAndAGoodOneWritesItWhole) {
    ProgramCopy program;
    TempDir data;
    const fs::path voices = fs::path(data.Path()) / "parlance/voices";
    fs::create_directories(voices);
    fs::create_symlink(fs::path(PARLANCE_PIPER_DATA) / "parlance/piper",
                       fs::path(data.Path()) / "parlance/piper");
    const fs::path real = fs::path(PARLANCE_PIPER_DATA) / "parlance/voices";
    for (const char* file : {"en_US-john-medium.onnx", "en_US-john-medium.onnx.json",
                             "en_US-ljspeech-medium.onnx.json"})
        fs::copy_file(real / file, voices / file);
    // The damaged voice: the start of a model.
    const std::string model = ReadTextFile((real / "en_US-ljspeech-medium.onnx").string());
    WriteTextFile((voices / "en_US-ljspeech-medium.onnx").string(), model.substr(0, 100000));
    TempDir dir;
    WriteTextFile(dir.File("in.txt"), LongText());
    const std::string in = "--export '" + dir.File("in.txt") + "' ";

    const Result bad =
        RunProgram(program,
                   in + "'" + dir.File("bad.wav") +
                       "' --voice 'Piper \u2014 English (United States), ljspeech, medium'",
                   data.Path());
    EXPECT_EQ(bad.status, 1);
    EXPECT_NE(bad.err.find("could not be loaded"), std::string::npos) << bad.err;
    EXPECT_NE(bad.err.find("English (United States), ljspeech, medium"), std::string::npos)
        << bad.err;
    EXPECT_FALSE(fs::exists(dir.File("bad.wav")));
    EXPECT_EQ(HelpersLeft(program), 0);

    const Result good =
        RunProgram(program,
                   in + "'" + dir.File("good.wav") +
                       "' --voice 'Piper \u2014 English (United States), john, medium'",
                   data.Path());
    EXPECT_EQ(good.status, 0) << good.err;
    // About 290 words at 150 a minute or so: every part is there once.
    const double seconds = Seconds(dir.File("good.wav"));
    EXPECT_GT(seconds, 80.0);
    EXPECT_LT(seconds, 160.0);
    EXPECT_EQ(HelpersLeft(program), 0);
}

}  // namespace
