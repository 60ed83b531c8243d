// The marked word against the voice as a listener hears it: a reading played through PortAudio
// into a private PulseAudio null sink, the sink's monitor recorded, and every word's mark
// compared with the onset of that word in the recording. One-word sentences make each onset
// plain. PARLANCE_HEARD_SECONDS lengthens each reading (a ten-minute check by hand).
#include <gtest/gtest.h>

#include <chrono>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <string>
#include <utility>
#include <vector>

#include "speech/clsmactts.h"
#include "tests/speech/null_sink_recording.h"
#include "tests/speech/speech_onsets.h"
#include "tests/speech/speech_recorder.h"
#include "tests/support/gui_test.h"

namespace {

constexpr int kRate = NullSinkRecording::kRate;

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
    explicit SinkClock(const NullSinkRecording& recording) : recording_(recording) {}
    void Note() {
        const double samples = recording_.RecordedSamples();
        const double now =
            std::chrono::duration<double>(std::chrono::steady_clock::now().time_since_epoch())
                .count();
        if (samples > 0) notes_.push_back({now, samples});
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
    const NullSinkRecording& recording_;
    std::vector<std::pair<double, double>> notes_;
};

// Onsets after a pause of at least 80 ms, in seconds of a sink that plays `rate` samples a
// second.
std::vector<double> HeardOnsets(const NullSinkRecording& recording, double rate) {
    std::vector<double> seconds;
    for (long at : SpeechOnsets(recording.Samples(), kRate, {0.08}))
        seconds.push_back(static_cast<double>(at) / rate);
    return seconds;
}

std::vector<double> MarkSeconds(const std::vector<Heard>& words) {
    std::vector<double> seconds;
    seconds.reserve(words.size());
    for (const Heard& w : words) seconds.push_back(w.seconds);
    return seconds;
}

TEST(SpeechHeard, EveryMarkedWordIsHeardWithin50MsThroughTheReading) {
    NullSinkRecording recording;
    if (std::string why; !recording.Start(&why)) GTEST_SKIP() << why;

    // Words that begin loud (a vowel or a nasal): about 0.8 s a sentence.
    const char* fruit[] = {"Apple",  "Olive", "Melon",  "Lemon", "Mango",  "Onion",
                           "Almond", "Maple", "Nutmeg", "Lime",  "Orange", "Acorn"};
    const char* longer = std::getenv("PARLANCE_HEARD_SECONDS");
    const int sentences = static_cast<int>((longer ? std::atof(longer) : 24.0) / 0.8);
    wxString text;
    for (int i = 0; i < sentences; ++i) text += wxString(fruit[i % 12]) + ". ";

    SpeechRecorder recorder;
    SinkClock sink(recording);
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
            onsets = HeardOnsets(recording, sink.SamplesPerSecond());
            return onsets.size() >= expected;
        },
        60000))
        << onsets.size() << " onsets recorded of " << expected;
    recording.StopRecording();
    std::printf("the sink plays %.2f samples a second of the steady clock\n",
                sink.SamplesPerSecond());

    for (const Reading& r : readings) {
        SCOPED_TRACE(r.voice);
        const std::vector<double> errors = MarkErrors(MarkSeconds(r.words), onsets);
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
