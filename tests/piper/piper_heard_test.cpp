// Piper's voices as a listener hears them: each voice's reading played through PortAudio into a
// private PulseAudio null sink, the sink's monitor recorded, each word's mark compared with the
// onsets of the recording, and the marks in the order of the text.
#include <gtest/gtest.h>

#include <cmath>
#include <string>
#include <vector>

#include "speech/clsmactts.h"
#include "speech/word_tokens.h"
#include "tests/speech/null_sink_recording.h"
#include "tests/speech/speech_onsets.h"
#include "tests/speech/speech_recorder.h"
#include "tests/support/gui_test.h"

namespace {

int VoiceNamed(const wxString& name) {
    for (const VoiceInfo& v : clsvoice().voices->entries)
        if (v.name == name) return v.index;
    return -1;
}

// One-word sentences, whose every word follows a pause, then sentences with commas, where the
// voices pause as they see fit: every pause the voice makes must end at a word's mark.
const char kText[] =
    "Olive. Melon. Lemon. Mango. Onion. Maple. Lime. Orange. "
    "In the morning, over the hills, a long line of walkers moved on. "
    "Later, when the wind rose, everyone went home. "
    "Today, tomorrow, and the day after, we can go.";

struct Reading {
    const char* voice;
    std::vector<Heard> marks;
};

TEST(PiperHeard, EveryVoicesWordsAreHeardWithin50MsOfTheirMarksInTheOrderOfTheText) {
    NullSinkRecording recording;
    if (std::string why; !recording.Start(&why)) GTEST_SKIP() << why;

    SpeechRecorder recorder;
    clsvoice().SetRate(0);
    const wxString text(kText);
    const std::u32string text32(text.ToStdWstring().begin(), text.ToStdWstring().end());
    const std::vector<WordSpan> spans = TokenizeWords(text32);
    // The words that begin a sentence: after one a voice always pauses.
    std::vector<bool> opens(spans.size(), false);
    for (size_t i = 0; i < spans.size(); ++i)
        opens[i] =
            i == 0 || text32.substr(spans[i - 1].start + spans[i - 1].length,
                                    spans[i].start - spans[i - 1].start - spans[i - 1].length)
                              .find(U'.') != std::u32string::npos;

    std::vector<Reading> readings = {{"Piper \u2014 English (United States), ljspeech, medium", {}},
                                     {"Piper \u2014 English (United States), john, medium", {}},
                                     {"Piper \u2014 English (Great Britain), cori, high", {}}};
    for (Reading& r : readings) {
        const int voice = VoiceNamed(wxString::FromUTF8(r.voice));
        ASSERT_GE(voice, 0) << r.voice;
        clsvoice().SetVoice(voice);
        // The helper loads the voice; the first reading also waits out the null sink's stall at
        // the start of a stream.
        recorder.events.clear();
        clsvoice().Speak("Ready.", 0);
        ASSERT_TRUE(WaitFor([&] { return recorder.Count(2) > 0; }, 120000)) << r.voice;
        recorder.events.clear();
        clsvoice().Speak(text, 0);
        ASSERT_TRUE(WaitFor([&] { return recorder.Count(2) > 0; }, 120000)) << r.voice;
        r.marks = recorder.Words();
        ASSERT_EQ(r.marks.size(), spans.size()) << r.voice;
        for (size_t i = 0; i < spans.size(); ++i) {
            EXPECT_EQ(r.marks[i].pos, spans[i].start) << r.voice << ", word " << i;
            if (i > 0) {
                EXPECT_GE(r.marks[i].seconds, r.marks[i - 1].seconds) << r.voice;
            }
        }
    }
    EXPECT_FALSE(recorder.off_gui_thread);

    // Everything said has reached the recording once it holds every sentence's start.
    size_t sentences = 0;
    for (bool o : opens) sentences += o;
    const size_t expected = readings.size() * (1 + sentences);
    std::vector<double> onsets;
    ASSERT_TRUE(WaitFor(
        [&] {
            onsets.clear();
            for (long at : SpeechOnsets(recording.Samples(), NullSinkRecording::kRate))
                onsets.push_back(static_cast<double>(at) / NullSinkRecording::kRate);
            return onsets.size() >= expected;
        },
        60000))
        << onsets.size() << " onsets recorded of " << expected;
    recording.StopRecording();

    for (const Reading& r : readings) {
        SCOPED_TRACE(r.voice);
        std::vector<double> marks, starts;
        for (size_t i = 0; i < r.marks.size(); ++i) {
            marks.push_back(r.marks[i].seconds);
            if (opens[i]) starts.push_back(r.marks[i].seconds);
        }
        double offset = 0;
        ASSERT_TRUE(LineUpMarks(starts, onsets, &offset));
        // Each sentence's first word is heard within 50 ms of its mark...
        for (size_t i = 0; i < marks.size(); ++i) {
            if (!opens[i]) continue;
            EXPECT_LE(std::fabs(NearestOnset(marks[i] + offset, onsets)), 0.05)
                << "word " << i + 1 << " is heard " << NearestOnset(marks[i] + offset, onsets)
                << " s after its mark";
        }
        // ...and every word heard after a pause, in a sentence or at its start, has its mark
        // within 50 ms: a breath or a mark left in the silence would stand apart.
        for (double onset : onsets) {
            if (onset < marks.front() + offset - 0.1 || onset > marks.back() + offset + 0.6)
                continue;
            EXPECT_LE(std::fabs(NearestOnset(onset - offset, marks)), 0.05)
                << "speech starts at " << onset - offset - marks.front()
                << " s into the reading, the nearest mark is "
                << NearestOnset(onset - offset, marks) << " s from it";
        }
    }
}

}  // namespace
