// The worker on its own, without windows: the real engine on the silent sink, notifications
// straight from the worker's threads.
#include <gtest/gtest.h>

#include <chrono>
#include <condition_variable>
#include <mutex>

#include "speech/speech_worker.h"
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

TEST(SpeechWorker, PiecesOfALongTextKeepEveryWordAndOffsetExact) {
    // Pieces of about 30 characters: the text is cut at sentences, then at blanks, then anywhere.
    const std::u32string text =
        U"One two three. Four five six seven. Eight nine ten eleven twelve thirteen fourteen "
        U"fifteen sixteen. Supercalifragilisticexpialidocious end.";
    Received received;
    SpeechWorker worker(CreateEspeakEngine(), received.Notify(), 30);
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
