// Flite in process and the front that puts several engines behind one voice list: the real
// libflite, words checked against the text, audio measured by its samples.
#include <gtest/gtest.h>

#include <cmath>
#include <string>
#include <vector>

#include <flite/flite.h>

#include "platform/flite/deferred_flite_engine.h"
#include "platform/speech_engine.h"
#include "speech/multi_engine.h"
#include "speech/resampler.h"
#include "tests/support/temp_dir.h"

// Declared by hand because flite.h does not name the register functions of single voices. Without
// C linkage the linker would look for a mangled C++ name and find none.
extern "C" cst_voice* register_cmu_us_slt(const char* voxdir);

namespace {

// What one call to Synthesize delivered, added up over its chunks. The count of chunks includes
// the one the callback refused.
struct Heard {
    std::vector<EngineWord> words;
    long samples = 0;
    int chunks = 0;
};

// Speaks the text with its closing pause and gathers what the callback receives. With stop_after =
// 3 the callback answers true, true, false, so exactly three chunks are counted if the engine
// obeys; a negative value lets it run to the end. Synthesize's own result is dropped here.
Heard SynthesizeAll(SpeechEngine& engine, const std::u32string& text, int stop_after = -1) {
    Heard heard;
    engine.Synthesize(text, true, [&](const short*, int count, const std::vector<EngineWord>& w) {
        heard.words.insert(heard.words.end(), w.begin(), w.end());
        heard.samples += count;
        ++heard.chunks;
        return stop_after < 0 || heard.chunks < stop_after;
    });
    return heard;
}

// EXPECT rather than ASSERT, because a gtest ASSERT returns without a value and cannot stand in a
// function that returns one.
std::unique_ptr<SpeechEngine> StartedFlite(const std::string& folder = std::string()) {
    std::unique_ptr<SpeechEngine> engine = CreateFliteEngine(folder);
    EXPECT_TRUE(engine->Initialize());
    return engine;
}

TEST(FliteEngine, OffersItsBuiltInVoicesThenTheVoiceFilesOfTheFolder) {
    TempDir folder;
    // A real voice file, written by Flite itself from a built-in voice, and a broken one.
    cst_voice* slt = register_cmu_us_slt(nullptr);
    flite_voice_dump(slt, folder.File("mine.flitevox").c_str());
    ASSERT_TRUE(FileExists(folder.File("mine.flitevox")));
    // The broken file still has to appear in the list, so listing does not prove that a voice
    // loads; only SetVoice below tells. The .txt file must stay out of the list.
    WriteTextFile(folder.File("broken.flitevox"), "not a voice");
    WriteTextFile(folder.File("notes.txt"), "not a voice file at all");

    std::unique_ptr<SpeechEngine> engine = StartedFlite(folder.Path());
    std::vector<std::string> names;
    for (const EngineVoice& v : engine->Voices()) names.push_back(v.name);
    // The built-in voices keep a fixed order. The files follow by name, not by age: "broken" comes
    // before "mine" although it was written later.
    const std::vector<std::string> expected = {
        "slt (US English, female)", "rms (US English, male)", "awb (Scottish English, male)",
        "kal16 (US English, male)", "broken (voice file)",    "mine (voice file)"};
    EXPECT_EQ(names, expected);

    ASSERT_TRUE(engine->SetVoice(folder.File("mine.flitevox")));
    EXPECT_EQ(engine->SampleRate(), 16000);
    const Heard heard = SynthesizeAll(*engine, U"A voice from a file.");
    EXPECT_EQ(heard.words.size(), 5u);
    // More than 8,000 samples, half a second at 16 kHz, shows that the file's voice really speaks.
    EXPECT_GT(heard.samples, 16000 / 2);
    EXPECT_FALSE(engine->SetVoice(folder.File("broken.flitevox")));
    EXPECT_FALSE(engine->SetVoice("no such voice"));
}

// Each word is cut back out of the text by the position and length the engine gave, so a wrong
// offset shows up as a wrong word and a repeated or lost one as a list of another length.
TEST(FliteEngine, ReportsEachWordOnceInOrderAtItsPlaceInTheText) {
    std::unique_ptr<SpeechEngine> engine = StartedFlite();
    struct Case {
        std::u32string text;
        std::vector<std::u32string> words;
    };
    const Case cases[] = {
        {U"Hello \"world\", it's a well-known test.",
         {U"Hello", U"world", U"it's", U"a", U"well-known", U"test"}},
        // Several sentences are several utterances: offsets and samples run on across them.
        {U"One two. Three four!\n\nFive six? Seven.",
         {U"One", U"two", U"Three", U"four", U"Five", U"six", U"Seven"}},
        // One token spoken as many words is one word of the text.
        {U"It costs $1,234.56 today.", {U"It", U"costs", U"$1,234.56", U"today"}},
        {U"\u201cQuoted\u201d caf\u00e9 \u2014 end.", {U"Quoted", U"caf\u00e9", U"end"}},
    };
    for (const std::string voice : {"slt", "kal16"}) {
        ASSERT_TRUE(engine->SetVoice(voice));
        for (const Case& c : cases) {
            const Heard heard = SynthesizeAll(*engine, c.text);
            std::vector<std::u32string> said;
            for (const EngineWord& w : heard.words)
                said.push_back(c.text.substr(w.position, w.length));
            EXPECT_EQ(said, c.words) << voice;
            // Strictly rising, so two words may not share a sample. It also catches sample counts
            // that begin again with each utterance: "Three" would then lie before "two".
            for (size_t i = 1; i < heard.words.size(); ++i)
                EXPECT_GT(heard.words[i].sample, heard.words[i - 1].sample)
                    << voice << " word " << i;
            // Must stop the test here, since back() on an empty vector is undefined.
            ASSERT_FALSE(heard.words.empty());
            EXPECT_LT(heard.words.back().sample, heard.samples);
        }
    }
}

TEST(FliteEngine, ALongTextArrivesInManyChunksAndStopsWhenAChunkSaysSo) {
    std::unique_ptr<SpeechEngine> engine = StartedFlite();
    ASSERT_TRUE(engine->SetVoice("slt"));
    std::u32string text;
    for (int i = 0; i < 20; ++i) text += U"This sentence is one of twenty in a row. ";
    // The text is long enough that a refusal at the third chunk comes well before its end; any
    // further call would raise the count above 3.
    const Heard stopped = SynthesizeAll(*engine, text, 3);
    EXPECT_EQ(stopped.chunks, 3);
    EXPECT_FALSE(
        engine->Synthesize(text, true, [](const short*, int, const auto&) { return false; }));
    // The engine speaks normally after a stop.
    const Heard whole = SynthesizeAll(*engine, U"Again.");
    EXPECT_EQ(whole.words.size(), 1u);
}

// Says one text twice, with and without the closing pause, and compares the two runs sample by
// sample at the word starts. As those must be equal, any difference in length can only lie after
// the last word has begun.
TEST(FliteEngine, SpeechThatRunsOnInTheNextCallEndsWithoutTheClosingPause) {
    std::unique_ptr<SpeechEngine> engine = StartedFlite();
    ASSERT_TRUE(engine->SetVoice("slt"));
    const std::u32string text = U"Two sentences here. And then some speech runs";
    Heard closed, open;
    for (auto [closing, heard] : {std::pair<bool, Heard*>{true, &closed}, {false, &open}})
        engine->Synthesize(
            text, closing,
            [heard = heard](const short*, int count, const std::vector<EngineWord>& w) {
                heard->words.insert(heard->words.end(), w.begin(), w.end());
                heard->samples += count;
                return true;
            });
    // Three words in the first sentence and five in the second. Both sizes are asserted so that
    // the loop below may index either list.
    ASSERT_EQ(open.words.size(), 8u);
    ASSERT_EQ(closed.words.size(), 8u);
    for (size_t i = 0; i < open.words.size(); ++i)
        EXPECT_EQ(open.words[i].sample, closed.words[i].sample);
    // The pause after the first sentence stays; only the closing one goes.
    EXPECT_LT(open.samples, closed.samples - 16000 / 20);
    // Dropping the pause must take more than 800 samples (50 ms) off the end, but not so much that
    // the last word's start is lost.
    EXPECT_GT(open.samples, open.words.back().sample);
}

TEST(FliteEngine, TheFirstWordSoundsAtOnceAndLaterSentencesKeepTheirPause) {
    std::unique_ptr<SpeechEngine> engine = StartedFlite();
    for (const std::string voice : {"slt", "rms", "awb", "kal16"}) {
        ASSERT_TRUE(engine->SetVoice(voice));
        const Heard heard = SynthesizeAll(*engine, U"First sentence. Second one.");
        ASSERT_EQ(heard.words.size(), 4u) << voice;
        // Flite opens each utterance with up to a quarter second of silence.
        EXPECT_LT(heard.words[0].sample, 16000 / 25) << voice;
        // From the start of "sentence" to the start of "Second", so the 3,200 samples (200 ms)
        // cover that word as well as the pause after it.
        EXPECT_GT(heard.words[2].sample - heard.words[1].sample, 16000 / 5) << voice;
    }
}

TEST(FliteEngine, WordsAMinuteStretchTheSpeech) {
    std::unique_ptr<SpeechEngine> engine = StartedFlite();
    const std::u32string text =
        U"The reader speaks the text aloud while the word being spoken is marked on the screen.";
    const int words = 16;
    for (const std::string voice : {"slt", "rms", "awb", "kal16"}) {
        ASSERT_TRUE(engine->SetVoice(voice));
        // Set anew for every voice, since the round before left the engine at 320.
        engine->SetWordsPerMinute(160);
        const double normal = SynthesizeAll(*engine, text).samples / 16000.0;
        engine->SetWordsPerMinute(320);
        const double fast = SynthesizeAll(*engine, text).samples / 16000.0;
        // Around 160 words a minute, pauses included, at the normal pace.
        EXPECT_GT(words * 60.0 / normal, 110.0) << voice;
        // The two bounds allow 16 words between about 4.4 s (220 a minute) and 8.7 s (110 a
        // minute).
        EXPECT_LT(words * 60.0 / normal, 220.0) << voice;
        // Twice the words a minute should halve the time; a ratio from 1.7 to 2.3 passes, because
        // pauses and sounds need not shrink evenly.
        EXPECT_NEAR(normal / fast, 2.0, 0.3) << voice;
    }
}

TEST(Resampler, GivesTheSameSamplesInPiecesAsInOneAndKeepsThePitch) {
    std::vector<short> tone(16000);  // one second of 440 Hz at 16 kHz
    for (size_t i = 0; i < tone.size(); ++i)
        tone[i] = static_cast<short>(10000 * std::sin(2 * M_PI * 440 * i / 16000.0));
    std::vector<short> whole, pieces;
    Resampler one(16000, 22050), many(16000, 22050);
    one.Push(tone.data(), static_cast<int>(tone.size()), &whole);
    one.Flush(&whole);
    // 333 does not divide 16,000: 48 full pieces make 15,984 samples and the last push carries the
    // remaining 16. Any state lost between pushes would show as a difference from the single push.
    for (size_t at = 0; at < tone.size(); at += 333)
        many.Push(tone.data() + at, static_cast<int>(std::min<size_t>(333, tone.size() - at)),
                  &pieces);
    many.Flush(&pieces);
    EXPECT_EQ(whole, pieces);
    EXPECT_EQ(whole.size(), 22050u);
    int crossings = 0;
    for (size_t i = 1; i < whole.size(); ++i)
        if ((whole[i - 1] < 0) != (whole[i] < 0)) ++crossings;
    // A sine crosses zero twice a cycle, so one second of 440 Hz gives 880 crossings. A changed
    // pitch would move the count; the few either way allow for the edges.
    EXPECT_NEAR(crossings, 880, 4);
    // Maps a place in the input to its place in the output: 16,000 × 22,050 / 16,000 = 22,050.
    // Word starts need the same conversion as the audio.
    EXPECT_EQ(one.OutputIndex(16000), 22050);
    EXPECT_EQ(one.OutputIndex(0), 0);
}

TEST(MultiEngine, NamesAreShownWithoutTheirEngineWhereAsked) {
    struct Case {
        const char* name;
        const char* bare;
    };
    const Case cases[] = {
        {"eSpeak NG \xe2\x80\x94 English (America)", "English (America)"},
        {"Flite \xe2\x80\x94 slt (US English, female)", "slt (US English, female)"},
        {"English (America)", "English (America)"},
        {"", ""}};
    for (const Case& c : cases) EXPECT_EQ(VoiceNameWithoutEngine(c.name), c.bare) << c.name;
}

// An engine at another rate than Flite's, to see the front convert Flite's audio to the first
// engine's rate and hand rates on when the voice moves between engines.
class ToneEngine : public SpeechEngine {
  public:
    bool Initialize() override { return true; }
    int SampleRate() const override { return 22050; }
    std::vector<EngineVoice> Voices() override { return {{"Tone", "tone", "en", ""}}; }
    // Accepts nothing but its own bare identifier, so the front has to take off whatever it added
    // before it passes an identifier on.
    bool SetVoice(const std::string& id) override { return id == "tone"; }
    void SetWordsPerMinute(int wpm) override { wpm_ = wpm; }
    // Ignores the text: always one second of a constant value in a single chunk, with one word at
    // its start. The callback's answer is the result, so a refusal comes back as false.
    bool Synthesize(const std::u32string&, bool, const ChunkFunction& chunk) override {
        std::vector<short> second(22050, 100);
        return chunk(second.data(), 22050, {{0, 1, 0}});
    }
    int wpm_ = 0;
};

TEST(MultiEngine, OneListAcrossEnginesAndAudioAtTheFirstEnginesRate) {
    auto tone = std::make_unique<ToneEngine>();
    // Taken before the engine is moved into the front, which owns it from then on; the pointer is
    // good only while the front lives.
    ToneEngine* tone_engine = tone.get();
    std::vector<MultiEngine::Part> parts;
    parts.push_back({"Tone", std::move(tone)});
    parts.push_back({"Flite", CreateFliteEngine(std::string())});
    MultiEngine front(std::move(parts));
    ASSERT_TRUE(front.Initialize());
    EXPECT_EQ(front.SampleRate(), 22050);
    const std::vector<EngineVoice> voices = front.Voices();
    // One voice of the tone engine and Flite's four built-in ones, in the order of the parts.
    ASSERT_EQ(voices.size(), 5u);
    EXPECT_EQ(voices[0].name, "Tone \xe2\x80\x94 Tone");
    EXPECT_EQ(voices[1].name, "Flite \xe2\x80\x94 slt (US English, female)");
    EXPECT_EQ(voices[1].engine, "Flite");

    std::unique_ptr<SpeechEngine> direct = StartedFlite();
    ASSERT_TRUE(direct->SetVoice("slt"));
    const std::u32string text = U"Every chapter ends with a short summary. What comes next?";
    // Said at the engine's initial pace, before any rate is set, as the measure for the faster run
    // below.
    const Heard at16k = SynthesizeAll(*direct, text);

    // Set while no Flite voice has been chosen yet, so the front must remember the rate and hand
    // it over when the voice moves to Flite.
    front.SetWordsPerMinute(200);
    ASSERT_TRUE(front.SetVoice(voices[1].identifier));
    direct->SetWordsPerMinute(200);
    const Heard at16k_fast = SynthesizeAll(*direct, text);
    const Heard converted = SynthesizeAll(front, text);
    // 16,000 samples become 22,050, a factor of 1.378. Lengths and word starts scale by it within
    // a few samples, while positions count characters and must stay the same.
    EXPECT_NEAR(converted.samples, at16k_fast.samples * 22050.0 / 16000.0, 4);
    ASSERT_EQ(converted.words.size(), at16k_fast.words.size());
    for (size_t i = 0; i < converted.words.size(); ++i) {
        EXPECT_EQ(converted.words[i].position, at16k_fast.words[i].position);
        EXPECT_NEAR(converted.words[i].sample, at16k_fast.words[i].sample * 22050.0 / 16000.0, 1);
    }
    EXPECT_LT(at16k_fast.samples, at16k.samples);  // the rate reached Flite through the front

    // Back to the other engine: it takes the rate set while Flite spoke.
    front.SetWordsPerMinute(250);
    ASSERT_TRUE(front.SetVoice(voices[0].identifier));
    EXPECT_EQ(tone_engine->wpm_, 250);
    // The tone is at the front's own rate already, so its 22,050 samples must pass through
    // unconverted.
    EXPECT_EQ(SynthesizeAll(front, U"x").samples, 22050);
    // A known engine without such a voice, then an engine that is not in the list: both must be
    // refused.
    EXPECT_FALSE(front.SetVoice("Flite:no such voice"));
    EXPECT_FALSE(front.SetVoice("Nobody:slt"));
}

}  // namespace
