// A long export without capitalised sentences, said in parts side by side by the real engine,
// against the same text said in one go. A program of its own: after a text of many paragraphs
// espeak reports extra words at the start of the next one, which would change what the
// worker's other tests hear.
#include <gtest/gtest.h>

#include <sndfile.h>

#include <chrono>
#include <condition_variable>
#include <cstdio>
#include <cstdlib>
#include <mutex>
#include <string>
#include <vector>

#include "platform/espeak/espeak_engine.h"
#include "speech/speech_plan.h"
#include "speech/speech_worker.h"
#include "speech/subtitles.h"
#include "speech/reading_event.h"
#include "tests/support/temp_dir.h"

namespace {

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

struct Done {
    std::mutex mutex;
    std::condition_variable cv;
    uint64_t last = 0;
    SpeechWorker::Notify Notify() {
        return [this](uint64_t generation, ReadingEvent kind, int, int) {
            if (kind != ReadingEvent::End) return;
            std::lock_guard<std::mutex> lock(mutex);
            last = generation;
            cv.notify_all();
        };
    }
    bool Wait(uint64_t generation) {
        std::unique_lock<std::mutex> lock(mutex);
        return cv.wait_for(lock, std::chrono::minutes(5), [&] { return last == generation; });
    }
};

// Prose that gives no capital after a full stop is still cut: at empty lines, else after a
// comma, semicolon or colon, where the engine pauses anyway. The parts sound as the whole: the
// same length within 0.5 %, the same words at nearly the same times, the same pauses.
TEST(ExportCuts, TextWithoutCapitalisedSentencesIsSaidInPartsThatSoundAsTheSerialOne) {
    struct Case {
        const char* what;
        std::u32string sentence;
    };
    const std::vector<Case> cases = {
        {"lower-case sentences",
         U"the old mill stood by the river, and its wheel turned slowly. "
         U"nobody knew who built it; some said a farmer did. "},
        {"paragraphs without marks",
         U"the old mill stood by the river and its wheel turned\n"
         U"slowly day and night in every season of the year\n\n"},
    };
    Done done;
    SpeechWorker worker(CreateEspeakEngine(), done.Notify());
    worker.SetVoice("gmw/en-US");
    worker.SetWordsPerMinute(160);
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        std::u32string text;
        while (text.size() < 6000) text += c.sentence;
        TempDir dir;
        auto run = [&](int processes, const std::string& name) {
            worker.SetExportProcesses(processes);
            const uint64_t generation = worker.Write(BuildSpeechPlan(text, {}, PlanOptions()),
                                                     dir.File(name + ".wav"), kWriteSubtitlesLrc);
            EXPECT_TRUE(done.Wait(generation));
            return worker.LastWrite();
        };
        const SpeechWorker::WriteOutcome serial = run(1, "serial");
        const SpeechWorker::WriteOutcome parts = run(2, "parts");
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
}

}  // namespace
