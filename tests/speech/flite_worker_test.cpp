// Flite voices through the worker as the program uses it: every engine behind one list, the
// silent sink keeping time, files written at the list's one rate.
#include <gtest/gtest.h>

#include <chrono>
#include <condition_variable>
#include <mutex>

#include <sndfile.h>

#include "speech/multi_engine.h"
#include "speech/speech_worker.h"
#include "speech/word_tokens.h"
#include "speech/reading_event.h"
#include "tests/support/temp_dir.h"

namespace {

// Collects the worker's notifications for the test's thread. Every change is made under the mutex
// and followed by a wake-up, so the waits below see words and ends as they come.
struct Received {
    std::mutex mutex;
    std::condition_variable cv;
    std::vector<std::pair<int, int>> words;
    int done = 0;
    SpeechWorker::Notify Notify() {
        return [this](uint64_t, ReadingEvent kind, int pos, int len) {
            std::lock_guard<std::mutex> lock(mutex);
            if (kind == ReadingEvent::Word) words.push_back({pos, len});
            if (kind == ReadingEvent::End) ++done;
            cv.notify_all();
        };
    }
    bool WaitDone() {
        std::unique_lock<std::mutex> lock(mutex);
        return cv.wait_for(lock, std::chrono::seconds(120), [&] { return done > 0; });
    }
    // Also returns once the reading has ended, so a text with too few words does not use up the
    // minute. It reports nothing: after a timeout the test simply goes on.
    void WaitWords(size_t count) {
        std::unique_lock<std::mutex> lock(mutex);
        cv.wait_for(lock, std::chrono::seconds(60), [&] { return words.size() >= count || done; });
    }
    // Needed before each job, as the worker is shared: an end left from the job before would let
    // WaitDone return at once.
    void Clear() {
        std::lock_guard<std::mutex> lock(mutex);
        words.clear();
        done = 0;
    }
};

Received& Notifications() {
    static Received received;
    return received;
}

// espeak-ng is one engine per process: one worker for every test here.
SpeechWorker& Worker() {
    // Notifications() is called for the constructor's arguments, so its object is complete before
    // the worker is. Statics are destroyed in reverse order, and the worker can therefore still
    // notify while it shuts down.
    static SpeechWorker worker(CreateSpeechEngines(), Notifications().Notify());
    return worker;
}

// Reads the words without taking the mutex, so call it only after WaitDone has returned true.
std::vector<std::u32string> Heard(const std::u32string& text) {
    std::vector<std::u32string> heard;
    for (auto [pos, len] : Notifications().words) heard.push_back(text.substr(pos, len));
    return heard;
}

std::vector<std::u32string> Expected(const std::u32string& text) {
    std::vector<std::u32string> words;
    for (const WordSpan& w : TokenizeWords(text)) words.push_back(text.substr(w.start, w.length));
    return words;
}

TEST(FliteWorker, SpeaksAFliteVoiceWithEveryWordNotifiedOnceInOrder) {
    SpeechWorker& worker = Worker();
    // The worker keeps the list's one rate, although slt itself speaks at 16,000.
    EXPECT_EQ(worker.SampleRate(), 22050);
    Received& received = Notifications();
    received.Clear();
    const std::u32string text = U"One two. Three, four!\nFive well-known six? Seven.";
    worker.SetVoice("Flite:slt");
    worker.SetWordsPerMinute(360);
    worker.Speak(text);
    ASSERT_TRUE(received.WaitDone());
    EXPECT_EQ(Heard(text), Expected(text));
    EXPECT_EQ(received.done, 1);
}

// Changes the voice three times within 48 words, after about 3, 12 and 20 of them, so each change
// falls in the middle of the speech. The full word list at the end shows that no change drops or
// repeats a word.
TEST(FliteWorker, AVoiceOfAnotherEngineTakesOverFromTheNextWord) {
    SpeechWorker& worker = Worker();
    Received& received = Notifications();
    received.Clear();
    std::u32string text;
    for (int i = 0; i < 6; ++i) text += U"The reader keeps its place in the text. ";
    worker.SetVoice("eSpeak NG:gmw/en-US");
    worker.SetWordsPerMinute(360);
    worker.Speak(text);
    received.WaitWords(3);
    worker.SetVoice("Flite:kal16");
    received.WaitWords(12);
    worker.SetVoice("eSpeak NG:gmw/en-US");
    received.WaitWords(20);
    worker.SetVoice("Flite:slt");
    ASSERT_TRUE(received.WaitDone());
    EXPECT_EQ(Heard(text), Expected(text));
}

// Length of an audio file by its header. When the file cannot be opened the result is 0 and the
// rate is left as it was, so the caller sets it first.
double Seconds(const std::string& path, int* rate) {
    SF_INFO info{};
    SNDFILE* f = sf_open(path.c_str(), SFM_READ, &info);
    if (!f) return 0;
    sf_close(f);
    *rate = info.samplerate;
    return static_cast<double>(info.frames) / info.samplerate;
}

TEST(FliteWorker, FilesAndSpeakerTagsSpeakFliteVoices) {
    TempDir dir;
    SpeechWorker& worker = Worker();
    Received& received = Notifications();
    auto length = [&](const std::u32string& text, const std::string& voice) {
        received.Clear();
        worker.SetVoice(voice);
        // Set for every file, since other tests leave the shared worker at 360.
        worker.SetWordsPerMinute(160);
        worker.Write(BuildSpeechPlan(text, {}, PlanOptions()), dir.File("out.aiff"));
        EXPECT_TRUE(received.WaitDone());
        EXPECT_TRUE(worker.LastWrite().complete) << worker.LastWrite().error;
        int rate = 0;
        const double seconds = Seconds(dir.File("out.aiff"), &rate);
        EXPECT_EQ(rate, 22050);
        return seconds;
    };
    const std::u32string said =
        U"Every chapter ends with a short summary of what was said and what comes next.";
    const double slt = length(said, "Flite:slt");
    // Fifteen words at about 160 a minute.
    EXPECT_GT(slt, 15 * 60.0 / 220);
    // Together the bounds allow about 4.1 to 8.2 seconds.
    EXPECT_LT(slt, 15 * 60.0 / 110);
    const double espeak = length(said, "eSpeak NG:gmw/en-US");
    // The check on the tags below rests on this gap: they must match slt within 1 %, which a tag
    // that was ignored could not do, as eSpeak's length is more than 2 % off.
    EXPECT_GT(std::abs(espeak - slt), 0.02 * slt) << "another engine, another length";
    for (const char32_t* tag : {U"\\Vce=Speaker=Flite \u2014 slt (US English, female)\\",
                                U"\\Vce=Speaker=slt (US English, female)\\"})
        EXPECT_NEAR(length(tag + said, "eSpeak NG:gmw/en-US"), slt, 0.01 * slt);
}

}  // namespace
