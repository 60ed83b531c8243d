// Piper's voices through the worker as the program uses them: the real piper-tts, onnxruntime
// and voices of the test data folder, the silent sink keeping time.
#include <gtest/gtest.h>

#include <dirent.h>
#include <signal.h>
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <cmath>
#include <condition_variable>
#include <exception>
#include <fstream>
#include <mutex>
#include <regex>
#include <sstream>

#include <sndfile.h>

#include "speech/multi_engine.h"
#include "speech/speech_worker.h"
#include "speech/subtitles.h"
#include "speech/word_tokens.h"
#include "speech/reading_event.h"
#include "tests/support/temp_dir.h"

namespace {

const char kVoice[] = "Piper:en_US-ljspeech-medium";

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
        return cv.wait_for(lock, std::chrono::seconds(180), [&] { return done > 0; });
    }
    bool WaitWords(size_t count) {
        std::unique_lock<std::mutex> lock(mutex);
        return cv.wait_for(lock, std::chrono::seconds(180), [&] {
            return words.size() >= count || done;
        }) && words.size() >= count;
    }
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
    static SpeechWorker worker(CreateSpeechEngines(), Notifications().Notify());
    return worker;
}

std::vector<std::u32string> Heard(const std::u32string& text) {
    std::lock_guard<std::mutex> lock(Notifications().mutex);
    std::vector<std::u32string> heard;
    for (auto [pos, len] : Notifications().words) heard.push_back(text.substr(pos, len));
    return heard;
}

std::vector<std::u32string> Expected(const std::u32string& text) {
    std::vector<std::u32string> words;
    for (const WordSpan& w : TokenizeWords(text)) words.push_back(text.substr(w.start, w.length));
    return words;
}

// The helper programs this process started.
std::vector<pid_t> Helpers() {
    std::vector<pid_t> found;
    DIR* proc = opendir("/proc");
    while (dirent* e = proc ? readdir(proc) : nullptr) {
        const pid_t pid = static_cast<pid_t>(std::atoi(e->d_name));
        if (pid <= 0) continue;
        std::ifstream stat("/proc/" + std::string(e->d_name) + "/stat");
        std::string line;
        std::getline(stat, line);
        const size_t close = line.rfind(')');
        if (close == std::string::npos) continue;
        std::istringstream rest(line.substr(close + 2));
        char state = 0;
        pid_t parent = 0;
        rest >> state >> parent;
        std::string args;
        try {
            std::ifstream cmd("/proc/" + std::string(e->d_name) + "/cmdline");
            args.assign(std::istreambuf_iterator<char>(cmd), {});
        } catch (const std::exception&) {
            continue;  // the process ended while it was looked at
        }
        if (parent == getpid() && args.find("parlance_piper.py") != std::string::npos)
            found.push_back(pid);
    }
    if (proc) closedir(proc);
    return found;
}

TEST(PiperSpeech, ListsTheInstalledVoicesByTheirConfigurationsNames) {
    std::vector<std::string> names;
    for (const EngineVoice& v : Worker().Voices())
        if (v.engine == "Piper") names.push_back(v.name + " = " + v.identifier);
    EXPECT_EQ(names, (std::vector<std::string>{
                         "Piper \u2014 English (Great Britain), cori, high = Piper:en_GB-cori-high",
                         "Piper \u2014 English (United States), john, medium = "
                         "Piper:en_US-john-medium",
                         "Piper \u2014 English (United States), ljspeech, medium = "
                         "Piper:en_US-ljspeech-medium"}));
}

TEST(PiperSpeech, SpeaksEveryWordNotifiedOnceInOrder) {
    SpeechWorker& worker = Worker();
    Received& received = Notifications();
    received.Clear();
    const std::u32string text =
        U"One two. Three, four!\nFive well-known six? It cost $1,234 on 3 May, Mr. Smith said.";
    worker.SetVoice(kVoice);
    worker.SetWordsPerMinute(320);
    worker.Speak(text);
    ASSERT_TRUE(received.WaitDone());
    EXPECT_EQ(Heard(text), Expected(text));
    EXPECT_EQ(received.done, 1);
    EXPECT_EQ(worker.TakeSpeakFailure(), "");
}

