// System voices: the script a plan becomes, and reading through a real speech-dispatcher of the
// test's own (espeak-ng and Flite modules, audio into a PulseAudio null sink).
#include <gtest/gtest.h>

#include <atomic>
#include <condition_variable>
#include <future>
#include <cstdlib>
#include <memory>
#include <mutex>
#include <string>
#include <thread>
#include <vector>

#include "platform/speechd/speechd_speech.h"
#include "platform/speechd/voice_list.h"
#include "speech/speech_plan.h"
#include "speech/system_reader.h"
#include "speech/word_tokens.h"
#include "speech/reading_event.h"
#include "tests/support/e2e.h"
#include "tests/support/private_speechd.h"

namespace {

using Item = SystemScript::Item;

// The last field of an entry names its variant, and it decides what is left out. "English
// (America)+Andy" with the variant "Andy" goes, since what follows the plus is that very variant.
// "Piper+Lessac" with "medium" stays whole, plus included. A line with a name alone is still a
// voice, with an empty language.
TEST(SystemVoiceList, EachVoiceOnceWithoutTheVariantsListedBesideIt) {
    const std::string reply =
        "249-English (America)\ten-US\tnone\r\n"
        "249-English (America)+Andy\ten-US\tAndy\r\n"
        "249-English (America)+m3\ten-US\tm3\r\n"
        "249-kal16\ten-US\tnone\r\n"
        "249-Piper+Lessac\ten-GB\tmedium\r\n"  // a plus that names no variant
        "249-bare name\r\n"
        "249-\tde\tnone\r\n"  // no name: nothing to choose
        "249 OK VOICE LIST SENT\r\n";
    const std::vector<SystemVoice> voices = ParseSynthesisVoices("espeak-ng", reply);
    const std::vector<std::vector<std::string>> expected = {{"English (America)", "en-US"},
                                                            {"kal16", "en-US"},
                                                            {"Piper+Lessac", "en-GB"},
                                                            {"bare name", ""}};
    // The loop below indexes expected by the places in voices, so a longer list has to end the
    // test here instead of reading past the table.
    ASSERT_EQ(voices.size(), expected.size());
    for (size_t i = 0; i < voices.size(); ++i) {
        EXPECT_EQ(voices[i].module, "espeak-ng");
        EXPECT_EQ(voices[i].name, expected[i][0]);
        EXPECT_EQ(voices[i].language, expected[i][1]);
    }
    EXPECT_TRUE(ParseSynthesisVoices("flite", "249 OK VOICE LIST SENT\r\n").empty());
    EXPECT_TRUE(ParseSynthesisVoices("flite", "").empty());
}

// Places count characters of the text as it was given, before escaping and before replacements.
// "PE" starts at 23 and is 2 long, so its entry is {23, 2} although fifteen characters are spoken
// for it.
TEST(SystemScript, WordsAreMarkedAtTheirPlaceInTheOriginalText) {
    const std::u32string text = U"Tom & \"Jerry\" <b> it's PE.";
    // "PE" is said as "Parlance Editor": both its words stand for the one word of the text.
    const SpeechPlan plan = BuildSpeechPlan(text, {{U"PE", U"Parlance Editor"}}, PlanOptions());
    const SystemScript script = BuildSystemScript(plan);
    std::vector<std::pair<int, int>> marked;
    for (const Item& item : script.items)
        if (item.kind == Item::Kind::Word) marked.push_back({item.pos, item.len});
    // The quotes around Jerry are outside its span, which starts at 7 and not at 6, while the
    // brackets of <b> belong to theirs: {14, 3}.
    const std::vector<std::pair<int, int>> expected = {{0, 3},  {4, 1},  {7, 5},
                                                       {14, 3}, {18, 4}, {23, 2}};
    EXPECT_EQ(marked, expected);
    // A mark is named by the index of its item in the script. The opening quote of "Jerry" comes
    // out before mark 2, with the item ahead of it, and "Editor" gets no mark because it shares
    // the one of "Parlance".
    EXPECT_EQ(SystemSsml(script, 0),
              "<speak><mark name=\"0\"/>Tom <mark name=\"1\"/>&amp; &quot;<mark name=\"2\"/>"
              "Jerry&quot; <mark name=\"3\"/>&lt;b&gt; <mark name=\"4\"/>it&apos;s "
              "<mark name=\"5\"/>Parlance Editor.</speak>");
}

TEST(SystemScript, PausesBecomeBreaksAndSpeedTagsProsody) {
    const SpeechPlan plan = BuildSpeechPlan(
        U"One \\Pau=300\\ two \\RSpd=150\\ three \\RSpd=100\\ four", {}, PlanOptions());
    const SystemScript script = BuildSystemScript(plan);
    const std::string all = SystemSsml(script, 0);
    EXPECT_NE(all.find("<break time=\"300ms\"/>"), std::string::npos) << all;
    const size_t open = all.find("<prosody rate=\"150%\">");
    const size_t close = all.find("</prosody>");
    // The "/>" in front is the end of the word's mark, so this finds the spoken word itself.
    const size_t word = all.find("/>three");
    // A missing tag would be npos, the largest size_t, and the check of word against close would
    // then pass without proving anything.
    ASSERT_NE(close, std::string::npos) << all;
    EXPECT_LT(open, word) << all;
    EXPECT_LT(word, close) << all;
    EXPECT_GT(all.find("/>four"), close) << all;
    // Said again from "three": the speed of the tag before it still holds.
    size_t three = 0;
    while (three < script.items.size() && script.items[three].ssml.rfind("three", 0) != 0) ++three;
    // The search stops at the size of the list when no item starts with "three"; going on would
    // index past the end.
    ASSERT_LT(three, script.items.size());
    const std::string again = SystemSsml(script, three);
    // Comparing rfind from place 0 with 0 asks whether the string starts this way. The speed tag
    // lies before the starting item, so the prosody element has to be opened anew, and the mark
    // keeps its number from the whole script instead of starting again at 0.
    EXPECT_EQ(again.rfind("<speak><prosody rate=\"150%\"><mark name=\"" + std::to_string(three) +
                              "\"/>three </prosody>",
                          0),
              0u)
        << again;
}

TEST(SystemScript, ControlCharactersAreNoXml) {
    // The literal is in two parts because a hex escape takes in all hex digits after it: written
    // as one, \x01b would be the single character 0x1b and the "b" would be lost.
    const SystemScript script =
        BuildSystemScript(PlainSpeechPlan(U"a\x01"
                                          U"b c"));
    const std::string ssml = SystemSsml(script, 0);
    EXPECT_EQ(ssml.find('\x01'), std::string::npos);
    // The control character leaves a blank behind, so "a" and "b" stay two words with a mark each.
    EXPECT_NE(ssml.find("/>a <mark name="), std::string::npos) << ssml;
}

TEST(SystemScript, PiecesEndAtASentenceOnceLongEnough) {
    const SystemScript script =
        BuildSystemScript(PlainSpeechPlan(U"One two. Three four five. Six seven! Eight"));
    // Joins the items from the first index up to, but not including, the second, the same
    // half-open range that SystemPieceEnd and SystemSsml work with.
    auto text = [&](size_t from, size_t to) {
        std::string out;
        for (size_t i = from; i < to; ++i) out += script.items[i].ssml;
        return out;
    };
    // A piece grows to the first sentence end at which it has the wanted length. "One two. " is 9
    // long, so 5 and 9 both stop there, while 10 takes the next sentence too and gets 26. At 1000
    // the script runs out first, and the piece is all of it.
    const std::vector<std::pair<size_t, std::string>> table = {
        {5, "One two. "},
        {9, "One two. "},
        {10, "One two. Three four five. "},
        {30, "One two. Three four five. Six seven! "},
        {1000, "One two. Three four five. Six seven! Eight"}};
    for (const auto& [length, expected] : table)
        EXPECT_EQ(text(0, SystemPieceEnd(script, 0, length)), expected) << length;
    // No sentence end in reach: four times the length at most.
    const SystemScript run = BuildSystemScript(PlainSpeechPlan(U"a b c d e f g h i j"));
    // Each item here is a letter and a blank, 2 long. Four times the length 2 is 8, which is four
    // items, so the end index is 4.
    EXPECT_EQ(SystemPieceEnd(run, 0, 2), 4u);
    // Marks of a piece from the middle are still numbered by the whole script, 2 to 4 here, so a
    // mark means the same item whichever piece it was sent in.
    const std::string piece = SystemSsml(script, 2, 5);
    EXPECT_EQ(
        piece,
        "<speak><mark name=\"2\"/>Three <mark name=\"3\"/>four <mark name=\"4\"/>five. </speak>");
}

// Extend appends to the script it is given and goes on where the round before left off. However
// small the rounds, the items must match those of BuildSystemScript in number, order and content.
TEST(SystemScript, BuiltALittleAtATimeItIsTheWholeScript) {
    std::u32string longText;
    // Each sentence is 12 characters, 2400 in all, so that even rounds of 100 bytes have to come
    // back many times.
    for (int i = 0; i < 200; ++i)
        longText += U"Sentence " + std::u32string(1, static_cast<char32_t>(U'a' + i % 26)) + U". ";
    // These cover the places where a round could cut badly: escaped characters, tags between
    // words, a replacement of two words, leading blanks, two pauses in a row and a text with
    // nothing in it.
    const std::vector<std::u32string> texts = {
        U"Tom & \"Jerry\" <b> it's PE.",
        U"One \\Pau=300\\ two \\RSpd=150\\ three \\Vce=Speaker=x\\ four PE five",
        U"  lead blanks, \\Pau=5\\\\Pau=6\\ then words  ", U"", longText};
    for (const std::u32string& text : texts) {
        const auto plan = std::make_shared<const SpeechPlan>(
            BuildSpeechPlan(text, {{U"PE", U"Parlance Editor"}}, PlanOptions()));
        const SystemScript whole = BuildSystemScript(*plan);
        // With 1 byte wanted, a round may stop after any item that has text, which puts a boundary
        // at nearly every place one can fall.
        for (size_t bytes : {size_t(1), size_t(7), size_t(100)}) {
            SystemScript script;
            SystemScriptBuilder builder(plan);
            size_t rounds = 0;
            while (!builder.Done()) {
                const size_t before = script.items.size();
                builder.Extend(&script, bytes);
                // Counts the items of this round alone, since the script keeps those of earlier
                // rounds. The last round is exempt from the minimum because the text may run out
                // before it.
                size_t added = 0;
                for (size_t i = before; i < script.items.size(); ++i)
                    added += script.items[i].ssml.size();
                // Each round stops once it has enough, a word at most past it.
                if (!builder.Done()) {
                    EXPECT_GE(added, bytes);
                }
                ++rounds;
            }
            ASSERT_EQ(script.items.size(), whole.items.size()) << bytes;
            for (size_t i = 0; i < whole.items.size(); ++i) {
                EXPECT_EQ(script.items[i].kind, whole.items[i].kind) << i;
                EXPECT_EQ(script.items[i].ssml, whole.items[i].ssml) << i;
                EXPECT_EQ(script.items[i].value, whole.items[i].value) << i;
                EXPECT_EQ(script.items[i].pos, whole.items[i].pos) << i;
                EXPECT_EQ(script.items[i].len, whole.items[i].len) << i;
            }
            // The other texts are short enough to be finished in a few rounds of 100 bytes, so the
            // number of rounds tells something for the long one alone.
            if (text == longText) {
                EXPECT_GT(rounds, 10u) << "built in one go";
            }
        }
    }
}

// The rate is ten times the speed, held within -100 and 100: 1 gives 10, while 15 would give 150
// and is cut to 100.
TEST(SystemScript, SpeedSpansTheServicesWholeRange) {
    const std::vector<std::pair<int, int>> table = {{-10, -100}, {-5, -50},   {0, 0},   {1, 10},
                                                    {10, 100},   {-20, -100}, {15, 100}};
    for (const auto& [speed, rate] : table) EXPECT_EQ(SystemRateForSpeed(speed), rate) << speed;
}

// What a reader reported, in order, with the generation each came with.
struct Heard {
    // The number Speak returned for the reading, which tells its notifications from those of a
    // reading before or after it.
    uint64_t generation;
    ReadingEvent kind;
    int pos, len;
};

// Keeps what the reader reports and lets a test wait for it. The list is shared between the
// notifying thread and the test, so it is touched under the mutex alone.
class Recorder {
  public:
    // The function returned holds a plain pointer to this recorder, so the recorder must outlive
    // the reader that was given it.
    SystemReader::Notify Notify() {
        return [this](uint64_t generation, ReadingEvent kind, int pos, int len) {
            std::lock_guard<std::mutex> lock(mutex_);
            heard_.push_back({generation, kind, pos, len});
            cv_.notify_all();
        };
    }
    // Waits for a notification that `match` accepts; false after a long time (a hang).
    bool WaitFor(const std::function<bool(const Heard&)>& match) {
        std::unique_lock<std::mutex> lock(mutex_);
        // The condition looks through all that was heard so far, before the first wait as well, so
        // a notification that came before this call is not missed. It runs with the mutex held:
        // `match` must not lock it again.
        return cv_.wait_for(lock, std::chrono::seconds(120), [&] {
            for (const Heard& h : heard_)
                if (match(h)) return true;
            return false;
        });
    }
    bool WaitForEnd(uint64_t generation) {
        return WaitFor([generation](const Heard& h) {
            return h.generation == generation && h.kind == ReadingEvent::End;
        });
    }
    bool WaitForWords(uint64_t generation, size_t count) {
        return WaitFor([this, generation, count](const Heard&) {
            // Called from inside WaitFor, which already holds the mutex. Locking it a second time
            // on the same thread would be undefined for std::mutex, hence the false.
            return Words(generation, false).size() >= count;
        });
    }
    // Pass false for `lock` only while holding the mutex already.
    std::vector<std::pair<int, int>> Words(uint64_t generation, bool lock = true) {
        std::unique_lock<std::mutex> guard(mutex_, std::defer_lock);
        if (lock) guard.lock();
        std::vector<std::pair<int, int>> words;
        for (const Heard& h : heard_)
            if (h.generation == generation && h.kind == ReadingEvent::Word)
                words.push_back({h.pos, h.len});
        return words;
    }
    // Gives a copy, so that a test can go through it while more notifications come in.
    std::vector<Heard> All() {
        std::lock_guard<std::mutex> lock(mutex_);
        return heard_;
    }

