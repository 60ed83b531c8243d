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
#include <future>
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

// Each sentence is 26 characters with its blank, so the text has 10,400. The first sentence start
// at or past 1000 is 39 * 26 = 1014; ten such parts reach 10,140, and the 260 characters left stay
// as the eleventh part.
TEST(SentenceCuts, PartsOfALongTextAreNearTheTarget) {
    std::u32string text;
    for (int i = 0; i < 400; ++i) text += U"Here is another sentence. ";
    const std::vector<size_t> cuts = SentenceCuts(text, 1000);
    ASSERT_EQ(cuts.size(), 10u);
    size_t from = 0;
    for (size_t cut : cuts) {
        EXPECT_GE(cut - from, 1000u);
        // Sentence starts lie 26 apart, so the first one at or after 1000 is at most 1025 from the
        // last cut.
        EXPECT_LT(cut - from, 1000u + 26u);
        from = cut;
    }
}

// Audio that spells the text: each character is `per_char` samples of a value made of the
// character and the voice; a sentence mark followed by a blank (or ending a closing text) is
// followed by 100 samples of silence. Words start at their first character's first sample.
// In a child process the text can ask for trouble: "CRASH" dies of a signal, "BROKEN" fails,
// "HANG" tells the test its process id and waits for good.
// Setting the voice "held" holds the engine thread at `gate` until the test opens it.
struct Gate {
    std::mutex mutex;
    std::condition_variable cv;
    bool entered = false;
    bool open = false;
    void Enter() {
        std::unique_lock<std::mutex> lock(mutex);
        entered = true;
        cv.notify_all();
        cv.wait(lock, [&] { return open; });
    }
    bool WaitEntered() {
        std::unique_lock<std::mutex> lock(mutex);
        return cv.wait_for(lock, std::chrono::seconds(120), [&] { return entered; });
    }
    void Open() {
        std::lock_guard<std::mutex> lock(mutex);
        open = true;
        cv.notify_all();
    }
};

class SpellingEngine : public SpeechEngine {
  public:
    explicit SpellingEngine(int tell_fd, Gate* gate = nullptr) : tell_fd_(tell_fd), gate_(gate) {}
    bool Initialize() override {
        parent_ = getpid();
        return true;
    }
    int SampleRate() const override { return 16000; }
    std::vector<EngineVoice> Voices() override {
        return {
            {"Alpha", "alpha", "en", ""}, {"Beta", "beta", "en", ""}, {"Held", "held", "en", ""}};
    }
    bool SetVoice(const std::string& identifier) override {
        if (identifier == "held" && gate_ && getpid() == parent_) gate_->Enter();
        voice_ = identifier == "beta" ? 1000 : 0;
        return true;
    }
    void SetWordsPerMinute(int wpm) override { per_char_ = 20 + 2000 / std::max(wpm, 1); }
    bool CanSynthesizeInChild() const override { return true; }