// Sound against silence in 5 ms frames: where speech starts again after a pause of at least
// 150 ms (longer than the closure before a word's last stop consonant) and goes on, sounding in
// 6 of the 14 frames from there (a word, not a click), in seconds. The file's start counts as a
// pause.
std::vector<double> SpeechOnsets(const std::string& wav) {
    SF_INFO info{};
    SNDFILE* f = sf_open(wav.c_str(), SFM_READ, &info);
    EXPECT_NE(f, nullptr) << wav;
    if (!f) return {};
    std::vector<float> samples(static_cast<size_t>(info.frames));
    sf_readf_float(f, samples.data(), info.frames);
    sf_close(f);
    const size_t frame = static_cast<size_t>(info.samplerate) / 200;
    std::vector<double> level;
    for (size_t i = 0; i + frame <= samples.size(); i += frame) {
        double sum = 0;
        for (size_t k = i; k < i + frame; ++k) sum += samples[k] * samples[k];
        level.push_back(std::sqrt(sum / static_cast<double>(frame)) + 1e-9);
    }
    const double loudest = *std::max_element(level.begin(), level.end());
    auto sounds = [&](size_t i) { return 20 * std::log10(level[i] / loudest) > -35; };
    std::vector<double> onsets;
    size_t quiet = 30;
    for (size_t i = 0; i < level.size(); ++i) {
        if (!sounds(i)) {
            ++quiet;
            continue;
        }
        if (quiet < 30) {
            quiet = 0;
            continue;
        }
        size_t on = 0;
        for (size_t k = i; k < std::min(level.size(), i + 14); ++k) on += sounds(k);
        // A blip after a pause leaves the pause going on; speech goes on.
        if (on < 6) continue;
        onsets.push_back(static_cast<double>(i) * 0.005);
        quiet = 0;
    }
    return onsets;
}

// The word times of an LRC file, in seconds, with the words.
std::vector<std::pair<double, std::string>> LrcWords(const std::string& lrc) {
    std::vector<std::pair<double, std::string>> words;
    const std::regex word(R"(<(\d+):(\d+\.\d+)>([^<\n]*))");
    for (std::sregex_iterator it(lrc.begin(), lrc.end(), word), end; it != end; ++it)
        words.push_back({std::stoi((*it)[1]) * 60 + std::stod((*it)[2]), (*it)[3]});
    return words;
}

