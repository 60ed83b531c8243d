// The one test with real audio: PortAudio plays into a headless PulseAudio null sink, and a
// recording of the sink's monitor shows the speech arrived, also after the server went away
// and came back. Its own program, because the output is chosen at the first Speak.
#include <gtest/gtest.h>

#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <memory>
#include <signal.h>
#include <string>
#include <vector>

#include "speech/clsmactts.h"
#include "tests/speech/speech_recorder.h"
#include "tests/support/gui_test.h"
#include "tests/support/temp_dir.h"

namespace {

int ReadPid(const std::string& path) {
    std::ifstream in(path);
    int pid = 0;
    in >> pid;
    return pid;
}

// Counts the samples of a raw 16-bit recording, and those well above silence.
void LoudSamples(const std::string& raw, size_t* loud, size_t* samples) {
    std::ifstream in(raw, std::ios::binary);
    std::vector<char> bytes((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
    *loud = 0;
    *samples = bytes.size() / 2;
    for (size_t i = 0; i + 1 < bytes.size(); i += 2) {
        int16_t s = static_cast<int16_t>(static_cast<unsigned char>(bytes[i]) |
                                         (static_cast<unsigned char>(bytes[i + 1]) << 8));
        *loud += s > 1000 || s < -1000;
    }
}

// A private PulseAudio server with a null sink at the engine's rate, stopped by its pid.
class PulseServer {
  public:
    explicit PulseServer(const std::string& runtime) : runtime_(runtime) {}
    ~PulseServer() { Kill(); }
    void Kill() {
        if (int pid = ReadPid(runtime_ + "/pulse/pid"); pid > 0) kill(pid, SIGKILL);
    }
    bool Start() {
        setenv("XDG_RUNTIME_DIR", runtime_.c_str(), 1);
        std::string cmd =
            "pulseaudio -n -D --exit-idle-time=-1 -L module-native-protocol-unix "
            "-L 'module-null-sink sink_name=null rate=22050 channels=1' >/dev/null 2>&1";
        if (std::system(cmd.c_str()) != 0) return false;
        return std::system("pactl info >/dev/null 2>&1") == 0;
    }

  private:
    std::string runtime_;
};

TEST(SpeechPulse, PlaysThroughPortAudioIntoAPulseAudioSinkWithWordsAndDone) {
    if (std::system("command -v pulseaudio >/dev/null && command -v parec >/dev/null") != 0)
        GTEST_SKIP() << "pulseaudio or parec is not installed: no real audio test here";
    TempDir dir;
    PulseServer server(dir.File("runtime"));
    std::system(("mkdir -p '" + dir.File("runtime") + "'").c_str());
    if (!server.Start()) GTEST_SKIP() << "PulseAudio could not start here: no real audio test";

    std::string raw = dir.File("sink.raw");
    std::string pidfile = dir.File("parec.pid");
    std::system(("parec -d null.monitor --format=s16le --rate=22050 --channels=1 > '" + raw +
                 "' 2>/dev/null & echo $! > '" + pidfile + "'")
                    .c_str());
    // The recorder is listening once the server lists its stream.
    ASSERT_TRUE(WaitFor(
        [] { return std::system("pactl list short source-outputs | grep -q .") == 0; }, 60000))
        << "parec never started recording";
    unsetenv("PARLANCE_AUDIO");

    SpeechRecorder recorder;
    clsvoice().SetVoice(0);
    clsvoice().SetRate(0);
    wxString text = "Hello again from our loudspeaker test.";
    clsvoice().Speak(text, 0);
    // A null sink may stall for a second or two at the start of a stream.
    ASSERT_TRUE(WaitFor([&] { return recorder.Count(2) > 0; }, 60000));

    std::vector<wxString> words;
    for (const Heard& h : recorder.Words()) words.push_back(text.Mid(h.pos, h.len));
    EXPECT_EQ(words,
              (std::vector<wxString>{"Hello", "again", "from", "our", "loudspeaker", "test"}));
    EXPECT_EQ(recorder.Count(2), 1);

    // About two seconds of speech; a good part of it is well above silence. The recording
    // reaches the file through the server's monitor and parec's buffers, a little behind.
    size_t loud = 0, samples = 0;
    EXPECT_TRUE(WaitFor(
        [&] {
            LoudSamples(raw, &loud, &samples);
            return loud > 22050u / 4;
        },
        60000))
        << loud << " loud of " << samples << " samples recorded";
    kill(ReadPid(pidfile), SIGTERM);

    // The sound server goes away in the middle of a reading: the reading still ends.
    recorder.events.clear();
    wxString longer = "one two three four five six seven eight nine ten eleven twelve";
    clsvoice().Speak(longer, 0);
    ASSERT_TRUE(WaitFor([&] { return recorder.Words().size() >= 2; }, 60000));
    server.Kill();
    ASSERT_TRUE(WaitFor([&] { return recorder.Count(2) > 0; }, 60000));
    EXPECT_EQ(recorder.Count(2), 1);
    EXPECT_EQ(longer.Mid(recorder.Words().back().pos, recorder.Words().back().len), "twelve");

    // The sound server comes back: the next reading is heard again instead of going to the
    // silent sink for good.
    ASSERT_TRUE(server.Start()) << "PulseAudio did not start again";
    const std::string again = dir.File("again.raw");
    std::system(("parec -d null.monitor --format=s16le --rate=22050 --channels=1 > '" + again +
                 "' 2>/dev/null & echo $! > '" + pidfile + "'")
                    .c_str());
    ASSERT_TRUE(WaitFor(
        [] { return std::system("pactl list short source-outputs | grep -q .") == 0; }, 60000))
        << "parec never started recording again";
    recorder.events.clear();
    clsvoice().Speak(text, 0);
    ASSERT_TRUE(WaitFor([&] { return recorder.Count(2) > 0; }, 60000));
    EXPECT_TRUE(WaitFor(
        [&] {
            LoudSamples(again, &loud, &samples);
            return loud > 22050u / 4;
        },
        60000))
        << "the reading after the restart was not heard: " << loud << " loud of " << samples;
    kill(ReadPid(pidfile), SIGTERM);
}

}  // namespace
