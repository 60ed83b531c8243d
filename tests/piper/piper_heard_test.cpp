// A Piper voice as a listener hears it: the reading played through PortAudio into a private
// PulseAudio null sink, the sink's monitor recorded, each word's mark compared with the onset
// of that word in the recording, and the marks in the order of the text.
#include <gtest/gtest.h>

#include <signal.h>

#include <algorithm>
#include <cmath>
#include <cstdlib>
#include <fstream>
#include <iterator>
#include <string>
#include <vector>

#include "speech/clsmactts.h"
#include "tests/speech/speech_recorder.h"
#include "tests/support/gui_test.h"
#include "tests/support/temp_dir.h"

namespace {

constexpr int kRate = 22050;

int ReadPid(const std::string& path) {
    std::ifstream in(path);
    int pid = 0;
    in >> pid;
    return pid;
}

std::vector<short> ReadRaw(const std::string& raw) {
    std::ifstream in(raw, std::ios::binary);
    std::vector<char> bytes((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
    std::vector<short> samples(bytes.size() / 2);
    for (size_t i = 0; i < samples.size(); ++i)
        samples[i] = static_cast<short>(static_cast<unsigned char>(bytes[2 * i]) |
                                        (static_cast<unsigned char>(bytes[2 * i + 1]) << 8));
    return samples;
}

// Where speech starts after a pause of at least 150 ms, in seconds of the recording.
std::vector<double> Onsets(const std::vector<short>& pcm) {
    const size_t frame = kRate / 100;
    std::vector<double> onsets;
    int quiet = 100;
    for (size_t f = 0; (f + 1) * frame <= pcm.size(); ++f) {
        double sum = 0;
        for (size_t i = 0; i < frame; ++i) sum += double(pcm[f * frame + i]) * pcm[f * frame + i];
        if (std::sqrt(sum / frame) <= 300) {
            ++quiet;
            continue;
        }
        if (quiet >= 15) {
            size_t k = f > 0 ? (f - 1) * frame : 0;
            while (k < (f + 1) * frame && std::abs(pcm[k]) < 300) ++k;
            onsets.push_back(double(k) / kRate);
        }
        quiet = 0;
    }
    return onsets;
}

// How far each mark is from the onset nearest to it, once the first mark is lined up with the
// onset that lines up the most marks (the recording and the marks have different clocks' zeros).
std::vector<double> MarkErrors(const std::vector<Heard>& words, const std::vector<double>& onsets) {
    auto nearest = [&](double t) {
        auto it = std::lower_bound(onsets.begin(), onsets.end(), t);
        double best = 1e9;
        if (it != onsets.end()) best = *it - t;
        if (it != onsets.begin() && t - *(it - 1) < std::fabs(best)) best = *(it - 1) - t;
        return best;
    };
    std::vector<double> best_errors;
    size_t best_fit = 0;
    for (double start : onsets) {
        std::vector<double> errors;
        size_t fit = 0;
        for (const Heard& w : words) {
            errors.push_back(nearest(start + w.seconds - words[0].seconds));
            fit += std::fabs(errors.back()) < 0.03;
        }
        if (fit > best_fit) {
            best_fit = fit;
            best_errors = errors;
        }
    }
    return best_errors;
}

int VoiceNamed(const wxString& name) {
    for (const VoiceInfo& v : clsvoice().voices->entries)
        if (v.name == name) return v.index;
    return -1;
}

TEST(PiperHeard, EveryMarkedWordIsHeardWithin50MsAndTheMarksComeInOrder) {
    if (std::system("command -v pulseaudio >/dev/null && command -v parec >/dev/null") != 0)
        GTEST_SKIP() << "pulseaudio or parec is not installed: no real audio test here";
    TempDir dir;
    const std::string runtime = dir.File("runtime");
    std::system(("mkdir -p '" + runtime + "'").c_str());
    setenv("XDG_RUNTIME_DIR", runtime.c_str(), 1);
    if (std::system("pulseaudio -n -D --exit-idle-time=-1 -L module-native-protocol-unix "
                    "-L 'module-null-sink sink_name=null rate=22050 channels=1' "
                    ">/dev/null 2>&1") != 0)
        GTEST_SKIP() << "PulseAudio could not start here: no real audio test";
    struct StopServer {
        std::string pidfile;
        ~StopServer() {
            if (int pid = ReadPid(pidfile); pid > 0) kill(pid, SIGKILL);
        }
    } server{runtime + "/pulse/pid"};
    const std::string raw = dir.File("sink.raw");
    const std::string parec = dir.File("parec.pid");
    std::system(("parec -d null.monitor --format=s16le --rate=22050 --channels=1 "
                 "--latency-msec=10 > '" +
                 raw + "' 2>/dev/null & echo $! > '" + parec + "'")
                    .c_str());
    ASSERT_TRUE(WaitFor(
        [] { return std::system("pactl list short source-outputs | grep -q .") == 0; }, 60000))
        << "parec never started recording";
    unsetenv("PARLANCE_AUDIO");

    SpeechRecorder recorder;
    clsvoice().SetRate(0);
    // A null sink stalls at the start of a stream; the helper starts and loads the voice.
    const int voice =
        VoiceNamed(wxString::FromUTF8("Piper \u2014 English (United States), ljspeech, medium"));
    ASSERT_GE(voice, 0);
    clsvoice().SetVoice(voice);
    clsvoice().Speak("Ready.", 0);
    ASSERT_TRUE(WaitFor([&] { return recorder.Count(2) > 0; }, 120000));

    // Words without a stop consonant at their end, whose closure would read as a pause.
    const char* words[] = {"Olive", "Melon", "Lemon", "Mango", "Onion", "Maple", "Lime", "Orange"};
    wxString text;
    std::vector<int> starts;
    for (int round = 0; round < 3; ++round)
        for (const char* w : words) {
            starts.push_back(static_cast<int>(text.length()));
            text += wxString(w) + ". ";
        }
    recorder.events.clear();
    clsvoice().Speak(text, 0);
    ASSERT_TRUE(WaitFor([&] { return recorder.Count(2) > 0; }, 120000));
    const std::vector<Heard> marks = recorder.Words();
    ASSERT_EQ(marks.size(), starts.size());
    for (size_t i = 0; i < marks.size(); ++i) EXPECT_EQ(marks[i].pos, starts[i]) << i;
    EXPECT_FALSE(recorder.off_gui_thread);

    std::vector<double> onsets;
    ASSERT_TRUE(WaitFor(
        [&] {
            onsets = Onsets(ReadRaw(raw));
            return onsets.size() >= 1 + starts.size();
        },
        60000))
        << onsets.size() << " onsets recorded";
    kill(ReadPid(parec), SIGTERM);
    const std::vector<double> errors = MarkErrors(marks, onsets);
    ASSERT_EQ(errors.size(), marks.size());
    for (size_t i = 0; i < errors.size(); ++i)
        EXPECT_LE(std::fabs(errors[i]), 0.05)
            << "word " << i + 1 << " is heard " << errors[i] << " s after its mark";
}

}  // namespace