  private:
    std::mutex mutex_;
    std::condition_variable cv_;
    std::vector<Heard> heard_;
};

// The expected side of the comparisons: start and length of each word, in the form Recorder::Words
// gives them.
std::vector<std::pair<int, int>> WordsOf(const std::u32string& text) {
    std::vector<std::pair<int, int>> words;
    for (const WordSpan& w : TokenizeWords(text)) words.push_back({w.start, w.length});
    return words;
}

// One service and one reader for the whole suite: listing espeak-ng's voices takes the service
// many seconds on a busy machine.
class SystemReading : public ::testing::Test {
  protected:
    static void SetUpTestSuite() {
        service_ = new PrivateSpeechDispatcher;
        std::string error;
        started_ = service_->Start(&error);
        if (!started_) {
            std::fprintf(stderr, "%s\n", error.c_str());
            return;
        }
        // The recorder comes first because the reader is built with its notify function. If the
        // service did not start, both pointers stay null.
        recorder_ = new Recorder;
        // Short messages, so that the texts here go to the service in several.
        reader_ = new SystemReader(recorder_->Notify(), ConnectSpeechDispatcher, 60);
        reader_->Start(nullptr);
        // VoiceIndex looks through the list, so no test may run before it is there.
        reader_->WaitUntilListed(600);
    }
    static void TearDownTestSuite() {
        // The reader goes first, as it may still notify the recorder and talk to the service until
        // it is gone. After a failed start both pointers are null, which delete accepts.
        delete reader_;
        reader_ = nullptr;
        delete recorder_;
        service_->Stop();
        EXPECT_FALSE(service_->AnyRunning());
        delete service_;
    }
    // Without the service there is no reader, and a test body would go through a null pointer. A
    // fatal failure here keeps the body from running.
    void SetUp() override { ASSERT_TRUE(started_); }

