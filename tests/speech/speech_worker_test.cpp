// The worker on its own, without windows: the real engine on the silent sink, notifications
// straight from the worker's threads.
#include <gtest/gtest.h>

#include <chrono>
#include <cmath>
#include <condition_variable>
#include <cstdio>
#include <memory>
#include <mutex>

#include <sndfile.h>

#include <dirent.h>
#include <sched.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cctype>
#include <fstream>
#include <functional>
#include <string>
#include <thread>

#include "platform/espeak/espeak_engine.h"
#include "speech/speech_worker.h"
#include "speech/subtitles.h"
#include "speech/voice_order.h"
#include "speech/word_tokens.h"
#include "speech/reading_event.h"
#include "tests/support/small_disk.h"
#include "tests/support/temp_dir.h"

namespace {

// Gathers what the worker's threads report and lets the test thread wait for it. One mutex guards
// all the fields, and one condition variable serves every wait. Nothing resets between readings by
// itself: unless Clear is called before the next one, old words and ends satisfy the next wait at
// once.
struct Received {
    std::mutex mutex;
    std::condition_variable cv;
    std::vector<std::pair<int, int>> words;
    // Counts the ends instead of flagging one, so that a reading notified as ended twice fails the
    // tests that expect exactly 1.
    int done = 0;
    std::vector<int> files;    // keys of the files of a run that ended, in order
    std::vector<int> dropped;  // keys of the files taken off a run that are settled
    // The callback captures this object by address, so the object must outlive the worker that
    // calls it. The reading's number is ignored: a late notice of an earlier reading would be
    // counted with the current one. For the two file kinds, pos carries the file's key and not a
    // place in the text.
    SpeechWorker::Notify Notify() {
        return [this](uint64_t, ReadingEvent kind, int pos, int len) {
            std::lock_guard<std::mutex> lock(mutex);
            if (kind == ReadingEvent::Word) words.push_back({pos, len});
            if (kind == ReadingEvent::End) ++done;
            if (kind == ReadingEvent::FileEnd) files.push_back(pos);
            if (kind == ReadingEvent::FileDropped) dropped.push_back(pos);
            cv.notify_all();
        };
    }
    bool WaitDone() {
        std::unique_lock<std::mutex> lock(mutex);
        return cv.wait_for(lock, std::chrono::seconds(60), [&] { return done > 0; });
    }
    // Until `count` words have been heard (or the text ended).
    void WaitWords(size_t count) {
        // An end also finishes the wait, so a text with fewer than `count` words does not hold the
        // test for the full minute. The result is dropped: after a timeout the caller simply goes
        // on, and its later checks have to notice.
        std::unique_lock<std::mutex> lock(mutex);
        cv.wait_for(lock, std::chrono::seconds(60), [&] { return words.size() >= count || done; });
    }
    // Until `count` files of a run of files have ended.
    bool WaitFiles(size_t count) {
        // Files that failed count here too, since they are notified with the same kind of event;
        // whether one succeeded is asked of the worker's FileOutcome.
        std::unique_lock<std::mutex> lock(mutex);
        return cv.wait_for(lock, std::chrono::seconds(120), [&] { return files.size() >= count; });
    }
    bool WaitDropped(int key) {
        std::unique_lock<std::mutex> lock(mutex);
        return cv.wait_for(lock, std::chrono::seconds(120), [&] {
            return std::find(dropped.begin(), dropped.end(), key) != dropped.end();
        });
    }
    // Call this before a new reading or run starts and while the previous one is quiet. A notice
    // that arrives after the clear is kept as if it belonged to the new one.
    void Clear() {
        std::lock_guard<std::mutex> lock(mutex);
        words.clear();
        done = 0;
        files.clear();
        dropped.clear();
    }
};

// Returns the file's samples, interleaved if it has several channels, or an empty vector if it
// cannot be opened. Two empty results compare equal, so callers also check a minimum length.
std::vector<short> Samples(const std::string& path) {
    SF_INFO info{};
    SNDFILE* f = sf_open(path.c_str(), SFM_READ, &info);
    std::vector<short> samples;
    if (!f) return samples;
    samples.resize(static_cast<size_t>(info.frames * info.channels));
    // sf_read_short returns how many samples it really read, so this cuts off the zeros left when
    // the file holds fewer than its header announces.
    samples.resize(static_cast<size_t>(sf_read_short(f, samples.data(), samples.size())));
    sf_close(f);
    return samples;
}

// espeak-ng is one engine per process: every test here shares one worker.
Received& Notifications() {
    static Received received;
    return received;
}

// The piece length counts only in the call that creates the worker; later calls return the same
// worker whatever they pass. Voice, speed and number of export processes also carry over from test
// to test, so each test sets what it depends on.
SpeechWorker& Worker(size_t piece_length = 2000) {
    // Notifications() runs while the worker's arguments are evaluated, so its static object is
    // complete before the worker is. Statics are destroyed in reverse order, which means the
    // worker goes first and its threads cannot call into a destroyed Received.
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
        // The result holds indexes into the engine's own list, best match first. That is why
        // languages and names are filled side by side and must stay parallel.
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
    // The expected words come from the uncut text, so a word that is split, repeated or shifted at
    // a cut shows up as a difference. The long word has 34 letters, more than a piece of 30, so it
    // covers the cut inside a word.
    std::vector<std::u32string> heard, expected;
    for (auto [pos, len] : received.words) heard.push_back(text.substr(pos, len));
    for (const WordSpan& w : TokenizeWords(text))
        expected.push_back(text.substr(w.start, w.length));
    EXPECT_EQ(heard, expected);
    EXPECT_EQ(received.done, 1);
}

// Voices looked for again while a long text is read: the engine looks between two of its
// pieces, not once the reading is over, and the reading goes on to its last word.
TEST(SpeechWorker, AVoiceReloadDuringAReadingIsTakenBetweenTwoPieces) {
    // Eight sentences of eight words make 64 words, so the check below wants the reload taken
    // before 32 of them have been heard.
    std::u32string text;
    for (int i = 0; i < 8; ++i) text += U"This sentence is one piece of the text. ";
    Received& received = Notifications();
    received.Clear();
    SpeechWorker& worker = Worker(30);
    worker.SetVoice("gmw/en-US");
    worker.SetWordsPerMinute(400);
    const size_t listed = worker.Voices().size();
    worker.Speak(text);
    // The reload is asked for only once a word has been heard; asked earlier, it could be taken
    // before the reading had really begun and the test would show nothing.
    received.WaitWords(1);
    struct Reloaded {
        std::mutex mutex;
        std::condition_variable cv;
        bool done = false;
        int ended_then = -1;    // readings ended when the reload was taken
        size_t heard_then = 0;  // words heard by then
        size_t voices = 0;
    };
    // Shared with the callback: if the wait below times out, the test returns while the worker may
    // still call back, and the callback's own reference keeps this state alive.
    auto reloaded = std::make_shared<Reloaded>();
    // The counts are taken inside the callback, so they tell how far the reading was when the
    // reload happened and not when the test thread woke up. The lock on the received words is
    // released before the second one is taken, so the two are never held together.
    worker.ReloadVoices([reloaded, &received](const std::vector<EngineVoice>& voices) {
        int ended;
        size_t heard;
        {
            std::lock_guard<std::mutex> lock(received.mutex);
            ended = received.done;
            heard = received.words.size();
        }
        std::lock_guard<std::mutex> lock(reloaded->mutex);
        reloaded->done = true;
        reloaded->ended_then = ended;
        reloaded->heard_then = heard;
        reloaded->voices = voices.size();
        reloaded->cv.notify_all();
    });
    {
        std::unique_lock<std::mutex> lock(reloaded->mutex);
        ASSERT_TRUE(
            reloaded->cv.wait_for(lock, std::chrono::seconds(60), [&] { return reloaded->done; }));
        EXPECT_EQ(reloaded->ended_then, 0) << "taken while the text was read";
        // The engine is at most a second of audio and a piece ahead of what is heard: the
        // reload waits for no more than the piece being made, not for the text's last one.
        EXPECT_LT(reloaded->heard_then, TokenizeWords(text).size() / 2);
        EXPECT_EQ(reloaded->voices, listed);
    }
    ASSERT_TRUE(received.WaitDone());
    std::vector<std::u32string> heard, expected;
    {
        std::lock_guard<std::mutex> lock(received.mutex);
        for (auto [pos, len] : received.words) heard.push_back(text.substr(pos, len));
    }
    for (const WordSpan& w : TokenizeWords(text))
        expected.push_back(text.substr(w.start, w.length));
    EXPECT_EQ(heard, expected);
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
    // The counts in WaitWords run from the start of the reading, as nothing is cleared in between.
    // Both changes of settings therefore fall inside the same reading, and a word lost or said
    // twice at either cut shows in the final comparison.
    worker.SetWordsPerMinute(300);
    received.WaitWords(5);
    worker.SetVoice("gmw/en-US");
    worker.SetWordsPerMinute(340);
    ASSERT_TRUE(received.WaitDone());
    std::vector<std::u32string> heard;
    // Positions refer to the text with its tags. "Hello " takes 0 to 5 and the nine characters of
    // the pause tag 6 to 14, so "world" must be notified at 15, not at 6 where it would stand in
    // the spoken text.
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
    // Writes the text to a file with the given voice and speed and returns the number of samples.
    // Each call overwrites the same file, so only the length is kept. EXPECT is used because a
    // gtest ASSERT needs a function that returns void; the check of `american` below catches an
    // empty result.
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
    // A speed tag of 200 is checked as twice the speed set: 160 words a minute with the tag must
    // last as long as 320 without it, within 1.5 %.
    EXPECT_NEAR(length(U"\\RSpd=200\\" + said, "gmw/en-US", 160), fast, fast * 0.015);
    const double german = length(said, "gmw/de", 160);
    EXPECT_NEAR(length(U"\\Vce=Speaker=German\\" + said, "gmw/en-US", 160), german, german * 0.015);
    // Keeps the speaker check meaningful: if the German and American lengths were within the 1.5 %
    // tolerance of each other, a tag that was ignored would pass as well.
    EXPECT_GT(std::abs(german - american), american * 0.05) << german << " against " << american;
    EXPECT_NEAR(length(U"\\Vce=Speaker=Nobody\\" + said, "gmw/en-US", 160), american,
                american * 0.015);
}

// The lengths of the quiet stretches of at least `shortest` samples, in order.
std::vector<size_t> Pauses(const std::vector<short>& samples, size_t shortest) {
    std::vector<size_t> pauses;
    size_t run = 0;
    // The loop runs one step past the last sample so that a quiet stretch at the very end is also
    // closed and counted. With `shortest` 2, the samples 0, 0, 500, 0 give one pause of 2; the
    // final stretch of 1 is too short.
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
    // Each '<' that starts a time gives one entry, and its text runs to the next '<' or the end of
    // the line, blanks included. "<01:02.50>Hello <01:03.00>" gives "Hello " at 60 + 2 + 0.5 =
    // 62.5 seconds. A '<' without a time after it is skipped.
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
    // Exports the same text with the given number of processes and returns the outcome. LastWrite
    // is read only after the end was notified, and before the next run replaces it.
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
    // Put back before the first ASSERT, which could leave the test early: the worker is shared,
    // and a later test would otherwise inherit the two processes.
    worker.SetExportProcesses(0);
    ASSERT_TRUE(serial.complete) << serial.error;
    ASSERT_TRUE(parts.complete) << parts.error;
    // An export that was not divided reports 0 parts. The other must have at least 4, more than
    // its two processes, so there are at least three seams for the checks below to look at.
    EXPECT_EQ(serial.parts, 0u);
    EXPECT_GE(parts.parts, 4u);

    const std::vector<short> one = Samples(dir.File("serial.wav"));
    const std::vector<short> many = Samples(dir.File("parts.wav"));
    // More than a minute at 22,050 samples a second. For a minute, 1,323,000 samples, the 0.5 %
    // allowed below is 6,615 samples or 0.3 seconds.
    ASSERT_GT(one.size(), 22050u * 60);
    EXPECT_NEAR(static_cast<double>(many.size()), static_cast<double>(one.size()),
                one.size() * 0.005);

    const auto said = LrcWords(ReadTextFile(dir.File("serial.lrc")));
    const auto heard = LrcWords(ReadTextFile(dir.File("parts.lrc")));
    ASSERT_EQ(heard.size(), said.size());
    ASSERT_GT(said.size(), 900u);
    // The tolerance grows with the time because small differences in length add up along the file:
    // 0.1 s at the start, 0.4 s after 300 seconds. A word that differs stops the test, since every
    // later pair would be out of step.
    for (size_t i = 0; i < said.size(); ++i) {
        ASSERT_EQ(heard[i].first, said[i].first) << i;
        EXPECT_NEAR(heard[i].second, said[i].second, 0.1 + said[i].second * 0.001)
            << i << " " << said[i].first;
    }

    // Only pauses of at least 4,410 samples, 0.2 seconds, are compared, each to within 441 samples
    // or 20 ms. Silence added at a seam would lengthen a pause or add one, and the count or a
    // length would then differ.
    const std::vector<size_t> pauses = Pauses(one, 22050 / 5);
    const std::vector<size_t> seams = Pauses(many, 22050 / 5);
    ASSERT_EQ(seams.size(), pauses.size());
    for (size_t i = 0; i < pauses.size(); ++i)
        EXPECT_NEAR(static_cast<double>(seams[i]), static_cast<double>(pauses[i]), 22050 * 0.02)
            << i;
}

// The first line of a /proc file; empty when the process has gone meanwhile.
std::string ReadStat(const std::string& path) {
    std::ifstream in(path);
    std::string line;
    std::getline(in, line);
    return line;
}

// Processes whose parent is this one.
int ChildProcesses() {
    // A child that has ended but has not been waited for still has its entry in /proc and is
    // counted, so 0 means the children were also reaped. If /proc cannot be read the result is -1,
    // which no check for 0 accepts.
    int count = 0;
    DIR* proc = opendir("/proc");
    if (!proc) return -1;
    const std::string self = std::to_string(getpid());
    while (const dirent* entry = readdir(proc)) {
        if (!std::isdigit(static_cast<unsigned char>(entry->d_name[0]))) continue;
        const std::string stat = ReadStat(std::string("/proc/") + entry->d_name + "/stat");
        // pid (name) state ppid ...: the name may hold blanks and parentheses.
        const size_t end = stat.rfind(')');
        if (end == std::string::npos) continue;
        char state = 0;
        int parent = 0;
        if (std::sscanf(stat.c_str() + end + 1, " %c %d", &state, &parent) == 2 &&
            std::to_string(parent) == self)
            ++count;
    }
    closedir(proc);
    return count;
}

std::vector<std::string> FilesIn(const std::string& folder) {
    std::vector<std::string> names;
    DIR* dir = opendir(folder.c_str());
    if (!dir) return names;
    while (const dirent* entry = readdir(dir)) {
        const std::string name = entry->d_name;
        if (name != "." && name != "..") names.push_back(name);
    }
    closedir(dir);
    // readdir gives no fixed order; sorting lets the tests compare with a plain list.
    std::sort(names.begin(), names.end());
    return names;
}

// Until `done` holds, looking again every few milliseconds; false after a minute.
bool WaitUntil(const std::function<bool()>& done) {
    // Polls because neither a process that ends nor a file that vanishes wakes the test. The
    // condition is tried before the deadline is looked at, so it gets at least one try.
    const auto give_up = std::chrono::steady_clock::now() + std::chrono::seconds(60);
    while (!done()) {
        if (std::chrono::steady_clock::now() > give_up) return false;
        std::this_thread::sleep_for(std::chrono::milliseconds(5));
    }
    return true;
}

std::u32string Prose(size_t words, int seed) {
    static const char32_t* vocabulary[] = {U"river",  U"stone",   U"quietly", U"garden", U"north",
                                           U"letter", U"evening", U"window",  U"market", U"old"};
    std::u32string text;
    for (size_t i = 0; i < words; ++i) {
        // The same count and seed always give the same text. Steps of 7 through ten words visit
        // each before one repeats, and the seed moves the start: seed 1 takes entries 3, 0 and 7,
        // "Garden river window". Every eleventh word ends a sentence, so 60 words leave five at
        // the end without a full stop.
        const char32_t* word = vocabulary[(i * 7 + static_cast<size_t>(seed) * 3) % 10];
        std::u32string w(word);
        if (i % 11 == 0) w[0] = static_cast<char32_t>(w[0] - 32);
        text += w;
        text += (i % 11 == 10) ? U". " : U" ";
    }
    return text;
}

TEST(SpeechWorker, FilesSaidSideBySideSoundAsEachSaidOnItsOwn) {
    TempDir dir;
    SpeechWorker& worker = Worker();
    Received& received = Notifications();
    worker.SetVoice("gmw/en-US");
    worker.SetWordsPerMinute(160);
    // Different lengths, so the files end out of their order; one with a pause tag.
    const std::u32string texts[] = {Prose(900, 1), Prose(60, 2), Prose(300, 3),
                                    Prose(60, 4) + U"\\Pau=700\\" + Prose(60, 6), Prose(150, 5)};
    const size_t count = std::size(texts);
    // The files to compare with are made by one process, one file at a time; the same texts are
    // then said by two processes as a run.
    worker.SetExportProcesses(1);
    for (size_t i = 0; i < count; ++i) {
        received.Clear();
        worker.Write(BuildSpeechPlan(texts[i], {}, PlanOptions()),
                     dir.File("alone" + std::to_string(i) + ".wav"), kWriteSubtitlesLrc);
        ASSERT_TRUE(received.WaitDone());
        ASSERT_TRUE(worker.LastWrite().complete) << worker.LastWrite().error;
    }
    worker.SetExportProcesses(2);
    received.Clear();
    // AddFile needs the number of the run returned here. The keys 10 to 14 are chosen by the test;
    // the worker hands them back when a file ends, and FileOutcome finds a file by them.
    const uint64_t run = worker.StartFiles(kWriteSubtitlesLrc);
    for (size_t i = 0; i < count; ++i)
        worker.AddFile(run, static_cast<int>(10 + i), BuildSpeechPlan(texts[i], {}, PlanOptions()),
                       dir.File("side" + std::to_string(i) + ".wav"));
    ASSERT_TRUE(received.WaitFiles(count));
    worker.SetExportProcesses(0);
    std::vector<int> keys = received.files;
    EXPECT_NE(keys[0], 10) << "the longest file, started first, does not end first";
    std::sort(keys.begin(), keys.end());
    EXPECT_EQ(keys, (std::vector<int>{10, 11, 12, 13, 14})) << "each file ends once";
    for (size_t i = 0; i < count; ++i) {
        const std::string n = std::to_string(i);
        const SpeechWorker::WriteOutcome outcome = worker.FileOutcome(static_cast<int>(10 + i));
        ASSERT_TRUE(outcome.complete) << n << ": " << outcome.error;
        EXPECT_EQ(outcome.path, dir.File("side" + n + ".wav"));
        const std::vector<short> alone = Samples(dir.File("alone" + n + ".wav"));
        const std::vector<short> side = Samples(dir.File("side" + n + ".wav"));
        // Samples returns nothing for a file it cannot open, so without this minimum of one second
        // two missing files would pass as equal.
        ASSERT_GT(alone.size(), 22050u) << n;
        EXPECT_NEAR(static_cast<double>(side.size()), static_cast<double>(alone.size()),
                    alone.size() * 0.005)
            << n;
        // The subtitles: the same words at the same times.
        const auto said = LrcWords(ReadTextFile(dir.File("alone" + n + ".lrc")));
        const auto heard = LrcWords(ReadTextFile(dir.File("side" + n + ".lrc")));
        ASSERT_EQ(heard.size(), said.size()) << n;
        for (size_t w = 0; w < said.size(); ++w) {
            ASSERT_EQ(heard[w].first, said[w].first) << n << " word " << w;
            EXPECT_NEAR(heard[w].second, said[w].second, 0.05 + said[w].second * 0.002)
                << n << " word " << w;
        }
    }
    // Text 3 holds the tag for 700 ms, 15,435 samples. The limit of 13,230 samples, 0.6 seconds,
    // leaves some room below it, and both ways of writing the file must give the same number of
    // such pauses.
    const size_t pauses = Pauses(Samples(dir.File("alone3.wav")), 22050 * 6 / 10).size();
    EXPECT_GE(pauses, 1u) << "the pause tag's silence";
    EXPECT_EQ(Pauses(Samples(dir.File("side3.wav")), 22050 * 6 / 10).size(), pauses);
    EXPECT_EQ(ChildProcesses(), 0);
}

TEST(SpeechWorker, AFailingFileOfARunFailsAloneAndADroppedOneLeavesNothing) {
    TempDir dir;
    SmallDisk disk(256);
    SpeechWorker& worker = Worker();
    Received& received = Notifications();
    worker.SetVoice("gmw/en-US");
    worker.SetWordsPerMinute(160);
    const std::string out = dir.File("out");
    ASSERT_EQ(mkdir(out.c_str(), 0755), 0);
    // A folder stands where one file would go: it cannot even be started.
    ASSERT_EQ(mkdir((out + "/folder.aiff").c_str(), 0755), 0);
    received.Clear();
    worker.SetExportProcesses(2);
    const uint64_t run = worker.StartFiles();
    auto add = [&](int key, const std::u32string& text, const std::string& path) {
        worker.AddFile(run, key, BuildSpeechPlan(text, {}, PlanOptions()), path);
    };
    // Long enough that the dropped file cannot be complete when it is dropped.
    add(1, Prose(20000, 1), out + "/dropped.aiff");
    add(2, Prose(200, 2), out + "/folder.aiff");
    // The full disk is tried only where the small one could be mounted. Everything that depends on
    // key 3, including the number of files to wait for, follows the same condition.
    if (disk.Mounted()) add(3, Prose(400, 3), disk.File("full.aiff"));
    add(4, Prose(200, 4), out + "/fine.aiff");
    // The files that end are the one blocked by the folder, the fine one and, with the small disk,
    // the one that fills it. The dropped file is never among them, so waiting for it here would
    // time out.
    const size_t ending = disk.Mounted() ? 3 : 2;
    ASSERT_TRUE(received.WaitFiles(ending));
    // The temporary has to be seen before the drop; otherwise finding no trace of the file
    // afterwards would not show that anything was removed.
    ASSERT_TRUE(WaitUntil([&] { return FilesIn(out).size() == 3; }))
        << "the dropped file's temporary beside folder.aiff and fine.aiff";
    worker.DropFile(1);
    // Gone by the time it is settled.
    ASSERT_TRUE(received.WaitDropped(1));
    EXPECT_EQ(FilesIn(out), (std::vector<std::string>{"fine.aiff", "folder.aiff"}));
    EXPECT_TRUE(WaitUntil([] { return ChildProcesses() == 0; }));
    EXPECT_FALSE(worker.FileOutcome(2).complete);
    EXPECT_FALSE(worker.FileOutcome(2).error.empty());
    EXPECT_TRUE(worker.FileOutcome(4).complete) << worker.FileOutcome(4).error;
    EXPECT_GT(Samples(out + "/fine.aiff").size(), 22050u * 10);
    if (disk.Mounted()) {
        EXPECT_FALSE(worker.FileOutcome(3).complete);
        EXPECT_FALSE(worker.FileOutcome(3).error.empty());
        EXPECT_TRUE(FilesIn(disk.File("")).empty()) << "no part of the full disk's file is left";
    }
    {
        // The run is still open at this point, so the worker's threads may be notifying while the
        // list is read.
        std::lock_guard<std::mutex> lock(received.mutex);
        EXPECT_EQ(std::count(received.files.begin(), received.files.end(), 1), 0)
            << "a dropped file is not notified";
    }
    worker.Stop();
    worker.SetExportProcesses(0);
}

TEST(SpeechWorker, StoppingARunOfFilesEndsEveryChildAndLeavesNoFile) {
    TempDir dir;
    SpeechWorker& worker = Worker();
    Received& received = Notifications();
    received.Clear();
    worker.SetExportProcesses(2);
    const uint64_t run = worker.StartFiles();
    // Four files for two processes: two are being said and two still wait when Stop comes, so the
    // stop has to deal with both kinds. Each is far too long to end by itself first.
    for (int i = 0; i < 4; ++i)
        worker.AddFile(run, i, BuildSpeechPlan(Prose(20000, i), {}, PlanOptions()),
                       dir.File("f" + std::to_string(i) + ".aiff"));
    // Two children at work, each with its file's temporary.
    ASSERT_TRUE(
        WaitUntil([&] { return ChildProcesses() == 2 && FilesIn(dir.Path()).size() == 2; }));
    worker.Stop();
    EXPECT_TRUE(WaitUntil([&] { return ChildProcesses() == 0; })) << "a child outlived Stop";
    EXPECT_TRUE(WaitUntil([&] { return FilesIn(dir.Path()).empty(); }))
        << "a stopped run leaves no file";
    // A file added to the stopped run is not said.
    worker.AddFile(run, 9, BuildSpeechPlan(U"Too late.", {}, PlanOptions()), dir.File("late.aiff"));
    received.Clear();
    // This write also serves as a marker: once its end is notified the worker has got past the
    // late file, so any trace of it would show in the folder or in the notices.
    worker.Write(BuildSpeechPlan(U"Next.", {}, PlanOptions()), dir.File("next.aiff"));
    ASSERT_TRUE(received.WaitDone());
    EXPECT_EQ(FilesIn(dir.Path()), std::vector<std::string>{"next.aiff"});
    std::lock_guard<std::mutex> lock(received.mutex);
    EXPECT_TRUE(received.files.empty()) << "nothing of the stopped run is notified";
    worker.SetExportProcesses(0);
}

// Every thread of this process on the processors of `set`; returns the set they had.
cpu_set_t PinProcess(const cpu_set_t& set) {
    // On Linux the processor set belongs to a thread, and 0 means the calling one, so every entry
    // of /proc/self/task is set in turn. Threads and processes started later inherit the set of
    // their creator. Only the caller's former set is returned, and restoring gives it to all
    // threads.
    cpu_set_t before;
    CPU_ZERO(&before);
    sched_getaffinity(0, sizeof before, &before);
    DIR* tasks = opendir("/proc/self/task");
    while (const dirent* entry = tasks ? readdir(tasks) : nullptr)
        if (std::isdigit(static_cast<unsigned char>(entry->d_name[0])))
            sched_setaffinity(std::atoi(entry->d_name), sizeof set, &set);
    if (tasks) closedir(tasks);
    return before;
}

TEST(SpeechWorker, ARunOfFilesSaysTwiceAsManyAtOnceAsThereAreProcessors) {
    TempDir dir;
    SpeechWorker& worker = Worker();
    Received& received = Notifications();
    received.Clear();
    cpu_set_t one;
    CPU_ZERO(&one);
    cpu_set_t mine;
    sched_getaffinity(0, sizeof mine, &mine);
    // Takes the first processor this process may use. Processor 0 may lie outside the allowed set,
    // and pinning to it would then fail.
    for (int cpu = 0; cpu < CPU_SETSIZE; ++cpu)
        if (CPU_ISSET(cpu, &mine)) {
            CPU_SET(cpu, &one);
            break;
        }
    const cpu_set_t before = PinProcess(one);
    // With 0 the worker picks the number of processes itself. The process is already pinned to one
    // processor, so the number to expect is 2.
    worker.SetExportProcesses(0);
    const uint64_t run = worker.StartFiles();
    for (int i = 0; i < 4; ++i)
        worker.AddFile(run, i, BuildSpeechPlan(Prose(20000, i), {}, PlanOptions()),
                       dir.File("f" + std::to_string(i) + ".aiff"));
    // Each child writes its own file's temporary.
    const bool two =
        WaitUntil([&] { return ChildProcesses() == 2 && FilesIn(dir.Path()).size() == 2; });
    // Counted once more before the stop: the wait above ends as soon as two children are seen, and
    // this second look can catch a third one started after them.
    const int children = ChildProcesses();
    // The run is stopped and the processors given back before any result is checked, so a failure
    // here does not leave the rest of the program on one processor.
    worker.Stop();
    PinProcess(before);
    EXPECT_TRUE(two) << "one processor: two files at once";
    EXPECT_LE(children, 2);
    EXPECT_TRUE(WaitUntil([&] { return ChildProcesses() == 0; }));
    EXPECT_TRUE(WaitUntil([&] { return FilesIn(dir.Path()).empty(); }))
        << "a stopped run leaves none of its children's temporaries";
}

}  // namespace
