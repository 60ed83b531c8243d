// The marked word against the voice as a listener hears it: a reading played through PortAudio
// into a private PulseAudio null sink, the sink's monitor recorded, and every word's mark
// compared with the onset of that word in the recording. One-word sentences make each onset
// plain. PARLANCE_HEARD_SECONDS lengthens each reading (a ten-minute check by hand).
#include <gtest/gtest.h>

#include <signal.h>

#include <algorithm>
#include <chrono>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <iterator>
#include <string>
#include <utility>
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

// Where speech starts after a pause of at least 80 ms, in seconds of a sink that plays `rate`
// samples a second.
std::vector<double> Onsets(const std::vector<short>& pcm, double rate) {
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
        if (quiet >= 8) {
            size_t k = f > 0 ? (f - 1) * frame : 0;
            while (k < (f + 1) * frame && std::abs(pcm[k]) < 300) ++k;
            onsets.push_back(double(k) / rate);
        }
        quiet = 0;
    }
    return onsets;
}

// How far each mark is from the onset heard nearest to it, once the reading's first mark is
// lined up with the onset that lines up the most marks.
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

// Seconds the marks gain on the voice per second of reading: the slope of the errors.
double Drift(const std::vector<Heard>& words, const std::vector<double>& errors) {
    double st = 0, se = 0, stt = 0, ste = 0;
    const double n = static_cast<double>(errors.size());
    for (size_t i = 0; i < errors.size(); ++i) {
        const double t = words[i].seconds - words[0].seconds;
        st += t;
        se += errors[i];
        stt += t * t;
        ste += t * errors[i];
    }
    return (n * ste - st * se) / (n * stt - st * st);
}

int VoiceNamed(const wxString& name) {
    for (const VoiceInfo& v : clsvoice().voices->entries)
        if (v.name == name) return v.index;
    return -1;
}

// The recording's size against the steady clock, noted whenever the test looks: the sink plays
// at its own clock, which need not be the system's (a null sink runs about 0.01 % fast), and
// the voice is heard at the sink's pace.
class SinkClock {
  public:
    explicit SinkClock(std::string raw) : raw_(std::move(raw)) {}
    void Note() {
        std::ifstream in(raw_, std::ios::binary | std::ios::ate);
        const double bytes = in ? static_cast<double>(in.tellg()) : 0.0;
        const double now =
            std::chrono::duration<double>(std::chrono::steady_clock::now().time_since_epoch())
                .count();
        if (bytes > 0) notes_.push_back({now, bytes / 2});
    }
    /// Samples the sink plays in a second of the steady clock; the nominal rate when too
    /// little was seen to tell.
    double SamplesPerSecond() const {
        if (notes_.size() < 100 || notes_.back().first - notes_.front().first < 10) return kRate;
        double st = 0, ss = 0, stt = 0, sts = 0;
        const double t0 = notes_.front().first, n = static_cast<double>(notes_.size());
        for (const auto& [t, samples] : notes_) {
            st += t - t0;
            ss += samples;
            stt += (t - t0) * (t - t0);
            sts += (t - t0) * samples;
        }
        return (n * sts - st * ss) / (n * stt - st * st);
    }

  private:
    std::string raw_;
    std::vector<std::pair<double, double>> notes_;
};

TEST(SpeechHeard, EveryMarkedWordIsHeardWithin50MsThroughTheReading) {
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
    // Short fragments, so that the file grows as the sink plays and shows the sink's clock.
    std::system(("parec -d null.monitor --format=s16le --rate=22050 --channels=1 "
                 "--latency-msec=10 > '" +
                 raw + "' 2>/dev/null & echo $! > '" + parec + "'")
                    .c_str());
    ASSERT_TRUE(WaitFor(
        [] { return std::system("pactl list short source-outputs | grep -q .") == 0; }, 60000))
        << "parec never started recording";
    unsetenv("PARLANCE_AUDIO");

    // Words that begin loud (a vowel or a nasal): about 0.8 s a sentence.
    const char* fruit[] = {"Apple",  "Olive", "Melon",  "Lemon", "Mango",  "Onion",
                           "Almond", "Maple", "Nutmeg", "Lime",  "Orange", "Acorn"};
    const char* longer = std::getenv("PARLANCE_HEARD_SECONDS");
    const int sentences = static_cast<int>((longer ? std::atof(longer) : 24.0) / 0.8);
    wxString text;
    for (int i = 0; i < sentences; ++i) text += wxString(fruit[i % 12]) + ". ";

    SpeechRecorder recorder;
    SinkClock sink(raw);
    clsvoice().SetRate(0);
    // A null sink stalls at the start of a stream: the readings come once it plays.
    clsvoice().SetVoice(0);
    clsvoice().Speak("Ready.", 0);
    ASSERT_TRUE(WaitFor([&] { return recorder.Count(2) > 0; }, 60000));

    struct Reading {
        const char* voice;
        std::vector<Heard> words;
    };
    std::vector<Reading> readings = {{"eSpeak NG — English (America)", {}},
                                     {"Flite — slt (US English, female)", {}}};
    for (Reading& r : readings) {
        const int voice = VoiceNamed(wxString::FromUTF8(r.voice));
        ASSERT_GE(voice, 0) << r.voice;
        recorder.events.clear();
        clsvoice().SetVoice(voice);
        clsvoice().Speak(text, 0);
        ASSERT_TRUE(WaitFor(
            [&] {
                sink.Note();
                return recorder.Count(2) > 0;
            },
            60000 + sentences * 2000));
        r.words = recorder.Words();
        ASSERT_EQ(r.words.size(), static_cast<size_t>(sentences)) << r.voice;
    }
    // Everything said has reached the recording once it holds every reading's words.
    const size_t expected = 1 + readings.size() * sentences;
    std::vector<double> onsets;
    ASSERT_TRUE(WaitFor(
        [&] {
            onsets = Onsets(ReadRaw(raw), sink.SamplesPerSecond());
            return onsets.size() >= expected;
        },
        60000))
        << onsets.size() << " onsets recorded of " << expected;
    kill(ReadPid(parec), SIGTERM);
    std::printf("the sink plays %.2f samples a second of the steady clock\n",
                sink.SamplesPerSecond());

    for (const Reading& r : readings) {
        SCOPED_TRACE(r.voice);
        const std::vector<double> errors = MarkErrors(r.words, onsets);
        ASSERT_EQ(errors.size(), r.words.size());
        double worst = 0;
        size_t worst_at = 0;
        for (size_t i = 0; i < errors.size(); ++i)
            if (std::fabs(errors[i]) > std::fabs(worst)) {
                worst = errors[i];
                worst_at = i;
            }
        const double seconds = r.words.back().seconds - r.words.front().seconds;
        const double drift = Drift(r.words, errors);
        std::printf(
            "%s: %.0f s, first %+.3f s, middle %+.3f s, last %+.3f s, worst %+.3f s, "
            "drift %+.3f s a minute\n",
            r.voice, seconds, errors.front(), errors[errors.size() / 2], errors.back(), worst,
            drift * 60);
        EXPECT_LE(std::fabs(worst), 0.05)
            << "word " << worst_at + 1 << " is heard " << worst << " s after its mark";
        // A mark that runs ahead by 0.2 % gains 0.12 s a minute.
        EXPECT_LT(std::fabs(drift), 0.001) << "the marks gain " << drift * 60 << " s a minute";
    }
}

}  // namespace
