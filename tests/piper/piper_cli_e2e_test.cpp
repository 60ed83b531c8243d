// --install-voice and --remove-voice of the real program, without a display.
#include <sys/wait.h>

#include <filesystem>
#include <string>

#include <gtest/gtest.h>

#include "platform/piper/piper_paths.h"
#include "platform/piper/piper_voice_store.h"
#include "tests/piper/piper_test_data.h"
#include "tests/support/e2e.h"

namespace fs = std::filesystem;

namespace {

// A status of -1 means that the command did not end by a normal exit, so it matches none of the
// expected statuses.
struct Result {
    int status = -1;
    std::string err;
};

// Runs the program through a shell command line, so args must arrive already quoted where needed.
// The env text follows the fixed settings and can therefore override them. Standard error goes to
// a scratch file, which has to be read before the TempDir is destroyed on return.
Result RunParlance(ProgramCopy& program, const PiperTestData& data, const std::string& args,
                   const std::string& env = "") {
    TempDir scratch;
    int status = 0;
    RunCommand("env -u DISPLAY HOME='" + program.Home() + "' XDG_DATA_HOME='" + data.Path() +
                   "' LC_ALL=C.UTF-8 PARLANCE_AUDIO=null " + env + " '" + program.File("parlance") +
                   "' " + args + " </dev/null 2>'" + scratch.File("err") + "'",
               &status);
    Result r;
    r.status = WIFEXITED(status) ? WEXITSTATUS(status) : -1;
    r.err = ReadTextFile(scratch.File("err"));
    return r;
}

}  // namespace

// One installation carries the whole test: it is made, repeated without a download, and then
// removed by a row of the table.
TEST(PiperCommandLineE2E, InstallsAndRemovesAVoiceWithTheExitStatusesOfTheHelp) {
    ProgramCopy program;
    PiperTestData data;
    const std::string voice = data.Voices() + "/en_US-ljspeech-medium";

    Result r = RunParlance(program, data, "--install-voice en_US-ljspeech-medium");
    ASSERT_EQ(r.status, 0) << r.err;
    EXPECT_NE(r.err.find("licence: public domain"), std::string::npos) << r.err;
    EXPECT_NE(r.err.find("Downloading en_US-ljspeech-medium.onnx (63.5 MB): 50%"),
              std::string::npos)
        << r.err;
    EXPECT_TRUE(fs::exists(voice + ".onnx"));
    EXPECT_TRUE(fs::exists(voice + ".onnx.json"));
    EXPECT_TRUE(fs::exists(PiperAlignedModel("en_US-ljspeech-medium")));
    // Again: nothing to download.
    r = RunParlance(program, data, "--install-voice en_US-ljspeech-medium");
    EXPECT_EQ(r.status, 0) << r.err;
    EXPECT_EQ(r.err.find("Downloading"), std::string::npos) << r.err;

    struct Case {
        const char* args;
        int status;
        const char* says;
    } cases[] = {
        {"--install-voice xx_XX-nobody-low", 2, "has no voice of that name"},
        {"--install-voice ../../etc/passwd", 2, "names no voice"},
        {"--remove-voice xx_XX-nobody-low", 2, "no voice of that name"},
        {"--remove-voice en_US-ljspeech-medium", 0, "en_US-ljspeech-medium is removed"},
        {"--remove-voice en_US-ljspeech-medium", 1, "is not installed"},
        {"--install-voice", 2, "needs a voice's name"},
        {"--install-voice en_US-john-medium --voice 2", 2, "go with --say or --export"},
    };
    // The rows run in order on the same data folder. Removing the installed voice gives 0 the
    // first time and 1 the second, because by then the name is still known but nothing is
    // installed; moving those rows would break them. Status 2 marks a wrong name or wrong
    // arguments.
    for (const Case& c : cases) {
        r = RunParlance(program, data, c.args);
        EXPECT_EQ(r.status, c.status) << c.args << ": " << r.err;
        EXPECT_NE(r.err.find(c.says), std::string::npos) << c.args << ": " << r.err;
    }
    for (const char* suffix : {".onnx", ".onnx.json"}) EXPECT_FALSE(fs::exists(voice + suffix));
    // The aligned model found after the installation has to go together with the two voice files.
    EXPECT_FALSE(fs::exists(PiperAlignedModel("en_US-ljspeech-medium")));
}

TEST(PiperCommandLineE2E, AVoiceThatCannotBeFetchedEndsWithStatusOne) {
    ProgramCopy program;
    PiperTestData data;
    // No catalogue kept and no hub: the voice cannot be looked up, which is not a bad name.
    fs::remove(PiperVoiceStore::CataloguePath());
    // The endpoint is a loopback port where no server is expected, so the connection fails without
    // leaving the machine.
    Result r = RunParlance(program, data, "--install-voice en_US-john-medium",
                           "HF_ENDPOINT=http://127.0.0.1:9");
    EXPECT_EQ(r.status, 1) << r.err;
    EXPECT_NE(r.err.find("could not be reached"), std::string::npos) << r.err;
    // Installed runs in the test process, while the program finds its data through XDG_DATA_HOME.
    // The check means something only as long as both look in the same folder.
    EXPECT_TRUE(PiperVoiceStore::Installed().empty());
}

TEST(PiperCommandLineE2E, HelpNamesTheVoiceCommands) {
    ProgramCopy program;
    PiperTestData data;
    int status = 0;
    const std::string help = RunCommand("'" + program.File("parlance") + "' --help", &status);
    EXPECT_NE(help.find("--install-voice NAME"), std::string::npos) << help;
    EXPECT_NE(help.find("--remove-voice NAME"), std::string::npos) << help;
}