    // The place of a voice in Voices(), which SetVoice takes as a decimal string. For a voice that
    // is not listed the test is marked as failed and goes on with 0.
    static size_t VoiceIndex(const std::string& module, const std::string& name) {
        const std::vector<SystemVoice> voices = reader_->Voices();
        for (size_t i = 0; i < voices.size(); ++i)
            if (voices[i].module == module && voices[i].name == name) return i;
        ADD_FAILURE() << module << " / " << name << " is not listed";
        return 0;
    }

    static PrivateSpeechDispatcher* service_;
    static bool started_;
    static Recorder* recorder_;
    static SystemReader* reader_;
};

PrivateSpeechDispatcher* SystemReading::service_ = nullptr;
bool SystemReading::started_ = false;
Recorder* SystemReading::recorder_ = nullptr;
SystemReader* SystemReading::reader_ = nullptr;

const std::u32string kText =
    U"Parlance reads the text aloud, and the word being spoken is marked on the screen while "
    U"the rest of the sentence waits its turn.";

TEST_F(SystemReading, ListsTheVoicesOfEveryModuleWithoutTheirVariants) {
    const std::vector<SystemVoice> voices = reader_->Voices();
    bool american = false, kal = false;
    for (const SystemVoice& v : voices) {
        american = american || (v.module == "espeak-ng" && v.name == "English (America)");
        kal = kal || (v.module == "flite" && v.name == "kal16");
        // A plus can be part of a proper name, as the parser's test shows, but none is expected
        // among the voices of these modules, so one here means that a variant got through.
        EXPECT_EQ(v.name.find('+'), std::string::npos) << v.name;
    }
    EXPECT_TRUE(american);
    EXPECT_TRUE(kal);
    EXPECT_GT(voices.size(), 100u);
    EXPECT_LT(voices.size(), 1000u);
}

TEST_F(SystemReading, EveryWordIsNotifiedOnceInOrderThenTheEnd) {
    reader_->SetVoice(std::to_string(VoiceIndex("espeak-ng", "English (America)")));
    reader_->SetSpeed(5);
    const uint64_t generation = reader_->Speak(PlainSpeechPlan(kText));
    ASSERT_TRUE(recorder_->WaitForEnd(generation));
    // Whole lists are compared, so a word left out, reported twice or out of order fails alike.
    EXPECT_EQ(recorder_->Words(generation), WordsOf(kText));
}

TEST_F(SystemReading, PauseThenResumeGoesOnWithTheNextWords) {
    reader_->SetVoice(std::to_string(VoiceIndex("espeak-ng", "English (America)")));
    reader_->SetSpeed(0);
    const uint64_t generation = reader_->Speak(PlainSpeechPlan(kText));
    ASSERT_TRUE(recorder_->WaitForWords(generation, 3));
    reader_->Pause();
    // Counted after the pause, so it may be more than the 3 waited for. Being below the full count
    // shows that the reading was stopped midway and that Resume has something left to do.
    const size_t before = recorder_->Words(generation).size();
    EXPECT_LT(before, WordsOf(kText).size());
    reader_->Resume();
    // A change of speed while reading says the rest again at the new pace.
    ASSERT_TRUE(recorder_->WaitForWords(generation, before + 2));
    reader_->SetSpeed(8);
    ASSERT_TRUE(recorder_->WaitForEnd(generation));
    // The same generation lasts through the pause and the change of speed, and its words must
    // still be the plain list of the text: nothing reported again where the reading was taken up,
    // nothing skipped.
    EXPECT_EQ(recorder_->Words(generation), WordsOf(kText));
}

TEST_F(SystemReading, NothingOfAStoppedTextComesAfterStop) {
    reader_->SetVoice(std::to_string(VoiceIndex("espeak-ng", "English (America)")));
    const uint64_t stopped = reader_->Speak(PlainSpeechPlan(kText));
    ASSERT_TRUE(recorder_->WaitForWords(stopped, 2));
    reader_->Stop();
    // Stop itself moves the generation on, without waiting for another Speak, so whatever belongs
    // to the stopped reading carries an older number.
    EXPECT_GT(reader_->Generation(), stopped);
    // Taken once Stop has returned. Words reported before that are fine; from this index on,
    // everything must belong to the next reading.
    const size_t heard = recorder_->All().size();
    // The next reading runs to its end: anything late of the stopped one would be there by then.
    const uint64_t next = reader_->Speak(PlainSpeechPlan(U"Two words."));
    ASSERT_TRUE(recorder_->WaitForEnd(next));
    const std::vector<Heard> all = recorder_->All();
    for (size_t i = heard; i < all.size(); ++i) EXPECT_EQ(all[i].generation, next);
    EXPECT_EQ(recorder_->Words(next), WordsOf(U"Two words."));
}

TEST_F(SystemReading, AModuleWithoutMarksStillEnds) {
    // speech-dispatcher's Flite module reports no marks: the reading ends all the same.
    reader_->SetVoice(std::to_string(VoiceIndex("flite", "kal16")));
    const uint64_t generation = reader_->Speak(PlainSpeechPlan(U"Flite speaks here."));
    ASSERT_TRUE(recorder_->WaitForEnd(generation));
}

TEST(SystemReadingWithoutService, NoServiceMeansNoVoicesAndNoHang) {
    // The test environment names a socket nobody listens on and a service that cannot start.
    Recorder recorder;
    SystemReader reader(recorder.Notify(), ConnectSpeechDispatcher);
    reader.Start(nullptr);
    // Being listed means that the attempt is over, not that voices were found, so this is true
    // even though the list is empty.
    ASSERT_TRUE(reader.WaitUntilListed(120));
    EXPECT_TRUE(reader.Voices().empty());
    // Speaking without a voice still gives a generation and still ends, so a caller waiting for
    // the end is not left hanging; there are just no words before it.
    const uint64_t generation = reader.Speak(PlainSpeechPlan(U"Nobody says this."));
    ASSERT_TRUE(recorder.WaitForEnd(generation));
    EXPECT_TRUE(recorder.Words(generation).empty());
}

// Quitting while the voices are still being listed: once the reader is gone, its threads are
// over and hold nothing, and what was to be told of the list either came before or never does.
TEST(SystemReadingWithoutService, AReaderGoneWhileListingLeavesNothingRunning) {
    Recorder recorder;
    std::promise<void> entered, open;
    // A shared future can be copied, so the connecting function holds its own and does not depend
    // on this variable.
    std::shared_future<void> opened = open.get_future().share();
    // Shows when the connecting function is gone. The function holds a copy of the token, and once
    // the test has let go of its own, `held` expires with the last copy of that function.
    auto token = std::make_shared<int>(0);
    std::weak_ptr<int> held = token;
    std::atomic<bool> gone{false}, late{false};
    auto reader = std::make_unique<SystemReader>(
        recorder.Notify(), [&entered, opened, token](SystemSpeech::Listener listener) {
            // A promise can be set just once, so this connecting function is good for a single
            // call.
            entered.set_value();
            opened.wait();  // the service is still starting
            return ConnectSpeechDispatcher(std::move(listener));
        });
    token.reset();
    // Notes a call that comes after the reader has been destroyed.
    reader->Start([&] {
        if (gone) late = true;
    });
    // Makes sure that a thread of the reader is inside the connecting function before the reader
    // is destroyed; otherwise the test might end it before listing had begun.
    entered.get_future().wait();
    // The service answers while the program ends.
    std::thread service([&open] { open.set_value(); });
    // The connecting function is let go from another thread because the destructor may have to
    // wait for it, and this thread could not open it meanwhile.
    reader.reset();
    // Set only after the destructor has returned, so a call made while it was still running does
    // not count as late.
    gone = true;
    // The thread uses `open`, a local of this test, and destroying a std::thread that was not
    // joined would end the program.
    service.join();
    EXPECT_TRUE(held.expired()) << "a thread of the reader outlived it";
    EXPECT_FALSE(late);
}

}  // namespace
