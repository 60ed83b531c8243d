// The speech channel with the real engine on the silent sink: what g_parent receives.
#include <gtest/gtest.h>
#include <sndfile.h>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <filesystem>
#include <memory>

#include <wx/filename.h>

#include "speech/clsmactts.h"
#include "speech/word_tokens.h"
#include "tests/speech/speech_recorder.h"
#include "tests/support/gui_test.h"
#include "tests/support/temp_dir.h"

namespace fs = std::filesystem;

namespace {

// Runs the engine behind clsvoice() and checks the events a SpeechRecorder collects, where kind 1
// marks a word by its position and length and kind 2 marks the end of a reading. A test starts a
// reading with Speak or Write, waits on a condition until the events it needs are in, then cuts
// the heard words out of the source text and compares them. Voice and rate are settings of the
// engine that outlast a call, so SetUp puts them back before a test begins. The tests on
// SpeechWrite add a temporary folder and judge exports by which files exist and by how many frames
// they hold.
class SpeechChannel : public ::testing::Test {
  protected:
    void SetUp() override {
        recorder = std::make_unique<SpeechRecorder>();
        // Rate 10 is the fast end of the scale and keeps the waits short; a test that must act in
        // mid-speech or measure time lowers it for itself.
        clsvoice().SetVoice(0);
        clsvoice().SetRate(10);
    }
    void TearDown() override {
        // The order matters: speech ends first, then what is already queued is handled while the
        // recorder still exists, and only then does the recorder go.
        clsvoice().Stop();
        HandleQueuedEvents();
        recorder.reset();
    }
    // Any recorded end satisfies this, also one from an earlier reading, so a test that waits a
    // second time must clear recorder->events before it speaks again.
    bool WaitDone(int timeoutMs = 60000) {
        return WaitFor([&] { return recorder->Count(2) > 0; }, timeoutMs);
    }
    // Returns once at least n words are in. More may have arrived by then, so callers read the
    // actual count afterwards instead of assuming n.
    bool WaitWords(size_t n, int timeoutMs = 60000) {
        return WaitFor([&] { return recorder->Words().size() >= n; }, timeoutMs);
    }
    // Speaks the two words of `next` and waits for its end: by then whatever the channel still
    // had to deliver of the readings before it has arrived. Returns the events before next's.
    std::vector<Heard> BeforeNextReading() {
        const wxString next = "Next reading";
        // Ends already recorded are counted before speaking, so the wait below asks for one more
        // than these and does not return on an old one.
        const int ends = recorder->Count(2);
        clsvoice().Speak(next, 0);
        EXPECT_TRUE(WaitFor([&] { return recorder->Count(2) > ends; }));
        // A copy, so cutting off the last three events below leaves the recorder's own list whole.
        std::vector<Heard> events = recorder->events;
        EXPECT_GE(events.size(), 3u);
        // Two words and an end make three events. With fewer, the unsigned subtraction below would
        // wrap round to a huge index.
        if (events.size() < 3) return events;
        // With 9 events own is 6: events 6 and 7 must be the two words, event 8 the end, and the
        // first six are returned. A stray late event among the last three shows up as a failed
        // check here.
        const size_t own = events.size() - 3;
        EXPECT_EQ(next.Mid(events[own].pos, events[own].len), "Next");
        EXPECT_EQ(next.Mid(events[own + 1].pos, events[own + 1].len), "reading");
        EXPECT_EQ(events[own + 2].kind, 2);
        events.resize(own);
        return events;
    }
    std::unique_ptr<SpeechRecorder> recorder;
};

int CountOf(const std::vector<Heard>& events, int kind) {
    return static_cast<int>(std::count_if(events.begin(), events.end(),
                                          [&](const Heard& h) { return h.kind == kind; }));
}

std::vector<Heard> WordsIn(const std::vector<Heard>& events) {
    std::vector<Heard> words;
    for (const Heard& h : events)
        if (h.kind == 1) words.push_back(h);
    return words;
}

// Gives one element for each character of the wxString, so positions found by TokenizeWords can be
// compared with the positions in events and passed to Mid.
std::u32string CodePoints(const wxString& text) {
    std::u32string out;
    for (wxUniChar c : text) out += static_cast<char32_t>(c.GetValue());
    return out;
}

// Cuts the heard words out of the text as written, so one comparison checks offsets, lengths and
// order together. In "Hello café world" the second word is 6+4; a length counted in UTF-8 bytes
// would be 5 and would bring the space along.
std::vector<wxString> WordsOf(const wxString& text, const std::vector<Heard>& words) {
    std::vector<wxString> out;
    out.reserve(words.size());
    for (const Heard& w : words) out.push_back(text.Mid(w.pos, w.len));
    return out;
}

// Every notified word is a word of the text, in order, none twice.
void ExpectWordsOfText(const wxString& text, const std::vector<Heard>& heard) {
    std::vector<WordSpan> words = TokenizeWords(CodePoints(text));
    // Starts below zero so that a word at position 0 passes the strict comparison in the loop.
    int last = -1;
    for (const Heard& h : heard) {
        // Start and length must both match, so a part of a word or two words run together is
        // refused.
        auto it = std::find_if(words.begin(), words.end(), [&](const WordSpan& w) {
            return w.start == h.pos && w.length == h.len;
        });
        EXPECT_NE(it, words.end()) << "not a word: " << h.pos << "+" << h.len;
        // Strictly greater, which refuses a repeated word as well as a step back. Words left out
        // are accepted here; a test that wants them all compares with AllWords instead.
        EXPECT_GT(h.pos, last) << "out of order at " << h.pos;
        last = h.pos;
    }
}

// The caller passes a zeroed info, as libsndfile expects for reading. It is filled in by sf_open,
// so it stays readable after the close. A file that cannot be opened gives -1, which a check for
// more than 0 frames catches.
long FramesOf(const std::string& path, SF_INFO* info) {
    SNDFILE* f = sf_open(path.c_str(), SFM_READ, info);
    if (!f) return -1;
    sf_close(f);
    return static_cast<long>(info->frames);
}

TEST_F(SpeechChannel, VoicesAreListedTrimmedWithEnglishAmericaFirstForTheCLocale) {
    ASSERT_NE(clsvoice().voices, nullptr);
    ASSERT_GT(clsvoice().voices->count, 100);
    // The list is indexed up to count below, so its size has to agree first.
    ASSERT_EQ(static_cast<int>(clsvoice().voices->entries.size()), clsvoice().voices->count);
    EXPECT_EQ(clsvoice().voices->entries[0].name,
              wxString::FromUTF8("eSpeak NG \u2014 English (America)"));
    EXPECT_EQ(clsvoice().voices->entries[0].engine, "eSpeak NG");
    for (int i = 0; i < clsvoice().voices->count; ++i) {
        const VoiceInfo& v = clsvoice().voices->entries[i];
        // A voice's index is its place in the list; tests below pass either one to SetVoice.
        EXPECT_EQ(v.index, i);
        EXPECT_FALSE(v.name.empty());
        // Trim changes the string it is called on, hence the copy; true trims the right end and
        // false the left.
        EXPECT_EQ(wxString(v.name).Trim(true).Trim(false), v.name);
        EXPECT_EQ(v.language, "409");
    }
}

TEST_F(SpeechChannel, WordsOfAccentedTextSelectExactlyTheirWords) {
    wxString text = wxString::FromUTF8("Hello café world, naïve test.");
    clsvoice().Speak(text, 0);
    ASSERT_TRUE(WaitDone());
    std::vector<wxString> expected = {"Hello", wxString::FromUTF8("café"), "world",
                                      wxString::FromUTF8("naïve"), "test"};
    EXPECT_EQ(WordsOf(text, recorder->Words()), expected);
    EXPECT_EQ(recorder->Count(2), 1);
    EXPECT_EQ(recorder->events.back().kind, 2);
    EXPECT_FALSE(recorder->off_gui_thread);
}

TEST_F(SpeechChannel, EngineWordFaultsAreSnappedToTheWordsOfTheText) {
    struct Case {
        const char* text;
        std::vector<const char*> words;
    };
    // Marks inside a word belong to it, so "$1,234.56", "well-known" and "don't" are one word
    // each, while a closing mark does not: "p.m." is given as "p.m".
    const Case cases[] = {
        {"It ended. then it began", {"It", "ended", "then", "it", "began"}},
        {"Pay $1,234.56 now", {"Pay", "$1,234.56", "now"}},
        {"A well-known e-mail at 5 p.m. today",
         {"A", "well-known", "e-mail", "at", "5", "p.m", "today"}},
        {"I don't know", {"I", "don't", "know"}},
        // espeak says nothing for the clef and folds "the" into "from": both are still given,
        // between their neighbours.
        {"Smile 😀 and 𝄞 sing", {"Smile", "😀", "and", "𝄞", "sing"}},
        {"Hello from the loudspeaker", {"Hello", "from", "the", "loudspeaker"}},
        {"first line\nsecond line\r\n\r\nthird", {"first", "line", "second", "line", "third"}},
    };
    for (const Case& c : cases) {
        // Without this the end of the previous case would satisfy WaitDone at once.
        recorder->events.clear();
        wxString text = wxString::FromUTF8(c.text);
        clsvoice().Speak(text, 0);
        ASSERT_TRUE(WaitDone()) << c.text;
        std::vector<wxString> expected;
        for (const char* w : c.words) expected.push_back(wxString::FromUTF8(w));
        EXPECT_EQ(WordsOf(text, recorder->Words()), expected) << c.text;
        EXPECT_EQ(recorder->Count(2), 1);
    }
}

const char* kTwelveWords = "one two three four five six seven eight nine ten eleven twelve";

// The full list of words in order. Comparing with it for equality catches a word lost as well as
// one given twice.
std::vector<wxString> AllWords(const wxString& text) {
    std::vector<wxString> out;
    for (const WordSpan& w : TokenizeWords(CodePoints(text)))
        out.push_back(text.Mid(w.start, w.length));
    return out;
}

// Takes a copy because sorting reorders it. An even count gives the upper of the two middle
// values, so {1, 2, 3, 4} gives 3, and an empty list gives 0. A single unusually long gap hardly
// moves the result.
double Median(std::vector<double> v) {
    std::sort(v.begin(), v.end());
    return v.empty() ? 0 : v[v.size() / 2];
}

TEST_F(SpeechChannel, RateChangeWhileSpeakingIsFasterFromTheNextWordWithExactOffsets) {
    wxString text =
        "alpha bravo charlie delta echo foxtrot golf hotel india juliet kilo lima mike "
        "november oscar papa quebec romeo sierra tango";
    // Slow enough that plenty of words are still to come when the rate changes after the fifth.
    clsvoice().SetRate(-6);
    clsvoice().Speak(text, 0);
    ASSERT_TRUE(WaitWords(5));
    // Read after the wait, since more than five words may be in; it marks where the slow gaps
    // stop.
    size_t changed_at = recorder->Words().size();
    clsvoice().SetRate(10);
    ASSERT_TRUE(WaitDone());
    std::vector<Heard> words = recorder->Words();
    EXPECT_EQ(WordsOf(text, words), AllWords(text));
    std::vector<double> slow, fast;
    for (size_t i = 1; i < words.size(); ++i) {
        double gap = words[i].seconds - words[i - 1].seconds;
        // Gap i lies between words i-1 and i. With changed_at at 5, gaps 1 to 4 count as slow and
        // 7 to 19 as fast; gaps 5 and 6 are left out because the change may fall within them.
        if (i < changed_at) slow.push_back(gap);
        if (i > changed_at + 1) fast.push_back(gap);
    }
    // 100 against 360 words a minute: the gaps between words shrink to well under half.
    EXPECT_LT(Median(fast), Median(slow) * 0.5) << Median(fast) << " vs " << Median(slow);
    EXPECT_EQ(recorder->Count(2), 1);
}

TEST_F(SpeechChannel, VoiceChangeWhileSpeakingKeepsEveryWordOnce) {
    wxString text = kTwelveWords;
    clsvoice().Speak(text, 0);
    ASSERT_TRUE(WaitWords(3));
    clsvoice().SetVoice(1);
    ASSERT_TRUE(WaitDone());
    // The switch falls in the middle of the text, so a word dropped or said again by the new voice
    // would break this equality.
    EXPECT_EQ(WordsOf(text, recorder->Words()), AllWords(text));
    clsvoice().SetVoice(0);
}

TEST_F(SpeechChannel, PauseHoldsAtTheEndOfTheWordAndResumeGoesOnWithTheNext) {
    wxString text = kTwelveWords;
    // Slower than the rate from SetUp, so that words remain to be spoken after the pause.
    clsvoice().SetRate(0);
    clsvoice().Speak(text, 0);
    ASSERT_TRUE(WaitWords(3));
    clsvoice().Pause();
    // At the end of the word being heard; every word heard before it has arrived by then.
    ASSERT_TRUE(WaitFor([] { return clsvoice().IsPaused(); }));
    const size_t at_pause = recorder->Words().size();
    // Shows that the pause fell inside the text; otherwise the checks after Resume would prove
    // nothing.
    EXPECT_LT(at_pause, AllWords(text).size());
    EXPECT_EQ(recorder->Count(2), 0);
    // Nothing marks words that do not come: a stretch of the pause shows that none do.
    PumpFor(500);
    EXPECT_EQ(recorder->Words().size(), at_pause);
    EXPECT_TRUE(clsvoice().IsPaused());
    clsvoice().Resume();
    // Checked without waiting: Resume clears the paused state within the call, whereas after Pause
    // the test has to wait for it to be set.
    EXPECT_FALSE(clsvoice().IsPaused());
    ASSERT_TRUE(WaitDone());
    EXPECT_EQ(WordsOf(text, recorder->Words()), AllWords(text));
    EXPECT_EQ(recorder->Count(2), 1);
}

TEST_F(SpeechChannel, StopSilencesAtOnceAndNothingOfTheStoppedTextArrivesLater) {
    clsvoice().Speak(kTwelveWords, 0);
    ASSERT_TRUE(WaitWords(2));
    clsvoice().Stop();
    // Counted before any further events are handled, so whatever still arrives from the stopped
    // text adds to the number compared below.
    size_t at_stop = recorder->events.size();
    EXPECT_EQ(BeforeNextReading().size(), at_stop);
}

TEST_F(SpeechChannel, StopThenSpeakAtOnceDeliversOnlyTheNewText) {
    clsvoice().Speak(kTwelveWords, 0);
    ASSERT_TRUE(WaitWords(1));
    clsvoice().Stop();
    // The place where the first text's events end; everything recorded from here on must belong to
    // the second text.
    size_t at_stop = recorder->events.size();
    wxString second = "Second text";
    clsvoice().Speak(second, 0);
    ASSERT_TRUE(WaitDone());
    const std::vector<Heard> before = BeforeNextReading();
    // Keeps begin() + at_stop within the vector.
    ASSERT_GE(before.size(), at_stop);
    std::vector<Heard> after(before.begin() + at_stop, before.end());
    // Two words and one end. A late word of the first text, or an end reported for it, would make
    // this more than three.
    ASSERT_EQ(after.size(), 3u);
    EXPECT_EQ(second.Mid(after[0].pos, after[0].len), "Second");
    EXPECT_EQ(second.Mid(after[1].pos, after[1].len), "text");
    EXPECT_EQ(after[2].kind, 2);
}

TEST_F(SpeechChannel, EveryTextEndsWithExactlyOneDoneAlsoWhenEmpty) {
    const wxString texts[] = {"", "   \n", "Hello.", "?!...;;,,"};
    for (const wxString& text : texts) {
        recorder->events.clear();
        clsvoice().Speak(text, 0);
        ASSERT_TRUE(WaitDone()) << text;
        // Goes through another reading first, so that a second end arriving late is counted too.
        const std::vector<Heard> got = BeforeNextReading();
        EXPECT_EQ(CountOf(got, 2), 1) << text;
        // Must come before back(), which may not be called on an empty vector.
        ASSERT_FALSE(got.empty()) << text;
        EXPECT_EQ(got.back().kind, 2) << text;
        ExpectWordsOfText(text, WordsIn(got));
    }
}

TEST_F(SpeechChannel, BadInputIsSpokenOrSkippedWithoutCrashOrHang) {
    // The length is given because the string would otherwise stop at the embedded null: 3 letters,
    // the null, "two", a space and "three" make 13.
    wxString with_nul(L"one\0two three", 13);
    wxString invalid = "bad";
    // A lone surrogate here, then 0x110000, one past the last Unicode code point, and the control
    // character 0x1.
    invalid += wxUniChar(0xD800);
    invalid += " code ";
    invalid += wxUniChar(0x110000);
    invalid += wxUniChar(0x1);
    invalid += " points";
    for (const wxString& text : {with_nul, invalid}) {
        recorder->events.clear();
        clsvoice().Speak(text, 0);
        ASSERT_TRUE(WaitDone());
        EXPECT_EQ(recorder->Count(2), 1);
        ExpectWordsOfText(text, recorder->Words());
        // Which words come of the invalid text is left open; there must be some, and those that
        // come must be words of the text.
        EXPECT_FALSE(recorder->Words().empty());
    }
    recorder->events.clear();
    clsvoice().Speak(with_nul, 0);
    ASSERT_TRUE(WaitDone());
    EXPECT_EQ(WordsOf(with_nul, recorder->Words()), (std::vector<wxString>{"one", "two", "three"}));
}

TEST_F(SpeechChannel, FourHundredThousandCharactersWithoutASpaceStartAndStop) {
    // One unbroken run of 400000 letters, so there is no word boundary at which to divide the
    // work.
    wxString text(wxUniChar('a'), 400000);
    clsvoice().Speak(text, 0);
    ASSERT_TRUE(WaitWords(1, 60000));
    EXPECT_EQ(recorder->Words()[0].pos, 0);
    clsvoice().Stop();
    recorder->events.clear();
    // This end can arrive only if the engine has let go of the long text, so a Stop that does not
    // take hold shows up as a timeout.
    clsvoice().Speak("ok", 0);
    ASSERT_TRUE(WaitDone());
    EXPECT_EQ(recorder->Count(2), 1);
}

class SpeechWrite : public SpeechChannel {
  protected:
    // Belongs to the fixture object, so it is destroyed after TearDown has stopped the speech.
    TempDir dir;
    std::string Path(const std::string& name) { return (fs::path(dir.Path()) / name).string(); }
    // Lists whatever is in the folder, temporaries included. The order is that of the directory
    // and not fixed, so it is compared only with one name or none.
    std::vector<std::string> Files() {
        std::vector<std::string> names;
        for (const auto& e : fs::directory_iterator(dir.Path()))
            names.push_back(e.path().filename());
        return names;
    }
};

TEST_F(SpeechWrite, WritesAnAiffOfTheWholeSpeechThenSpeaksAloudAgain) {
    const char* text = "Hello café world, naïve test. This file holds the whole text.";
    clsvoice().SetRate(0);
    clsvoice().Write(wxString::FromUTF8(text), Path("out.aiff"), 0);
    ASSERT_TRUE(WaitDone());
    // Spoken aloud after the file, and nothing more of the file's arrives before that.
    EXPECT_EQ(CountOf(BeforeNextReading(), 2), 1);
    // Checked before ref.wav is made in the same folder; it also shows that no temporary stayed
    // behind.
    EXPECT_EQ(Files(), std::vector<std::string>{"out.aiff"});
    SF_INFO info{};
    long frames = FramesOf(Path("out.aiff"), &info);
    EXPECT_EQ(info.format, SF_FORMAT_AIFF | SF_FORMAT_PCM_16);
    EXPECT_EQ(info.channels, 1);
    EXPECT_EQ(info.samplerate, 22050);
    // The engine's own command line says the same text at the same rate (give or take the
    // engine's own variation of a percent or two).
    std::string ref = Path("ref.wav");
    // The text stands in single quotes for the shell, so it must not contain an apostrophe. Rate 0
    // is matched by 160 words a minute.
    std::string cmd = "espeak-ng -v gmw/en-US -s 160 -w '" + ref + "' '" + text + "'";
    ASSERT_EQ(std::system(cmd.c_str()), 0);
    SF_INFO ref_info{};
    long ref_frames = FramesOf(ref, &ref_info);
    // Also stops a reference that could not be opened, which gives -1, from reaching the division.
    ASSERT_GT(ref_frames, 22050);
    EXPECT_NEAR(static_cast<double>(frames) / ref_frames, 1.0, 0.05)
        << frames << " vs " << ref_frames;

    // The end of the reading made by BeforeNextReading is still recorded and would satisfy the
    // next WaitDone.
    recorder->events.clear();
    clsvoice().Speak("aloud again", 0);
    ASSERT_TRUE(WaitDone());
    EXPECT_EQ(recorder->Words().size(), 2u);
}

// "oﬃcer" with its ligature is said as "officer", not spelled out as a character's name (which
// takes about three times as long), by every engine; and its word is marked as written.
TEST_F(SpeechWrite, CompatibilityCharactersAreSaidAsThePlainLettersTheyStandFor) {
    // Voice 0 and the first Flite voice in the list, so that both engines are tried.
    std::vector<int> voices = {0};
    for (int i = 0; i < clsvoice().voices->count; ++i)
        if (clsvoice().voices->entries[i].engine == "Flite") {
            voices.push_back(i);
            break;
        }
    ASSERT_EQ(voices.size(), 2u) << "no Flite voice";
    // Holds the single-character ligature for "ffi", full-width "h" and "i", and a superscript
    // two.
    const wxString written = wxString::FromUTF8("The o\uFB03cer saw \uFF48\uFF49 x\u00B2.");
    const wxString plain = "The officer saw hi x2.";
    for (int voice : voices) {
        SCOPED_TRACE(clsvoice().voices->entries[voice].name.utf8_string());
        clsvoice().SetVoice(voice);
        long frames[2];
        const wxString texts[2] = {written, plain};
        for (int k = 0; k < 2; ++k) {
            recorder->events.clear();
            const std::string path =
                Path("said" + std::to_string(voice) + std::to_string(k) + ".wav");
            clsvoice().Write(texts[k], path, 0);
            ASSERT_TRUE(WaitDone());
            SF_INFO info{};
            frames[k] = FramesOf(path, &info);
            ASSERT_GT(frames[k], 0);
        }
        EXPECT_NEAR(static_cast<double>(frames[0]) / frames[1], 1.0, 0.03)
            << frames[0] << " vs " << frames[1];

        recorder->events.clear();
        clsvoice().Speak(written, 0);
        ASSERT_TRUE(WaitDone());
        const std::vector<wxString> expected = {"The", wxString::FromUTF8("o\uFB03cer"), "saw",
                                                wxString::FromUTF8("\uFF48\uFF49"),
                                                wxString::FromUTF8("x\u00B2")};
        EXPECT_EQ(WordsOf(written, recorder->Words()), expected);
    }
}

// A table row as documents are read in (cells parted by tabs) is said a cell at a time, by
// every engine, with its words marked as written.
TEST_F(SpeechWrite, CellsOfATableRowAreSaidWithAPauseBetweenThem) {
    std::vector<int> voices = {0};
    for (int i = 0; i < clsvoice().voices->count; ++i)
        if (clsvoice().voices->entries[i].engine == "Flite") {
            voices.push_back(i);
            break;
        }
    ASSERT_EQ(voices.size(), 2u) << "no Flite voice";
    clsvoice().SetRate(0);
    const wxString table = "Name\tColour\nApple\tgreen\nCherry\tred\n";
    // The same words and closing line break as the table, so a difference in length comes from the
    // separators. The margin asked for below, 22050 * 5 / 20, is 5512 frames: five pauses of 50 ms
    // at 22050 frames a second.
    const wxString prose = "Name Colour Apple green Cherry red\n";
    for (int voice : voices) {
        SCOPED_TRACE(clsvoice().voices->entries[voice].name.utf8_string());
        clsvoice().SetVoice(voice);
        long frames[2];
        const wxString texts[2] = {table, prose};
        for (int k = 0; k < 2; ++k) {
            recorder->events.clear();
            const std::string path =
                Path("cells" + std::to_string(voice) + std::to_string(k) + ".wav");
            clsvoice().Write(texts[k], path, 0);
            ASSERT_TRUE(WaitDone());
            SF_INFO info{};
            frames[k] = FramesOf(path, &info);
            ASSERT_GT(frames[k], 0);
        }
        // Five pauses between the six cells, each a clause pause (well over 50 ms).
        EXPECT_GT(frames[0] - frames[1], 22050 * 5 / 20) << frames[0] << " vs " << frames[1];

        recorder->events.clear();
        clsvoice().Speak(table, 0);
        ASSERT_TRUE(WaitDone());
        const std::vector<wxString> expected = {"Name",  "Colour", "Apple",
                                                "green", "Cherry", "red"};
        EXPECT_EQ(WordsOf(table, recorder->Words()), expected);
    }
}

TEST_F(SpeechWrite, AStoppedExportLeavesNoFile) {
    wxString text;
    // About 132000 characters, so that the export is still under way when Stop is called.
    for (int i = 0; i < 3000; ++i) text += "a rather long export that is stopped midway ";
    clsvoice().Write(text, Path("stopped.aiff"), 0);
    // Waits until a file has appeared in the folder; stopping earlier would not show that one is
    // removed.
    ASSERT_TRUE(WaitFor([&] { return !Files().empty(); }));
    clsvoice().Stop();
    // The worker drops the temporary once the engine hands it the next piece of sound.
    EXPECT_TRUE(WaitFor([&] { return Files().empty(); }, 60000)) << "a stopped export left a file";
    // A stopped export reports no end, so this test waits for the folder to empty and not for
    // WaitDone.
    EXPECT_EQ(recorder->events.size(), 0u);
}

TEST_F(SpeechWrite, AnUnwritablePathEndsWithDoneAndNoFile) {
    // The parent folder does not exist, so the file cannot be created. The end must still arrive,
    // or a caller waiting for it would hang.
    std::string path = Path("missing-folder/out.aiff");
    clsvoice().Write("nothing to keep", path, 0);
    ASSERT_TRUE(WaitDone());
    EXPECT_FALSE(fs::exists(path));
    EXPECT_TRUE(Files().empty());
}

TEST_F(SpeechWrite, AVoiceIndexNamingNoVoiceChangesNothing) {
    const wxString text = "Which voice is this?";
    // Tells voices apart by how many frames the same text takes.
    auto frames_with = [&](int index, const std::string& name) {
        recorder->events.clear();
        clsvoice().SetVoice(index);
        clsvoice().Write(text, Path(name), 0);
        EXPECT_TRUE(WaitDone());
        SF_INFO info{};
        return FramesOf(Path(name), &info);
    };
    // The engine varies a text's length by a few percent with what it said before (up to 3.6%
    // seen under ThreadSanitizer); another voice differs by far more (about 30% here).
    auto same = [](long a, long b) { return std::abs(a - b) < std::max(a, b) / 15; };
    // The last espeak-ng voice (Cantonese): Flite's English voices after it can come out as
    // long as the first.
    int lastEspeak = 0;
    // Overwritten on each match, so the last one in list order remains.
    for (const VoiceInfo& v : clsvoice().voices->entries)
        if (v.engine == "eSpeak NG") lastEspeak = v.index;
    long last = frames_with(lastEspeak, "last.aiff");
    // Measured after the other voice, so that voice 0 is the one in effect when the indices naming
    // no voice are tried.
    long first = frames_with(0, "first.aiff");
    // Unless the two voices differ by this measure, the comparisons below mean nothing. The
    // tolerance is a fifteenth of the longer, about 6.7%: 30000 and 31000 frames count as the
    // same, since 1000 is below 2066.
    ASSERT_FALSE(same(first, last)) << first << " vs " << last;
    long negative = frames_with(-1, "negative.aiff");
    EXPECT_TRUE(same(negative, first)) << negative << " vs " << first;
    // The count itself is the first index past the end.
    long past = frames_with(clsvoice().voices->count, "past-the-end.aiff");
    EXPECT_TRUE(same(past, first)) << past << " vs " << first;
}

TEST_F(SpeechWrite, SpeakingTimeGrowsAllTheWayDownTheSpeedScale) {
    const wxString text = "The quick brown fox jumps over the lazy dog, again and again.";
    long previous = 0;
    // The steps are closest at the slow end, where a rate held at some lower limit would give two
    // files of about equal length.
    for (int speed : {10, 5, 0, -5, -8, -9, -10}) {
        recorder->events.clear();
        clsvoice().SetRate(speed);
        // Adding 10 keeps a minus sign out of the name: speeds 10 to -10 become 20 to 0.
        std::string path = Path("speed" + std::to_string(speed + 10) + ".aiff");
        clsvoice().Write(text, path, 0);
        ASSERT_TRUE(WaitDone());
        SF_INFO info{};
        long frames = FramesOf(path, &info);
        // Starting from 0, this also fails for a file that could not be opened, as that gives -1.
        EXPECT_GT(frames, previous) << "speed " << speed;
        previous = frames;
    }
}

}  // namespace
