// The worker on its own, without windows: the real engine on the silent sink, notifications
// straight from the worker's threads.
#include <gtest/gtest.h>

#include <chrono>
#include <cmath>
#include <condition_variable>
#include <cstdio>
#include <mutex>

#include <sndfile.h>

#include "speech/speech_worker.h"
#include "speech/subtitles.h"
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

// The lengths of the quiet stretches of at least `shortest` samples, in order.
std::vector<size_t> Pauses(const std::vector<short>& samples, size_t shortest) {
    std::vector<size_t> pauses;
    size_t run = 0;
    for (size_t i = 0; i <= samples.size(); ++i) {
        if (i < samples.size() && std::abs(samples[i]) < 64) {
            ++run;
            continue;
        }
        if (run >= shortest) pauses.push_back(run);
        run = 0;
    }
    return pauses;
}

// An enhanced LRC file's words with their times in seconds.
std::vector<std::pair<std::string, double>> LrcWords(const std::string& lrc) {
    std::vector<std::pair<std::string, double>> words;
    for (size_t at = lrc.find('<'); at != std::string::npos; at = lrc.find('<', at + 1)) {
        int minutes = 0, seconds = 0, hundredths = 0;
        if (std::sscanf(lrc.c_str() + at, "<%d:%d.%d>", &minutes, &seconds, &hundredths) != 3)
            continue;
        const size_t from = lrc.find('>', at) + 1;
        const size_t to = lrc.find_first_of("<\n", from);
        words.push_back({lrc.substr(from, to - from), minutes * 60 + seconds + hundredths / 100.0});
    }
    return words;
}

TEST(SpeechWorker, AnExportSaidInPartsSoundsAsTheSerialOne) {
    // Same length within 0.5 %, the same words in the same order at nearly the same times, and
    // the same pauses: a cut adds no silence to the sentence's own pause.
    TempDir dir;
    SpeechWorker& worker = Worker();
    Received& received = Notifications();
    worker.SetVoice("gmw/en-US");
    worker.SetWordsPerMinute(160);
    std::u32string text;
    const std::u32string sentences[] = {
        U"The old mill stood beside the river for a hundred years. ",
        U"Did anyone still remember who had built it? ",
        U"Mr. Smith said that it was his grandfather, and nobody argued.\n\n",
        U"What a fine building it was! ",
        U"Its wheel turned slowly, day and night, in every season. "};
    for (int i = 0; text.size() < 6000; ++i) text += sentences[i % 5];
    auto run = [&](int processes, const std::string& name) {
        received.Clear();
        worker.SetExportProcesses(processes);
        worker.Write(BuildSpeechPlan(text, {}, PlanOptions()), dir.File(name + ".wav"),
                     kWriteSubtitlesLrc);
        EXPECT_TRUE(received.WaitDone());
        return worker.LastWrite();
    };
    const SpeechWorker::WriteOutcome serial = run(1, "serial");
    const SpeechWorker::WriteOutcome parts = run(2, "parts");
    worker.SetExportProcesses(0);
    ASSERT_TRUE(serial.complete) << serial.error;
    ASSERT_TRUE(parts.complete) << parts.error;
    EXPECT_EQ(serial.parts, 0u);
    EXPECT_GE(parts.parts, 4u);

    const std::vector<short> one = Samples(dir.File("serial.wav"));
    const std::vector<short> many = Samples(dir.File("parts.wav"));
    ASSERT_GT(one.size(), 22050u * 60);
    EXPECT_NEAR(static_cast<double>(many.size()), static_cast<double>(one.size()),
                one.size() * 0.005);

    const auto said = LrcWords(ReadTextFile(dir.File("serial.lrc")));
    const auto heard = LrcWords(ReadTextFile(dir.File("parts.lrc")));
    ASSERT_EQ(heard.size(), said.size());
    ASSERT_GT(said.size(), 900u);
    for (size_t i = 0; i < said.size(); ++i) {
        ASSERT_EQ(heard[i].first, said[i].first) << i;
        EXPECT_NEAR(heard[i].second, said[i].second, 0.1 + said[i].second * 0.001)
            << i << " " << said[i].first;
    }

    const std::vector<size_t> pauses = Pauses(one, 22050 / 5);
    const std::vector<size_t> seams = Pauses(many, 22050 / 5);
    ASSERT_EQ(seams.size(), pauses.size());
    for (size_t i = 0; i < pauses.size(); ++i)
        EXPECT_NEAR(static_cast<double>(seams[i]), static_cast<double>(pauses[i]), 22050 * 0.02)
            << i;
}

}  // namespace
