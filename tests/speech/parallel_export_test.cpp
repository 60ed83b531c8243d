// Exports said side by side by child processes: where texts are cut, and the worker's parallel
// path against its serial one with an engine whose audio spells out the text it was given.
#include <gtest/gtest.h>

#include <dirent.h>
#include <poll.h>
#include <signal.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <chrono>
#include <condition_variable>
#include <cstdio>
#include <fstream>
#include <mutex>
#include <sstream>

#include <sndfile.h>

#include "speech/parallel_export.h"
#include "speech/speech_worker.h"
#include "speech/subtitles.h"
#include "speech/reading_event.h"
#include "tests/support/temp_dir.h"

namespace {

TEST(SentenceCuts, CutOnlyWhereASentencePlainlyEnds) {
    struct Case {
        std::u32string text;
        size_t target;
        std::vector<size_t> cuts;
    };
    const std::vector<Case> cases = {
        {U"This ends here. Then more words.", 5, {16}},
        {U"Why not? Because! 42 came next.", 3, {9, 18}},
        {U"A line ends here.\nNew line then.", 5, {18}},
        // Titles, initials, abbreviations, numbers and small letters after a mark: no cut.
        {U"Ask Mr. Smith about it now.", 2, {}},
        {U"Use tools, e.g. Hammers and more.", 2, {}},
        {U"Written by J. Smith in a book.", 2, {}},
        {U"It rose by 3.5 Percent or more.", 2, {}},
        {U"It ends here. then it goes on.", 2, {}},
        // Never before the target length, and the last part not tiny.
        {U"One sentence. Two sentence. Three sentence.", 20, {28}},
        {U"One sentence. Two sentence. Three.", 30, {}},
        {U"", 10, {}},
        // No capital comes soon: after an empty line, else after a clause's mark and blank.
        {U"alpha beta, gamma delta, epsilon zeta.", 8, {12, 25}},
        {U"one two three\n\nfour five six\n\nseven eight", 5, {15, 30}},
        {U"first words, then more\n\nnext part here", 7, {24}},
        {U"it ends here. then it goes on, and on.", 8, {31}},
        // A sentence's end near the target comes before a clause's.
        {U"Some words here, more. Then the rest, and more.", 12, {23, 38}},
        // Never at a line end inside a paragraph, in a number or in a time of day.
        {U"one two three\nfour five 1,000 and 10:30 now", 4, {}},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(SentenceCuts(c.text, c.target), c.cuts)
            << std::string(c.text.begin(), c.text.end());
    }
}

TEST(SentenceCuts, PartsOfALongTextAreNearTheTarget) {
    std::u32string text;
    for (int i = 0; i < 400; ++i) text += U"Here is another sentence. ";
    const std::vector<size_t> cuts = SentenceCuts(text, 1000);
    ASSERT_EQ(cuts.size(), 10u);
    size_t from = 0;
    for (size_t cut : cuts) {
        EXPECT_GE(cut - from, 1000u);
        EXPECT_LT(cut - from, 1000u + 26u);
        from = cut;
    }
}

// Audio that spells the text: each character is `per_char` samples of a value made of the
// character and the voice; a sentence mark followed by a blank (or ending a closing text) is
// followed by 100 samples of silence. Words start at their first character's first sample.
// In a child process the text can ask for trouble: "CRASH" dies of a signal, "BROKEN" fails,
// "HANG" tells the test its process id and waits for good.
class SpellingEngine : public SpeechEngine {
  public:
    explicit SpellingEngine(int tell_fd) : tell_fd_(tell_fd) {}
    bool Initialize() override {
        parent_ = getpid();
        return true;
    }
    int SampleRate() const override { return 16000; }
    std::vector<EngineVoice> Voices() override {
        return {{"Alpha", "alpha", "en", ""}, {"Beta", "beta", "en", ""}};
    }
    bool SetVoice(const std::string& identifier) override {
        voice_ = identifier == "beta" ? 1000 : 0;
        return true;
    }
    void SetWordsPerMinute(int wpm) override { per_char_ = 20 + 2000 / std::max(wpm, 1); }
    bool CanSynthesizeInChild() const override { return true; }