TEST(PiperSpeech, WrittenWordTimesMeetTheSoundWithin50Milliseconds) {
    SpeechWorker& worker = Worker();
    Received& received = Notifications();
    TempDir dir;
    const std::u32string text =
        U"Hello. Yes. Tomorrow. Strength. Parliament. Seven, eight, nine. After the rain, the "
        U"garden smelled of earth, and the birds came back. Quickly, quietly, carefully, she "
        U"opened the door. Apples, pears; plums.";
    worker.SetVoice(kVoice);
    worker.SetWordsPerMinute(160);
    worker.SetExportProcesses(1);
    // john-medium and cori-high breathe before some words and after some sentences: their
    // breaths count as speech here, so only ljspeech's marks are held to the sound.
    for (const char* voice : {"Piper:en_US-ljspeech-medium"}) {
        SCOPED_TRACE(voice);
        received.Clear();
        worker.SetVoice(voice);
        const std::string wav = dir.File(std::string(voice + 6) + ".wav");
        worker.Write(text, wav, kWriteSubtitlesLrc);
        ASSERT_TRUE(received.WaitDone());
        ASSERT_TRUE(worker.LastWrite().complete) << worker.LastWrite().error;
        std::ifstream in(SubtitlePathFor(wav, SubtitleKind::Lrc));
        const std::string lrc((std::istreambuf_iterator<char>(in)), {});
        const auto words = LrcWords(lrc);
        ASSERT_EQ(words.size(), Expected(text).size()) << lrc;
        const std::vector<double> onsets = SpeechOnsets(wav);
        for (double o : onsets) std::printf("ON %.3f\n", o);
        std::printf("%s\n", lrc.c_str());
        // Each one-word sentence at least starts after a pause.
        ASSERT_GE(onsets.size(), 8u);
        // Every start of speech after a pause is a word's start: the nearest mark is that word's.
        for (double onset : onsets) {
            auto nearest = std::min_element(words.begin(), words.end(), [&](auto& a, auto& b) {
                return std::abs(a.first - onset) < std::abs(b.first - onset);
            });
            EXPECT_LE(std::abs(nearest->first - onset), 0.050)
                << "speech starts at " << onset << " s, nearest word \"" << nearest->second
                << "\" at " << nearest->first << " s";
        }
        // And every word after a sentence's end has such a start near it.
        for (size_t i = 0; i < words.size(); ++i) {
            if (i > 0 && words[i - 1].second.find('.') == std::string::npos) continue;
            auto nearest = std::min_element(onsets.begin(), onsets.end(), [&](double a, double b) {
                return std::abs(a - words[i].first) < std::abs(b - words[i].first);
            });
            EXPECT_LE(std::abs(*nearest - words[i].first), 0.050)
                << "\"" << words[i].second << "\" at " << words[i].first << " s";
        }
    }
    worker.SetExportProcesses(0);
}

TEST(PiperSpeech, AHelperThatDiesEndsTheReadingWithAMessageAndTheNextOneStartsAgain) {
    SpeechWorker& worker = Worker();
    Received& received = Notifications();
    std::u32string text;
    for (int i = 0; i < 40; ++i) text += U"This sentence goes on for a while, and then some more. ";
    received.Clear();
    worker.SetVoice(kVoice);
    worker.SetWordsPerMinute(160);
    worker.Speak(text);
    ASSERT_TRUE(received.WaitWords(3));
    const std::vector<pid_t> helpers = Helpers();
    ASSERT_EQ(helpers.size(), 1u);
    ASSERT_EQ(kill(helpers[0], SIGKILL), 0);
    ASSERT_TRUE(received.WaitDone());
    EXPECT_LT(received.words.size(), Expected(text).size() / 2);
    const std::string failure = worker.TakeSpeakFailure();
    EXPECT_NE(failure.find("Piper"), std::string::npos) << failure;
    EXPECT_EQ(worker.TakeSpeakFailure(), "");  // taken once

    received.Clear();
    const std::u32string again = U"Back again, every word.";
    worker.Speak(again);
    ASSERT_TRUE(received.WaitDone());
    EXPECT_EQ(Heard(again), Expected(again));
    EXPECT_EQ(worker.TakeSpeakFailure(), "");
    const std::vector<pid_t> restarted = Helpers();
    ASSERT_EQ(restarted.size(), 1u);
    EXPECT_NE(restarted[0], helpers[0]);
}

TEST(PiperSpeech, StopMidSentenceEndsAtOnceWithNothingLateAndTheNextTextSpeaks) {
    SpeechWorker& worker = Worker();
    Received& received = Notifications();
    std::u32string text;
    for (int i = 0; i < 20; ++i) text += U"A long sentence that is read on and on and on. ";
    received.Clear();
    worker.SetVoice(kVoice);
    worker.Speak(text);
    ASSERT_TRUE(received.WaitWords(2));
    worker.Stop();
    received.Clear();
    const std::u32string next = U"Next, please.";
    worker.Speak(next);
    ASSERT_TRUE(received.WaitDone());
    // Only the new text's words, none of the stopped one's.
    EXPECT_EQ(Heard(next), Expected(next));
    EXPECT_EQ(received.done, 1);
}

}  // namespace