    bool Synthesize(const std::u32string& text, bool closing_pause,
                    const ChunkFunction& chunk) override {
        const bool child = getpid() != parent_;
        // SIGKILL can't be caught, so the child gets no chance to report or tidy up. Outside a
        // child the word is said like any other.
        if (text.find(U"CRASH") != std::u32string::npos && child) raise(SIGKILL);
        // Unlike the other two words, this one fails in whichever process says it.
        if (text.find(U"BROKEN") != std::u32string::npos) return false;
        if (text.find(U"HANG") != std::u32string::npos && child) {
            const pid_t self = getpid();
            // A process id is far below the size a pipe writes in one piece, so the reader gets it
            // whole. On failure _exit leaves without running the exit handlers copied from the
            // parent.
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
                // The position counts from the start of this call: samples already handed over
                // plus those waiting in the buffer. At 32 per character, "Hi yo" gives words at 0
                // and 96. A word is added before its samples, so both leave in the same chunk.
                words.push_back({static_cast<int>(i), static_cast<int>(end - i),
                                 static_cast<long>(sent_ + samples.size())});
            }
            // The largest value is 3999 + 1000 + 2020, which fits a short. For example 'a' said by
            // Beta at 160 is 97 + 1000 + 32 = 1129.
            samples.insert(samples.end(), static_cast<size_t>(per_char_),
                           static_cast<short>(text[i] % 4000 + voice_ + per_char_));
            const bool mark = text[i] == U'.' || text[i] == U'!' || text[i] == U'?';
            // The point in "3.5" gets no silence. A mark that is the last character gets it only
            // when the caller asks for a closing pause, so the caller's choice shows in the sample
            // count.
            if (mark && (i + 1 < text.size() ? blank(text[i + 1]) : closing_pause))
                samples.insert(samples.end(), 100, 0);
            // Chunks of a few hundred samples, as an engine hands them over.
            if (samples.size() >= 700 || i + 1 == text.size()) {
                // Must grow before the buffer is cleared, or the words of the next chunk would be
                // placed too early.
                sent_ += samples.size();
                if (!chunk(samples.data(), static_cast<int>(samples.size()), words)) {
                    // The engine is used again after a refused chunk, so the next text must count
                    // from zero here as well as after a full run.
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
    Gate* gate_;
    pid_t parent_ = 0;
    int voice_ = 0;
    int per_char_ = 32;
    size_t sent_ = 0;
};

struct Ends {
    std::mutex mutex;
    std::condition_variable cv;
    std::vector<uint64_t> done;
    std::vector<std::pair<ReadingEvent, int>> files;  // ends and drops of files, with the key
    SpeechWorker::Notify Notify() {
        return [this](uint64_t generation, ReadingEvent kind, int pos, int) {
            std::lock_guard<std::mutex> lock(mutex);
            if (kind == ReadingEvent::End) done.push_back(generation);
            if (kind == ReadingEvent::FileEnd || kind == ReadingEvent::FileDropped)
                files.push_back({kind, pos});
            cv.notify_all();
        };
    }
    bool WaitFile(ReadingEvent kind, int key) {
        std::unique_lock<std::mutex> lock(mutex);
        return cv.wait_for(lock, std::chrono::seconds(120), [&] { return Has(kind, key); });
    }
    bool Has(ReadingEvent kind, int key) const {
        return std::find(files.begin(), files.end(), std::make_pair(kind, key)) != files.end();
    }
    bool Wait(uint64_t generation) {
        std::unique_lock<std::mutex> lock(mutex);
        return cv.wait_for(lock, std::chrono::seconds(120), [&] {
            return std::find(done.begin(), done.end(), generation) != done.end();
        });
    }
};

// A file that can't be opened gives an empty list, so callers must check that the expected samples
// aren't empty before comparing.
std::vector<short> Samples(const std::string& path) {
    SF_INFO info{};
    SNDFILE* f = sf_open(path.c_str(), SFM_READ, &info);
    std::vector<short> samples;
    if (!f) return samples;
    samples.resize(static_cast<size_t>(info.frames * info.channels));
    // The second resize trims the list to the number of samples really read.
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
        // Names that aren't numbers become 0 and are skipped, which leaves the process folders.
        const pid_t pid = static_cast<pid_t>(std::atoi(entry->d_name));
        if (pid <= 0) continue;
        std::ifstream stat("/proc/" + std::string(entry->d_name) + "/stat");
        std::string line;
        std::getline(stat, line);
        // The command name stands in parentheses and may hold blanks or parentheses itself, so the
        // fields are read from after the last one: first the state, then the parent's id.
        const size_t close = line.rfind(')');
        // A process can end between the listing and the open, which leaves the line empty.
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
    // Tags follow the sentence with their number: up to 40 the starting voice and speed hold, 41
    // to 70 are at speed 200, 71 to 120 also by Beta with a pause after 90, and the rest by Alpha
    // at 100.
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
        worker_ = std::make_unique<SpeechWorker>(std::make_unique<SpellingEngine>(tell_[1], &gate_),
                                                 ends_.Notify());
        worker_->SetVoice("alpha");
        worker_->SetWordsPerMinute(160);
    }
    void TearDown() override {
        gate_.Open();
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
    Gate gate_;
    Ends ends_;
    std::unique_ptr<SpeechWorker> worker_;
    TempDir dir_;
};

TEST_F(ParallelExport, PartsGiveTheSerialFileAndSubtitlesExactlyThroughTagsAndPauses) {
    const std::u32string text = TaggedText();
    const SpeechWorker::WriteOutcome serial = Export(text, dir_.File("serial.wav"), 1);
    ASSERT_TRUE(serial.complete) << serial.error;
    // No parts are counted when a single process is allowed: this is the serial path the others
    // are measured against.
    EXPECT_EQ(serial.parts, 0u);
    const std::vector<short> expected = Samples(dir_.File("serial.wav"));
    // Guards the comparisons below, as two unreadable files would both give empty lists and count
    // as equal.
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
    // Zombies count as children, so this also requires that every ended process was waited for.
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

// The batch converter drops a file from a button: the drop must not wait for the engine thread,
// which may be busy with anything (here held while it sets up the next file's voice).
TEST_F(ParallelExport, DropFileReturnsAtOnceAndTheDroppedFileSettlesAfterwards) {
    worker_->SetExportProcesses(2);
    const uint64_t run = worker_->StartFiles();
    worker_->AddFile(run, 1, BuildSpeechPlan(U"This one says HANG for ever.", {}, PlanOptions()),
                     dir_.File("dropped.wav"));
    pollfd told{tell_[0], POLLIN, 0};
    ASSERT_EQ(poll(&told, 1, 120000), 1) << "the first file's process never started";
    pid_t hanging = 0;
    ASSERT_EQ(read(tell_[0], &hanging, sizeof hanging), static_cast<ssize_t>(sizeof hanging));
    worker_->AddFile(run, 2,
                     BuildSpeechPlan(U"\\Vce=Speaker=Held\\Then a short one.", {}, PlanOptions()),
                     dir_.File("kept.wav"));
    worker_->AddFile(run, 3, BuildSpeechPlan(U"Never started.", {}, PlanOptions()),
                     dir_.File("waiting.wav"));
    ASSERT_TRUE(gate_.WaitEntered()) << "the engine thread never set up the second file";
    // The engine thread is held: a drop that waited for it would never return.
    auto dropping = std::async(std::launch::async, [&] { worker_->DropFile(1); });
    const bool returned = dropping.wait_for(std::chrono::seconds(60)) == std::future_status::ready;
    if (!returned) gate_.Open();
    ASSERT_TRUE(returned) << "DropFile waited for the engine thread";
    {
        std::lock_guard<std::mutex> lock(ends_.mutex);
        EXPECT_FALSE(ends_.Has(ReadingEvent::FileDropped, 1)) << "settled before it could be";
    }
    // The dropped file's temporary, which its child writes, is still there; the file being set
    // up has none yet (its child makes it).
    EXPECT_EQ(FilesIn(dir_.Path()).size(), 1u) << "the drop went ahead without the engine thread";
    // A file that has not started settles at once, on the caller's thread.
    worker_->DropFile(3);
    {
        std::lock_guard<std::mutex> lock(ends_.mutex);
        EXPECT_TRUE(ends_.Has(ReadingEvent::FileDropped, 3));
    }
    gate_.Open();
    ASSERT_TRUE(ends_.WaitFile(ReadingEvent::FileDropped, 1));
    ASSERT_TRUE(ends_.WaitFile(ReadingEvent::FileEnd, 2));
    EXPECT_TRUE(worker_->FileOutcome(2).complete) << worker_->FileOutcome(2).error;
    EXPECT_FALSE(worker_->FileOutcome(1).complete);
    EXPECT_EQ(FilesIn(dir_.Path()), (std::vector<std::string>{"kept.wav"}));
    EXPECT_EQ(kill(hanging, 0), -1) << "the dropped file's process outlived it";
    std::lock_guard<std::mutex> lock(ends_.mutex);
    std::vector<std::pair<ReadingEvent, int>> files = ends_.files;
    std::sort(files.begin(), files.end());
    const std::vector<std::pair<ReadingEvent, int>> expected = {
        {ReadingEvent::FileEnd, 2},
        {ReadingEvent::FileDropped, 1},
        {ReadingEvent::FileDropped, 3},
    };
    EXPECT_EQ(files, expected) << "a dropped file was notified as ended, or twice";
}

}  // namespace

namespace {

// The process's resident memory (VmRSS) or its peak since the last reset (VmHWM), in bytes.
size_t ResidentBytes(const char* field) {
    std::ifstream status("/proc/self/status");
    std::string line;
    while (std::getline(status, line))
        if (line.rfind(field, 0) == 0) return std::stoul(line.substr(line.find(':') + 1)) * 1024;
    return 0;
}

// The sample a piece's child sends at `n`: every piece, and every place in it, has its own.
short PieceSample(size_t piece, size_t n) {
    return static_cast<short>((piece * 7919 + n * 13) % 30000);
}

struct PieceRunResult {
    bool ok = false;
    std::string error;
    bool in_order = true;
    size_t peak_growth = 0;  // bytes above the resident memory before the run
};

// Says `pieces` pieces of `samples` samples each, four at once. The first piece's child waits
// until every later one has been said whole, so all their audio is held while it is written.
PieceRunResult RunHeldPieces(size_t pieces, size_t samples, size_t memory_limit) {
    int said[2];
    EXPECT_EQ(pipe(said), 0);
    std::vector<std::u32string> texts(pieces, U"piece");
    std::vector<ExportPiece> list(pieces);
    for (size_t i = 0; i < pieces; ++i) list[i].text = texts[i];
    ExportRun run;
    run.processes = static_cast<int>(pieces);
    run.memory_limit = memory_limit;
    run.keep_going = [] { return true; };
    run.synthesize = [&](size_t index, const SpeechEngine::ChunkFunction& chunk) {
        if (index == 0) {
            char byte;
            for (size_t got = 0; got + 1 < pieces;)
                if (read(said[0], &byte, 1) == 1) ++got;
        }
        std::vector<short> buffer(4096);
        for (size_t n = 0; n < samples; n += buffer.size()) {
            for (size_t k = 0; k < buffer.size(); ++k) buffer[k] = PieceSample(index, n + k);
            const std::vector<EngineWord> words{{static_cast<int>(n / buffer.size()), 1, 0}};
            if (!chunk(buffer.data(), static_cast<int>(buffer.size()), words)) return false;
        }
        return index == 0 || write(said[1], "x", 1) == 1;
    };
    PieceRunResult result;
    size_t piece = 0, at = 0;
    run.write = [&](size_t index, const short* data, int count,
                    const std::vector<EngineWord>& words) {
        if (index != piece) {
            result.in_order = result.in_order && index == piece + 1 && at == samples;
            piece = index;
            at = 0;
        }
        if (words.size() != 1 || words[0].position != static_cast<int>(at / 4096))
            result.in_order = false;
        for (int k = 0; k < count; ++k)
            if (data[k] != PieceSample(index, at + static_cast<size_t>(k))) result.in_order = false;
        at += static_cast<size_t>(count);
        return true;
    };
    // Writing 5 to clear_refs starts the peak (VmHWM) afresh from what is resident now.
    std::ofstream("/proc/self/clear_refs") << "5";
    const size_t before = ResidentBytes("VmRSS:");
    result.ok = RunExportPieces(list, run, &result.error);
    const size_t peak = ResidentBytes("VmHWM:");
    result.peak_growth = peak > before ? peak - before : 0;
    result.in_order = result.in_order && piece + 1 == pieces && at == samples;
    close(said[0]);
    close(said[1]);
    return result;
}

}  // namespace

// Parts said ahead of the one being written wait in a temporary file past a small amount of
// memory, and come back from it whole and in order; without a usable temporary folder they
// stay in memory as before.
TEST(ExportPieces, AudioHeldAheadWaitsOnDiskPastItsMemoryAndComesBackInOrder) {
    constexpr size_t kSamples = size_t{4} << 20;  // 8 MiB of audio a piece
    constexpr size_t kPieces = 4;
    const PieceRunResult spilled = RunHeldPieces(kPieces, kSamples, size_t{1} << 20);
    ASSERT_TRUE(spilled.ok) << spilled.error;
    EXPECT_TRUE(spilled.in_order);
#if defined(__SANITIZE_THREAD__)
    // ThreadSanitizer's shadow memory grows with every page the test touches, the pipes' and
    // the file's copies included: there only the comparison of the two runs holds.
    constexpr bool kPlainMemory = false;
#else
    constexpr bool kPlainMemory = true;
#endif
    // Three pieces of 8 MiB wait while the first is written: held in memory they would be 24.
    if (kPlainMemory) {
        EXPECT_LT(spilled.peak_growth, size_t{10} << 20) << spilled.peak_growth;
    }

    const PieceRunResult in_memory = RunHeldPieces(kPieces, kSamples, size_t{48} << 20);
    ASSERT_TRUE(in_memory.ok) << in_memory.error;
    EXPECT_TRUE(in_memory.in_order);
    EXPECT_GT(in_memory.peak_growth, size_t{20} << 20) << in_memory.peak_growth;
    EXPECT_LT(spilled.peak_growth + (size_t{12} << 20), in_memory.peak_growth)
        << spilled.peak_growth << " against " << in_memory.peak_growth;

    const char* old = std::getenv("TMPDIR");
    const std::string kept = old ? old : "";
    setenv("TMPDIR", "/nonexistent-folder-for-this-test", 1);
    const PieceRunResult no_folder = RunHeldPieces(kPieces, kSamples, size_t{1} << 20);
    if (old)
        setenv("TMPDIR", kept.c_str(), 1);
    else
        unsetenv("TMPDIR");
    ASSERT_TRUE(no_folder.ok) << no_folder.error;
    EXPECT_TRUE(no_folder.in_order);
}