    bool Synthesize(const std::u32string& text, bool closing_pause,
                    const ChunkFunction& chunk) override {
        const bool child = getpid() != parent_;
        if (text.find(U"CRASH") != std::u32string::npos && child) raise(SIGKILL);
        if (text.find(U"BROKEN") != std::u32string::npos) return false;
        if (text.find(U"HANG") != std::u32string::npos && child) {
            const pid_t self = getpid();
            if (write(tell_fd_, &self, sizeof self) != sizeof self) _exit(4);
            while (true) pause();
        }
        std::vector<short> samples;
        std::vector<EngineWord> words;
        auto blank = [](char32_t c) { return c == U' ' || c == U'\n'; };
        for (size_t i = 0; i < text.size(); ++i) {
            if (!blank(text[i]) && (i == 0 || blank(text[i - 1]))) {
                size_t end = i;
                while (end < text.size() && !blank(text[end])) ++end;
                words.push_back({static_cast<int>(i), static_cast<int>(end - i),
                                 static_cast<long>(sent_ + samples.size())});
            }
            samples.insert(samples.end(), static_cast<size_t>(per_char_),
                           static_cast<short>(text[i] % 4000 + voice_ + per_char_));
            const bool mark = text[i] == U'.' || text[i] == U'!' || text[i] == U'?';
            if (mark && (i + 1 < text.size() ? blank(text[i + 1]) : closing_pause))
                samples.insert(samples.end(), 100, 0);
            // Chunks of a few hundred samples, as an engine hands them over.
            if (samples.size() >= 700 || i + 1 == text.size()) {
                sent_ += samples.size();
                if (!chunk(samples.data(), static_cast<int>(samples.size()), words)) {
                    sent_ = 0;
                    return false;
                }
                samples.clear();
                words.clear();
            }
        }
        sent_ = 0;
        return true;
    }

