// The worker on its own, without windows: the real engine on the silent sink, notifications
// straight from the worker's threads.
#include <gtest/gtest.h>

#include <chrono>
#include <condition_variable>
#include <mutex>

#include "speech/speech_worker.h"
#include "speech/voice_order.h"
#include "speech/word_tokens.h"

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
};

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

}  // namespace
