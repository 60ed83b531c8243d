// Without the silent sink asked for and without any sound server, the channel finds no device
// and falls back to the silent sink quietly. Its own program: the output is chosen once per
// process, at the first Speak.
#include <gtest/gtest.h>
#include <unistd.h>

#include <cstdlib>
#include <fcntl.h>
#include <fstream>
#include <sstream>

#include "speech/clsmactts.h"
#include "tests/speech/speech_recorder.h"
#include "tests/support/gui_test.h"
#include "tests/support/temp_dir.h"

namespace {

TEST(SpeechNoDevice, FallsBackToTheSilentSinkWithoutAWordOnStderr) {
    TempDir dir;
    unsetenv("PARLANCE_AUDIO");
    unsetenv("PULSE_SERVER");
    // A runtime folder with no sound server in it: PortAudio sees no usable device.
    setenv("XDG_RUNTIME_DIR", dir.Path().c_str(), 1);
    if (std::system("pactl info >/dev/null 2>&1") == 0)
        GTEST_SKIP() << "a sound server answers here, so there is a device to play to";

    std::string log = dir.File("stderr.txt");
    fflush(stderr);
    int saved = dup(STDERR_FILENO);
    int file = open(log.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0600);
    ASSERT_GE(file, 0);
    dup2(file, STDERR_FILENO);
    close(file);

    SpeechRecorder recorder;
    wxString text = "Nobody hears this";
    clsvoice().Speak(text, 0);
    bool done = WaitFor([&] { return recorder.Count(2) > 0; }, 60000);

    fflush(stderr);
    dup2(saved, STDERR_FILENO);
    close(saved);
    ASSERT_TRUE(done);
    std::vector<wxString> words;
    for (const Heard& h : recorder.Words()) words.push_back(text.Mid(h.pos, h.len));
    EXPECT_EQ(words, (std::vector<wxString>{"Nobody", "hears", "this"}));
    std::ifstream in(log);
    std::stringstream printed;
    printed << in.rdbuf();
    EXPECT_EQ(printed.str(), "");
}

}  // namespace
