// The worker on its own, without windows: the real engine on the silent sink, notifications
// straight from the worker's threads.
#include <gtest/gtest.h>

#include <chrono>
#include <cmath>
#include <condition_variable>
#include <mutex>

#include <sndfile.h>

#include "speech/speech_worker.h"
#include "speech/voice_order.h"
#include "speech/word_tokens.h"
#include "tests/support/temp_dir.h"

namespace {

struct Received {
    std::mutex mutex;
    std::condition_variable cv;
    std::vector<std::pair<int, int>> words;
    int done = 0;
    SpeechWorker::Notify Notify() {
        return [this](uint64_t, int kind, int pos, int len) {
            std::lock_guard<std::mutex> lock(mutex);
            if (kind == 1) words.push_back({pos, len});
            if (kind == 2) ++done;
            cv.notify_all();
        };
    }
    bool WaitDone() {
        std::unique_lock<std::mutex> lock(mutex);
        return cv.wait_for(lock, std::chrono::seconds(60), [&] { return done > 0; });
    }
    // Until `count` words have been heard (or the text ended).
    void WaitWords(size_t count) {
        std::unique_lock<std::mutex> lock(mutex);
        cv.wait_for(lock, std::chrono::seconds(60), [&] { return words.size() >= count || done; });
    }
    void Clear() {
        std::lock_guard<std::mutex> lock(mutex);
        words.clear();
        done = 0;
    }
};

std::vector<short> Samples(const std::string& path) {
    SF_INFO info{};
    SNDFILE* f = sf_open(path.c_str(), SFM_READ, &info);
    std::vector<short> samples;
    if (!f) return samples;
    samples.resize(static_cast<size_t>(info.frames * info.channels));
    samples.resize(static_cast<size_t>(sf_read_short(f, samples.data(), samples.size())));
    sf_close(f);
    return samples;
}

// espeak-ng is one engine per process: every test here shares one worker.
Received& Notifications() {
    static Received received;
    return received;
}

SpeechWorker& Worker(size_t piece_length = 2000) {
    static SpeechWorker worker(CreateEspeakEngine(), Notifications().Notify(), piece_length);
    return worker;
}

TEST(SpeechWorker, EnginesVoicesPutTheUsersLanguageFirst) {
    std::vector<std::string> languages, names;
    for (const EngineVoice& v : Worker(30).Voices()) {
        languages.push_back(v.language);
        names.push_back(v.name);
    }
    ASSERT_GT(languages.size(), 100u);
    EXPECT_EQ(languages[0], "af");  // the engine's own order starts with Afrikaans
    struct Case {
        const char* locale;
        const char* first;
    };
    const Case cases[] = {{"en_US.UTF-8", "English (America)"},
                          {"C.UTF-8", "English (America)"},
                          {"en_GB.UTF-8", "English (Great Britain)"},
                          {"de_DE.UTF-8", "German"}};
    for (const Case& c : cases) {
        std::vector<int> order = OrderVoices(c.locale, languages);
        ASSERT_EQ(order.size(), names.size());
        EXPECT_EQ(names[order[0]], c.first) << c.locale;
    }
}

TEST(SpeechWorker, PiecesOfALongTextKeepEveryWordAndOffsetExact) {
    // Pieces of about 30 characters: the text is cut at sentences, then at blanks, then anywhere.
    const std::u32string text =
        U"One two three. Four five six seven. Eight nine ten eleven twelve thirteen fourteen "
        U"fifteen sixteen. Supercalifragilisticexpialidocious end.";
    Received& received = Notifications();
    SpeechWorker& worker = Worker(30);
    worker.SetVoice("gmw/en-US");
    worker.SetWordsPerMinute(360);
    worker.Speak(text);
    ASSERT_TRUE(received.WaitDone());
    std::vector<std::u32string> heard, expected;
    for (auto [pos, len] : received.words) heard.push_back(text.substr(pos, len));
    for (const WordSpan& w : TokenizeWords(text))
        expected.push_back(text.substr(w.start, w.length));
    EXPECT_EQ(heard, expected);
    EXPECT_EQ(received.done, 1);
}

TEST(SpeechWorker, APlansWordsAreNotifiedInTheOriginalTextThroughChangesOfRateAndVoice) {
    const std::u32string text =
        U"Hello \\Pau=300\\world, the GPL rules.\\RSpd=200\\ Fast "
        U"\\Vce=Speaker=English (Great Britain)\\words end here.";
    const SpeechPlan plan =
        BuildSpeechPlan(text, {{U"GPL", U"General Public License"}}, PlanOptions());
    Received& received = Notifications();
    received.Clear();
    SpeechWorker& worker = Worker(30);
    worker.SetVoice("gmw/en-US");
    worker.SetWordsPerMinute(360);
    worker.Speak(plan);
    // New settings while words are queued cut the queue and say them again, across steps.
    received.WaitWords(2);
    worker.SetWordsPerMinute(300);
    received.WaitWords(5);
    worker.SetVoice("gmw/en-US");
    worker.SetWordsPerMinute(340);
    ASSERT_TRUE(received.WaitDone());
    std::vector<std::u32string> heard;
    for (auto [pos, len] : received.words) heard.push_back(text.substr(pos, len));
    // The replacement's three words mark its source word once; tags are never marked.
    const std::vector<std::u32string> expected = {U"Hello", U"world", U"the", U"GPL", U"rules",
                                                  U"Fast",  U"words", U"end", U"here"};
    EXPECT_EQ(heard, expected);
    EXPECT_EQ(received.done, 1);
}

TEST(SpeechWorker, WrittenTagsSoundAsTheSettingsTheyStandFor) {
    // A speed or speaker tag gives the length that speed or speaker gives; an unknown speaker
    // changes nothing. (The engine's samples differ a little from call to call, so lengths.)
    TempDir dir;
    SpeechWorker& worker = Worker(30);
    Received& received = Notifications();
    auto length = [&](const std::u32string& text, const std::string& voice, int wpm) {
        received.Clear();
        worker.SetVoice(voice);
        worker.SetWordsPerMinute(wpm);
        worker.Write(BuildSpeechPlan(text, {}, PlanOptions()), dir.File("out.aiff"));
        EXPECT_TRUE(received.WaitDone());
        return static_cast<double>(Samples(dir.File("out.aiff")).size());
    };
    const std::u32string said = U"Tags change how this sounds.";
    const double american = length(said, "gmw/en-US", 160);
    ASSERT_GT(american, 10000);
    const double fast = length(said, "gmw/en-US", 320);
    EXPECT_NEAR(length(U"\\RSpd=200\\" + said, "gmw/en-US", 160), fast, fast * 0.015);
    const double german = length(said, "gmw/de", 160);
    EXPECT_NEAR(length(U"\\Vce=Speaker=German\\" + said, "gmw/en-US", 160), german, german * 0.015);
    EXPECT_GT(std::abs(german - american), american * 0.05) << german << " against " << american;
    EXPECT_NEAR(length(U"\\Vce=Speaker=Nobody\\" + said, "gmw/en-US", 160), american,
                american * 0.015);
}

}  // namespace