  private:
    int tell_fd_;
    pid_t parent_ = 0;
    int voice_ = 0;
    int per_char_ = 32;
    size_t sent_ = 0;
};

struct Ends {
    std::mutex mutex;
    std::condition_variable cv;
    std::vector<uint64_t> done;
    SpeechWorker::Notify Notify() {
        return [this](uint64_t generation, ReadingEvent kind, int, int) {
            if (kind != ReadingEvent::End) return;
            std::lock_guard<std::mutex> lock(mutex);
            done.push_back(generation);
            cv.notify_all();
        };
    }
    bool Wait(uint64_t generation) {
        std::unique_lock<std::mutex> lock(mutex);
        return cv.wait_for(lock, std::chrono::seconds(120), [&] {
            return std::find(done.begin(), done.end(), generation) != done.end();
        });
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

// Processes whose parent is this one (zombies included).
std::vector<pid_t> Children() {
    std::vector<pid_t> found;
    DIR* dir = opendir("/proc");
    if (!dir) return found;
    while (dirent* entry = readdir(dir)) {
        const pid_t pid = static_cast<pid_t>(std::atoi(entry->d_name));
        if (pid <= 0) continue;
        std::ifstream stat("/proc/" + std::string(entry->d_name) + "/stat");
        std::string line;
        std::getline(stat, line);
        const size_t close = line.rfind(')');
        if (close == std::string::npos) continue;
        std::istringstream rest(line.substr(close + 2));
        char state = 0;
        pid_t parent = 0;
        rest >> state >> parent;
        if (parent == getpid()) found.push_back(pid);
    }
    closedir(dir);
    return found;
}

std::vector<std::string> FilesIn(const std::string& folder) {
    std::vector<std::string> names;
    DIR* dir = opendir(folder.c_str());
    while (dirent* entry = dir ? readdir(dir) : nullptr) {
        const std::string name = entry->d_name;
        if (name != "." && name != "..") names.push_back(name);
    }
    if (dir) closedir(dir);
    std::sort(names.begin(), names.end());
    return names;
}

// Sentences with tags for speed, speaker and pauses between them: some 6,000 characters.
std::u32string TaggedText() {
    std::u32string text;
    const std::u32string sentences[] = {
        U"The river runs along the valley floor. ", U"Where does it go after that? ",
        U"Nobody knows for sure!\n", U"Some say it reaches the distant coast. "};
    for (int i = 0; i < 160; ++i) {
        text += sentences[i % 4];
        if (i == 40) text += U"\\RSpd=200\\";
        if (i == 70) text += U"\\Vce=Speaker=Beta\\";
        if (i == 90) text += U"\\Pau=300\\";
        if (i == 120) text += U"\\RSpd=100\\\\Vce=Speaker=Alpha\\";
    }
    return text;
}

class ParallelExport : public ::testing::Test {
  protected:
    void SetUp() override {
        ASSERT_EQ(pipe(tell_), 0);
        worker_ = std::make_unique<SpeechWorker>(std::make_unique<SpellingEngine>(tell_[1]),
                                                 ends_.Notify());
        worker_->SetVoice("alpha");
        worker_->SetWordsPerMinute(160);
    }
    void TearDown() override {
        worker_.reset();
        close(tell_[0]);
        close(tell_[1]);
    }
    SpeechWorker::WriteOutcome Export(const std::u32string& text, const std::string& path,
                                      int processes) {
        worker_->SetExportProcesses(processes);
        const uint64_t generation =
            worker_->Write(BuildSpeechPlan(text, {}, PlanOptions()), path, kWriteSubtitlesLrc);
        EXPECT_TRUE(ends_.Wait(generation));
        return worker_->LastWrite();
    }

    int tell_[2] = {-1, -1};
    Ends ends_;
    std::unique_ptr<SpeechWorker> worker_;
    TempDir dir_;
};

TEST_F(ParallelExport, PartsGiveTheSerialFileAndSubtitlesExactlyThroughTagsAndPauses) {
    const std::u32string text = TaggedText();
    const SpeechWorker::WriteOutcome serial = Export(text, dir_.File("serial.wav"), 1);
    ASSERT_TRUE(serial.complete) << serial.error;
    EXPECT_EQ(serial.parts, 0u);
    const std::vector<short> expected = Samples(dir_.File("serial.wav"));
    ASSERT_GT(expected.size(), 100000u);
    for (int processes : {2, 3, 8}) {
        const std::string name = "parts" + std::to_string(processes);
        const SpeechWorker::WriteOutcome parts = Export(text, dir_.File(name + ".wav"), processes);
        ASSERT_TRUE(parts.complete) << parts.error;
        EXPECT_GE(parts.parts, 5u) << processes;
        EXPECT_TRUE(Samples(dir_.File(name + ".wav")) == expected) << processes;
        EXPECT_EQ(ReadTextFile(dir_.File(name + ".lrc")), ReadTextFile(dir_.File("serial.lrc")))
            << processes;
    }
    EXPECT_TRUE(Children().empty());
}

// A tag within a sentence cuts the text where no pause takes the next part's encoder delay:
// such an export hands its samples over and the file is the one said in one go, byte for byte.
TEST_F(ParallelExport, PartsThatRunOnIntoTheNextAreEncodedAsOneFile) {
    std::u32string text;
    for (int i = 0; i < 40; ++i)
        text +=
            U"Where does it go after that? Nobody knows for sure! It runs on and on. "
            U"The river runs along the valley floor to the sea. Some say it reaches the "
            U"distant coast, \\RSpd=" +
            std::u32string(i % 2 ? U"100" : U"150") + U"\\far away. ";
    const SpeechWorker::WriteOutcome serial = Export(text, dir_.File("serial.mp3"), 1);
    ASSERT_TRUE(serial.complete) << serial.error;
    const SpeechWorker::WriteOutcome parts = Export(text, dir_.File("parts.mp3"), 3);
    ASSERT_TRUE(parts.complete) << parts.error;
    EXPECT_GE(parts.parts, 5u);
    EXPECT_TRUE(ReadTextFile(dir_.File("parts.mp3")) == ReadTextFile(dir_.File("serial.mp3")));
    EXPECT_EQ(ReadTextFile(dir_.File("parts.lrc")), ReadTextFile(dir_.File("serial.lrc")));
}

TEST_F(ParallelExport, AFailingPartFailsTheExportWithNoFileAndNoProcessLeft) {
    // Samples, and parts encoded where they are said.
    for (const char* name : {"failed.wav", "failed.mp3", "failed.opus"}) {
        for (const std::u32string trouble : {U"CRASH", U"BROKEN"}) {
            std::u32string text = TaggedText();
            text.insert(text.size() / 2, U" Here it is " + trouble + U" indeed. ");
            const SpeechWorker::WriteOutcome outcome = Export(text, dir_.File(name), 2);
            EXPECT_FALSE(outcome.complete) << name;
            EXPECT_FALSE(outcome.error.empty()) << name;
            EXPECT_TRUE(FilesIn(dir_.Path()).empty()) << FilesIn(dir_.Path()).front();
            EXPECT_TRUE(Children().empty()) << name;
        }
    }
    // The worker goes on as before.
    EXPECT_TRUE(Export(TaggedText(), dir_.File("after.wav"), 2).complete);
}

TEST_F(ParallelExport, StopEndsEveryPartAtOnceAndLeavesNoFile) {
    // Samples, and parts encoded where they are said.
    for (const std::string extension : {"wav", "mp3", "opus"}) {
        SCOPED_TRACE(extension);
        std::u32string text = TaggedText();
        text.insert(text.size() / 2, U" Then it says HANG for ever. ");
        worker_->SetExportProcesses(2);
        worker_->Write(BuildSpeechPlan(text, {}, PlanOptions()), dir_.File("stopped." + extension),
                       kWriteSubtitlesLrc);
        // The part that hangs tells its process id once it has started.
        pollfd told{tell_[0], POLLIN, 0};
        ASSERT_EQ(poll(&told, 1, 120000), 1);
        pid_t hanging = 0;
        ASSERT_EQ(read(tell_[0], &hanging, sizeof hanging), static_cast<ssize_t>(sizeof hanging));
        const std::vector<pid_t> running = Children();
        EXPECT_NE(std::find(running.begin(), running.end(), hanging), running.end());
        worker_->Stop();
        // The worker takes the next job only once the stopped one is over.
        const SpeechWorker::WriteOutcome next =
            Export(U"Short.", dir_.File("next." + extension), 2);
        EXPECT_TRUE(next.complete);
        EXPECT_EQ(FilesIn(dir_.Path()),
                  (std::vector<std::string>{"next.lrc", "next." + extension}));
        EXPECT_TRUE(Children().empty());
        EXPECT_EQ(kill(hanging, 0), -1);
        EXPECT_EQ(errno, ESRCH);
        std::remove(dir_.File("next.lrc").c_str());
        std::remove(dir_.File("next." + extension).c_str());
    }
}

}  // namespace
