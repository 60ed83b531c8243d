// Subtitle times against the audio they belong to: an hour of one-word sentences said by the real
// engine into every format, in one go and in parts side by side, and each word's onset found in
// the written file itself.
#include <gtest/gtest.h>

#include <sndfile.h>

#include <cmath>
#include <condition_variable>
#include <cstdio>
#include <cstring>
#include <mutex>
#include <string>
#include <vector>

#include "platform/espeak/espeak_engine.h"
#include "speech/speech_worker.h"
#include "speech/subtitles.h"
#include "speech/reading_event.h"
#include "tests/support/temp_dir.h"

namespace {

// Where speech starts after a pause of at least 80 ms, in seconds: the first sample of the
// first loud 10 ms frame that is loud itself. Read block by block, an hour needs little memory.
std::vector<double> SpeechOnsets(const std::string& path) {
    std::vector<double> onsets;
    SF_INFO info{};
    SNDFILE* f = sf_open(path.c_str(), SFM_READ, &info);
    if (!f) return onsets;
    const int rate = info.samplerate;
    const int frame = rate / 100;
    std::vector<short> block(static_cast<size_t>(frame) * info.channels);
    std::vector<short> previous(static_cast<size_t>(frame), 0);
    int64_t at = 0;
    int quiet = 100;
    while (sf_readf_short(f, block.data(), frame) == frame) {
        double sum = 0;
        for (int i = 0; i < frame; ++i)
            sum += double(block[i * info.channels]) * block[i * info.channels];
        if (std::sqrt(sum / frame) > 300) {
            if (quiet >= 8) {
                // The frame before may hold the start already.
                int64_t first = at;
                for (int i = 0; i < frame; ++i)
                    if (std::abs(previous[i]) >= 300) {
                        first = at - frame + i;
                        break;
                    }
                if (first == at)
                    for (int i = 0; i < frame; ++i)
                        if (std::abs(block[i * info.channels]) >= 300) {
                            first = at + i;
                            break;
                        }
                onsets.push_back(double(first) / rate);
            }
            quiet = 0;
        } else {
            ++quiet;
        }
        for (int i = 0; i < frame; ++i) previous[i] = block[i * info.channels];
        at += frame;
    }
    sf_close(f);
    return onsets;
}

// Cue starts of an SRT file, or the word times of an enhanced LRC file, in seconds.
std::vector<double> SubtitleTimes(const std::string& path) {
    std::vector<double> times;
    FILE* f = std::fopen(path.c_str(), "r");
    if (!f) return times;
    char line[4096];
    while (std::fgets(line, sizeof line, f)) {
        int h = 0, m = 0, s = 0, ms = 0;
        if (std::sscanf(line, "%d:%d:%d,%d -->", &h, &m, &s, &ms) == 4) {
            times.push_back(h * 3600 + m * 60 + s + ms / 1000.0);
            continue;
        }
        for (const char* p = line; (p = std::strchr(p, '<')) != nullptr; ++p) {
            int cs = 0;
            if (std::sscanf(p, "<%d:%d.%d>", &m, &s, &cs) == 3)
                times.push_back(m * 60 + s + cs / 100.0);
        }
    }
    std::fclose(f);
    return times;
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
        return cv.wait_for(lock, std::chrono::minutes(10), [&] { return last == generation; });
    }
};

TEST(ExportTiming, EverySubtitleTimeStaysWithTheSpeechThroughAnHourInEveryFormat) {
    // Words that begin loud (a vowel or a nasal), so that each onset is plain in the audio.
    const char32_t* words[] = {U"Apple",  U"Olive", U"Melon",  U"Lemon", U"Mango",  U"Onion",
                               U"Almond", U"Maple", U"Nutmeg", U"Lime",  U"Orange", U"Acorn"};
    auto sentences_text = [&](int sentences) {
        std::u32string text;
        for (int i = 0; i < sentences; ++i) text += std::u32string(words[i % 12]) + U". ";
        return text;
    };
    const int hour = 4600;        // a little over an hour at 160 words a minute
    const int ten_minutes = 770;  // every other format, in less time

    Done done;
    SpeechWorker worker(CreateEspeakEngine(), done.Notify());
    worker.SetVoice("gmw/en-US");
    worker.SetWordsPerMinute(160);
    TempDir dir;
    struct Case {
        const char* extension;
        int subtitles;
        int processes;
        int sentences;
    };
    // The hour in the file formats whose clock could stray (PCM, MP3's frames, Opus resampled to
    // 24 kHz), then each format with each kind of subtitles over the two ways of saying it.
    const Case cases[] = {
        {"wav", kWriteSubtitlesSrt, 1, hour},         {"wav", kWriteSubtitlesLrc, 4, hour},
        {"mp3", kWriteSubtitlesLrc, 4, hour},         {"opus", kWriteSubtitlesSrt, 4, hour},
        {"aiff", kWriteSubtitlesLrc, 1, ten_minutes}, {"aiff", kWriteSubtitlesSrt, 4, ten_minutes},
        {"flac", kWriteSubtitlesSrt, 1, ten_minutes}, {"flac", kWriteSubtitlesLrc, 4, ten_minutes},
        {"ogg", kWriteSubtitlesLrc, 1, ten_minutes},  {"ogg", kWriteSubtitlesSrt, 4, ten_minutes},
        {"opus", kWriteSubtitlesLrc, 1, ten_minutes}, {"mp3", kWriteSubtitlesSrt, 1, ten_minutes},
    };
    for (const Case& c : cases) {
        const std::string name = "talk." + std::string(c.extension);
        SCOPED_TRACE(name + (c.subtitles == kWriteSubtitlesSrt ? " srt, " : " lrc, ") +
                     std::to_string(c.processes) + " processes, " + std::to_string(c.sentences) +
                     " words");
        worker.SetExportProcesses(c.processes);
        const std::string audio = dir.File(name);
        const uint64_t generation = worker.Write(sentences_text(c.sentences), audio, c.subtitles);
        ASSERT_TRUE(done.Wait(generation));
        const SpeechWorker::WriteOutcome outcome = worker.LastWrite();
        ASSERT_TRUE(outcome.complete) << outcome.error;
        EXPECT_EQ(outcome.parts > 0, c.processes > 1);
        const SubtitleKind kind =
            c.subtitles == kWriteSubtitlesSrt ? SubtitleKind::Srt : SubtitleKind::Lrc;
        const std::vector<double> times = SubtitleTimes(SubtitlePathFor(audio, kind));
        const std::vector<double> onsets = SpeechOnsets(audio);
        ASSERT_EQ(times.size(), static_cast<size_t>(c.sentences));
        ASSERT_EQ(onsets.size(), times.size());
        EXPECT_GT(onsets.back(), c.sentences * 0.8);
        double worst = 0;
        size_t worst_at = 0;
        for (size_t i = 0; i < times.size(); ++i)
            if (std::fabs(onsets[i] - times[i]) > std::fabs(worst)) {
                worst = onsets[i] - times[i];
                worst_at = i;
            }
        EXPECT_LE(std::fabs(worst), 0.05) << "word " << worst_at + 1 << " at " << times[worst_at]
                                          << " s is heard at " << onsets[worst_at] << " s";
        std::printf("%s: first %+.3f s, middle %+.3f s, last %+.3f s, worst %+.3f s\n",
                    name.c_str(), onsets[0] - times[0],
                    onsets[times.size() / 2] - times[times.size() / 2],
                    onsets.back() - times.back(), worst);
        std::remove(audio.c_str());
    }
}

}  // namespace
