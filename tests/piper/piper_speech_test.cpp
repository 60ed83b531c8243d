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
#include "tests/speech/speech_onsets.h"
#include "tests/support/temp_dir.h"

namespace {

const char kVoice[] = "Piper:en_US-ljspeech-medium";

// Collects what the worker notifies, for the test thread to wait on. The mutex guards `words` and
// `done`, and each wait gives up after 180 seconds and returns false.
struct Received {
    std::mutex mutex;
    std::condition_variable cv;
    std::vector<std::pair<int, int>> words;
    int done = 0;
    // The returned function holds `this`, so the object must outlive the worker that calls it. The
    // first argument is ignored: an event of an earlier text is recorded like one of the current
    // text, which is how the stop test notices late ones.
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
    // The wait also ends when the reading does, so a text that ends early does not cost the full
    // time. The count is then compared again, still under the lock: asked for 3 words, a reading
    // that ended after 2 gives false.
    bool WaitWords(size_t count) {
        std::unique_lock<std::mutex> lock(mutex);
        return cv.wait_for(lock, std::chrono::seconds(180), [&] {
            return words.size() >= count || done;
        }) && words.size() >= count;
    }
    // Call this before each new text: a `done` left at 1 would let WaitDone return before the new
    // reading has ended.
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
    // Notifications() runs while the worker is being constructed, so its static is finished first
    // and destroyed last; a notification sent during the worker's destruction still finds it.
    static SpeechWorker worker(CreateSpeechEngines(), Notifications().Notify());
    return worker;
}

// `text` must be the text that was spoken, since the positions index into it and substr throws for
// one past its end. The mutex is taken here, so the caller must not hold it.
std::vector<std::u32string> Heard(const std::u32string& text) {
    std::lock_guard<std::mutex> lock(Notifications().mutex);
    std::vector<std::u32string> heard;
    for (auto [pos, len] : Notifications().words) heard.push_back(text.substr(pos, len));
    return heard;
}

// Uses the program's own tokenizer, so the tests compare the words notified with the spans it
// makes, not with a list written by hand.
std::vector<std::u32string> Expected(const std::u32string& text) {
    std::vector<std::u32string> words;
    for (const WordSpan& w : TokenizeWords(text)) words.push_back(text.substr(w.start, w.length));
    return words;
}

// The helper programs this process started.
std::vector<pid_t> Helpers() {
    std::vector<pid_t> found;
    DIR* proc = opendir("/proc");
    // If /proc cannot be opened the loop ends at once and the result is empty.
    while (dirent* e = proc ? readdir(proc) : nullptr) {
        const pid_t pid = static_cast<pid_t>(std::atoi(e->d_name));
        // atoi gives 0 for entries that are not processes, such as "self" or "meminfo".
        if (pid <= 0) continue;
        std::ifstream stat("/proc/" + std::string(e->d_name) + "/stat");
        std::string line;
        std::getline(stat, line);
        // The program's name stands in parentheses and may itself hold spaces or a ")", so the
        // fields are counted from the last one. From "812 (python3) S 640 ..." the text after it,
        // less one space, gives state S and parent 640.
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
        // The parent is compared as well, so a helper started by another program or another test
        // run is not counted, nor killed by the test below.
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
    // Whole vectors are compared, so the order of the listing is checked along with the names, and
    // a voice too many fails as well.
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

// Where words begin to be heard in a written file, in seconds.
std::vector<double> WrittenOnsets(const std::string& path) {
    SF_INFO info{};
    SNDFILE* f = sf_open(path.c_str(), SFM_READ, &info);
    EXPECT_NE(f, nullptr) << path;
    if (!f) return {};
    // sf_readf_float counts in frames, each holding one sample for every channel, so the buffer
    // needs frames times channels.
    std::vector<float> samples(static_cast<size_t>(info.frames) * info.channels);
    sf_readf_float(f, samples.data(), info.frames);
    sf_close(f);
    std::vector<double> onsets;
    for (long at : SpeechOnsets(samples, info.samplerate))
        onsets.push_back(static_cast<double>(at) / info.samplerate);
    return onsets;
}

// The word times of an LRC file, in seconds, with the words.
std::vector<std::pair<double, std::string>> LrcWords(const std::string& lrc) {
    std::vector<std::pair<double, std::string>> words;
    // "<01:02.50>Hello. " gives 62.5 and "Hello. ". The text runs on to the next tag or line end
    // and so keeps its punctuation, which the LRC test needs to find the ends of sentences.
    const std::regex word(R"(<(\d+):(\d+\.\d+)>([^<\n]*))");
    for (std::sregex_iterator it(lrc.begin(), lrc.end(), word), end; it != end; ++it)
        words.push_back({std::stoi((*it)[1]) * 60 + std::stod((*it)[2]), (*it)[3]});
    return words;
}

// The start times of an SRT file's cues, in seconds.
std::vector<double> SrtStarts(const std::string& srt) {
    std::vector<double> starts;
    // "00:01:02,500 -->" gives 62.5. The arrow in the pattern keeps the cue's end time out, as
    // that stands after it.
    const std::regex cue(R"((\d+):(\d+):(\d+),(\d+) -->)");
    for (std::sregex_iterator it(srt.begin(), srt.end(), cue), end; it != end; ++it)
        starts.push_back(std::stoi((*it)[1]) * 3600 + std::stoi((*it)[2]) * 60 +
                         std::stoi((*it)[3]) + std::stoi((*it)[4]) / 1000.0);
    return starts;
}

// Returns the signed distance from `t` to the nearest time, positive when that time is later: for
// 2.00 among 1.90 and 2.04 it is 0.04. With no times at all it returns 1e9, which fails any check
// against 0.050.
double NearestTo(double t, const std::vector<double>& times) {
    double best = 1e9;
    for (double x : times)
        if (std::abs(x - t) < std::abs(best)) best = x - t;
    return best;
}

// One-word sentences, then sentences with commas where the voices pause as they see fit.
const std::u32string kMarkedText =
    U"Hello. Yes. Tomorrow. Strength. Parliament. Seven, eight, nine. After the rain, the "
    U"garden smelled of earth, and the birds came back. Quickly, quietly, carefully, she "
    U"opened the door. Apples, pears; plums. Later, when the wind rose, everyone went home.";

// The voices breathe before some words and after some sentences, hold a silence on into a
// word's first phonemes, and hum after a clause's last mark: none of it may move a mark.
const char* const kEveryVoice[] = {"Piper:en_US-ljspeech-medium", "Piper:en_US-john-medium",
                                   "Piper:en_GB-cori-high"};

// Writes kMarkedText with `voice` and its subtitles of `kind`: the audio's onsets and the file.
bool WriteMarked(const char* voice, SubtitleKind kind, const TempDir& dir,
                 std::vector<double>* onsets, std::string* subtitles) {
    SpeechWorker& worker = Worker();
    Notifications().Clear();
    worker.SetVoice(voice);
    worker.SetWordsPerMinute(160);
    // The worker is shared by the tests, so this setting is put back to 0 below, before either
    // return.
    worker.SetExportProcesses(1);
    // Skips the six characters of "Piper:", so "Piper:en_US-john-medium" is written to
    // en_US-john-medium.wav.
    const std::string wav = dir.File(std::string(voice + 6) + ".wav");
    worker.Write(kMarkedText, wav,
                 kind == SubtitleKind::Lrc ? kWriteSubtitlesLrc : kWriteSubtitlesSrt);
    const bool done = Notifications().WaitDone();
    worker.SetExportProcesses(0);
    // The end notification alone does not count as success: LastWrite must also call the write
    // complete before its files are read.
    if (!done || !worker.LastWrite().complete) return false;
    std::ifstream in(SubtitlePathFor(wav, kind));
    subtitles->assign(std::istreambuf_iterator<char>(in), {});
    *onsets = WrittenOnsets(wav);
    return true;
}

TEST(PiperSpeech, EveryVoicesLrcWordTimesMeetTheSoundWithin50Milliseconds) {
    TempDir dir;
    for (const char* voice : kEveryVoice) {
        SCOPED_TRACE(voice);
        std::vector<double> onsets;
        std::string lrc;
        ASSERT_TRUE(WriteMarked(voice, SubtitleKind::Lrc, dir, &onsets, &lrc))
            << Worker().LastWrite().error;
        const auto words = LrcWords(lrc);
        // A missing or an extra mark would make the nearest-time checks below compare the wrong
        // words, so the test stops here.
        ASSERT_EQ(words.size(), Expected(kMarkedText).size()) << lrc;
        std::vector<double> times;
        times.reserve(words.size());
        for (const auto& w : words) times.push_back(w.first);
        // Each one-word sentence at least starts after a pause.
        ASSERT_GE(onsets.size(), 8u);
        // Every start of speech after a pause is a word's start: the nearest mark is that word's.
        for (double onset : onsets)
            EXPECT_LE(std::abs(NearestTo(onset, times)), 0.050)
                << "speech starts at " << onset << " s, the nearest word "
                << NearestTo(onset, times) << " s from it";
        // And every word after a sentence's end has such a start near it.
        for (size_t i = 0; i < words.size(); ++i) {
            // A word inside a clause may follow without a pause and then has no onset to compare
            // with. The first word is checked, and so is one after "." or ";": "plums" after
            // "pears;" is, "eight" after "Seven," is not.
            if (i > 0 && words[i - 1].second.find_first_of(".;") == std::string::npos) continue;
            EXPECT_LE(std::abs(NearestTo(words[i].first, onsets)), 0.050)
                << "\"" << words[i].second << "\" at " << words[i].first << " s";
        }
    }
}

TEST(PiperSpeech, EveryVoicesSrtCuesStartWithin50MillisecondsOfTheirSentences) {
    TempDir dir;
    for (const char* voice : kEveryVoice) {
        SCOPED_TRACE(voice);
        std::vector<double> onsets;
        std::string srt;
        ASSERT_TRUE(WriteMarked(voice, SubtitleKind::Srt, dir, &onsets, &srt))
            << Worker().LastWrite().error;
        // kMarkedText has five one-word sentences and five longer ones, hence ten cues; the ";" in
        // "pears; plums" starts none.
        const std::vector<double> starts = SrtStarts(srt);
        // A cue for each sentence ended by ".".
        ASSERT_EQ(starts.size(), 10u) << srt;
        // Checked from cue to sound only, because speech that starts again after a comma has no
        // cue of its own.
        for (size_t i = 0; i < starts.size(); ++i)
            EXPECT_LE(std::abs(NearestTo(starts[i], onsets)), 0.050)
                << "cue " << i + 1 << " at " << starts[i] << " s, the nearest onset "
                << NearestTo(starts[i], onsets) << " s from it";
    }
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
    // Words already heard mean that the helper is running and the reading is under way when the
    // kill comes.
    ASSERT_TRUE(received.WaitWords(3));
    const std::vector<pid_t> helpers = Helpers();
    // Must hold before helpers[0] is used, and shows that one process serves the reading.
    ASSERT_EQ(helpers.size(), 1u);
    // SIGKILL cannot be caught, so the helper has no chance to report its own end; the worker has
    // to notice it.
    ASSERT_EQ(kill(helpers[0], SIGKILL), 0);
    ASSERT_TRUE(received.WaitDone());
    // Forty sentences of 11 words make about 440, so the reading must have ended before some 220
    // were notified.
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
    // A different process id shows that a new helper was started for the second text.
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
    // Cleared after Stop has returned, so a word of the stopped text that still arrived would stay
    // in the list and fail the comparison below.
    received.Clear();
    const std::u32string next = U"Next, please.";
    worker.Speak(next);
    ASSERT_TRUE(received.WaitDone());
    // Only the new text's words, none of the stopped one's.
    EXPECT_EQ(Heard(next), Expected(next));
    // A late end of the stopped text would be counted here too and make it 2.
    EXPECT_EQ(received.done, 1);
}

}  // namespace
