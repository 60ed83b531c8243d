// A long Piper export in parts said side by side: the real piper-tts, onnxruntime and voices of
// the test data folder. The parts' helpers are forks of one that loaded the voice once.
#include <gtest/gtest.h>

#include <dirent.h>
#include <poll.h>
#include <signal.h>
#include <spawn.h>
#include <sys/socket.h>
#include <sys/syscall.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <cstring>
#include <condition_variable>
#include <exception>
#include <fstream>
#include <map>
#include <mutex>
#include <regex>
#include <set>
#include <sstream>

#include <sndfile.h>

#include "platform/piper/piper_paths.h"
#include "speech/multi_engine.h"
#include "speech/reading_event.h"
#include "speech/speech_worker.h"
#include "speech/subtitles.h"
#include "speech/word_tokens.h"
#include "tests/support/temp_dir.h"

extern char** environ;

namespace {

const char kVoice[] = "Piper:en_US-ljspeech-medium";

struct Received {
    std::mutex mutex;
    std::condition_variable cv;
    int done = 0;
    SpeechWorker::Notify Notify() {
        return [this](uint64_t, ReadingEvent kind, int, int) {
            std::lock_guard<std::mutex> lock(mutex);
            if (kind == ReadingEvent::End) ++done;
            cv.notify_all();
        };
    }
    // Waits for the end, running `meanwhile` every few milliseconds until then.
    template <class Meanwhile>
    bool WaitDone(Meanwhile meanwhile) {
        std::unique_lock<std::mutex> lock(mutex);
        const auto give_up = std::chrono::steady_clock::now() + std::chrono::seconds(300);
        while (done == 0 && std::chrono::steady_clock::now() < give_up) {
            lock.unlock();
            meanwhile();
            lock.lock();
            cv.wait_for(lock, std::chrono::milliseconds(20), [&] { return done > 0; });
        }
        return done > 0;
    }
    void Clear() {
        std::lock_guard<std::mutex> lock(mutex);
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

struct Process {
    pid_t parent = 0;
    pid_t grandparent = 0;
    std::string args;  // the command line, arguments joined by blanks
};

pid_t ParentOf(pid_t pid) {
    std::string line;
    try {
        std::ifstream stat("/proc/" + std::to_string(pid) + "/stat");
        std::getline(stat, line);
    } catch (const std::exception&) {
        return 0;  // the process ended while it was looked at
    }
    const size_t close = line.rfind(')');
    if (close == std::string::npos) return 0;
    std::istringstream rest(line.substr(close + 2));
    char state = 0;
    pid_t parent = 0;
    rest >> state >> parent;
    return parent;
}

// Every process of the machine running Piper's helper program, by id.
std::map<pid_t, Process> Helpers() {
    std::map<pid_t, Process> found;
    DIR* proc = opendir("/proc");
    while (dirent* e = proc ? readdir(proc) : nullptr) {
        const pid_t pid = static_cast<pid_t>(std::atoi(e->d_name));
        if (pid <= 0) continue;
        std::string args;
        try {
            std::ifstream cmd("/proc/" + std::string(e->d_name) + "/cmdline");
            args.assign(std::istreambuf_iterator<char>(cmd), {});
        } catch (const std::exception&) {
            continue;
        }
        if (args.find("parlance_piper.py") == std::string::npos) continue;
        for (char& c : args)
            if (c == '\0') c = ' ';
        Process p;
        p.parent = ParentOf(pid);
        p.grandparent = p.parent > 0 ? ParentOf(p.parent) : 0;
        p.args = args;
        found[pid] = p;
    }
    if (proc) closedir(proc);
    return found;
}

// Enough text for parts said side by side (from 1,500 characters), short enough to say fast.
std::u32string LongText() {
    const std::u32string sentences[] = {
        U"The lamp on the desk was still warm when she came back. ",
        U"Outside, the rain had turned to a fine grey mist. ",
        U"Nobody answered the door, so she left the parcel by the step. ",
        U"Seven trains passed before midnight, and each one shook the glass. ",
        U"He wrote the numbers down twice to be sure of them. ",
        U"By morning the river had risen over the lower path. ",
    };
    std::u32string text;
    for (int i = 0; text.size() < 1700; ++i) text += sentences[i % 6];
    return text;
}

double Seconds(const std::string& wav) {
    SF_INFO info{};
    SNDFILE* f = sf_open(wav.c_str(), SFM_READ, &info);
    if (!f) return 0;
    sf_close(f);
    return static_cast<double>(info.frames) / info.samplerate;
}

// The words of an LRC file with their times in seconds.
std::vector<std::pair<double, std::string>> LrcWords(const std::string& path) {
    std::ifstream in(path);
    const std::string lrc((std::istreambuf_iterator<char>(in)), {});
    std::vector<std::pair<double, std::string>> words;
    const std::regex word(R"(<(\d+):(\d+\.\d+)>([^<\n]*))");
    for (std::sregex_iterator it(lrc.begin(), lrc.end(), word), end; it != end; ++it) {
        // The word without the blank and the marks around it.
        std::string w = (*it)[3];
        while (!w.empty() && std::strchr(" .,;:!?", w.back())) w.pop_back();
        words.push_back({std::stoi((*it)[1]) * 60 + std::stod((*it)[2]), w});
    }
    return words;
}

TEST(PiperExport, PartsAreForksOfOneHelperThatLoadedTheVoiceOnceAndKeepEveryWordInTime) {
    SpeechWorker& worker = Worker();
    Received& received = Notifications();
    TempDir dir;
    const std::u32string text = LongText();
    const std::string wav = dir.File("long.wav");
    bool installed = false;
    for (const EngineVoice& v : worker.Voices()) installed = installed || v.identifier == kVoice;
    ASSERT_TRUE(installed) << "no voice " << kVoice;
    worker.SetVoice(kVoice);
    worker.SetWordsPerMinute(160);
    worker.SetExportProcesses(2);
    received.Clear();
    std::map<pid_t, Process> seen;
    worker.Write(text, wav, kWriteSubtitlesLrc);
    ASSERT_TRUE(received.WaitDone([&] {
        // As first seen: a helper whose part has ended may have been left to init.
        for (const auto& [pid, p] : Helpers()) seen.emplace(pid, p);
    }));
    const SpeechWorker::WriteOutcome outcome = worker.LastWrite();
    ASSERT_TRUE(outcome.complete) << outcome.error;
    EXPECT_GE(outcome.parts, 2u);

    // One forker, a child of this process; every other helper of ours is a fork of it.
    std::set<pid_t> forkers, parts;
    for (const auto& [pid, p] : seen)
        if (p.parent == getpid() && p.args.find("--forker") != std::string::npos)
            forkers.insert(pid);
    ASSERT_EQ(forkers.size(), 1u);
    for (const auto& [pid, p] : seen) {
        if (forkers.count(pid)) continue;
        // Ours are forks of the forker, or helpers that this process or a forked copy of it
        // started; other programs' helpers on the same machine are none of ours.
        const bool ours =
            forkers.count(p.parent) || p.parent == getpid() || p.grandparent == getpid();
        if (!ours) continue;
        EXPECT_TRUE(forkers.count(p.parent)) << pid << " " << p.args << " of " << p.parent;
        parts.insert(pid);
    }
    EXPECT_GE(parts.size(), 1u);

    // Every word once, in order, at times that never go back and end within the audio.
    const auto words = LrcWords(SubtitlePathFor(wav, SubtitleKind::Lrc));
    std::vector<std::string> said, expected;
    for (const auto& w : words) said.push_back(w.second);
    for (const WordSpan& w : TokenizeWords(text)) {
        const std::u32string word = text.substr(w.start, w.length);
        expected.push_back(std::string(word.begin(), word.end()));
    }
    EXPECT_EQ(said, expected);
    const double seconds = Seconds(wav);
    // About 150 words a minute at this speed: the parts are neither lost nor said twice.
    EXPECT_GT(seconds, expected.size() * 60.0 / 220);
    EXPECT_LT(seconds, expected.size() * 60.0 / 110);
    for (size_t i = 1; i < words.size(); ++i)
        EXPECT_GE(words[i].first, words[i - 1].first) << i << " " << words[i].second;
    ASSERT_FALSE(words.empty());
    EXPECT_LT(words.back().first, seconds);

    // Reading aloud again ends the forker: one helper of ours is left, the reader's.
    received.Clear();
    worker.Speak(U"Back to reading.");
    ASSERT_TRUE(received.WaitDone([] {}));
    std::vector<std::string> ours;
    for (const auto& [pid, p] : Helpers())
        if (p.parent == getpid()) ours.push_back(p.args);
    ASSERT_EQ(ours.size(), 1u);
    EXPECT_EQ(ours[0].find("--forker"), std::string::npos) << ours[0];
    worker.SetExportProcesses(0);
}

// One request frame of the helper's protocol.
std::string Frame(const std::string& json) {
    std::string frame(4, '\0');
    const uint32_t length = static_cast<uint32_t>(json.size() + 1);
    for (int i = 0; i < 4; ++i) frame[i] = static_cast<char>((length >> (8 * i)) & 0xff);
    return frame + "J" + json;
}

// A program killed while the helper's answers wait unread in its socket leaves the helper a
// reset rather than an end of input: the helper must end all the same, or it stays for ever
// with the voice in memory (and a forker waits for it).
TEST(PiperHelperProgram, EndsWhenItsProgramGoesAwayWithAnswersUnread) {
    int fds[2];
    ASSERT_EQ(socketpair(AF_UNIX, SOCK_STREAM | SOCK_CLOEXEC, 0, fds), 0);
    const std::string python = PiperPython();
    const std::string script = std::string(PARLANCE_BIN_DIR) + "/parlance_piper.py";
    posix_spawn_file_actions_t actions;
    posix_spawn_file_actions_init(&actions);
    posix_spawn_file_actions_adddup2(&actions, fds[1], 0);
    posix_spawn_file_actions_adddup2(&actions, fds[1], 1);
    std::vector<char*> argv{const_cast<char*>(python.c_str()), const_cast<char*>(script.c_str()),
                            nullptr};
    pid_t helper = -1;
    ASSERT_EQ(posix_spawn(&helper, python.c_str(), &actions, nullptr, argv.data(), environ), 0);
    posix_spawn_file_actions_destroy(&actions);
    close(fds[1]);
    const int pidfd = static_cast<int>(syscall(SYS_pidfd_open, helper, 0));
    ASSERT_GE(pidfd, 0);
    const std::string voices = PiperVoiceFolder();
    const std::string requests =
        Frame(R"({"op":"load","model":")" + voices + R"(/en_US-ljspeech-medium.onnx","aligned":")" +
              PiperAlignedModel("en_US-ljspeech-medium") + R"(","threads":1})") +
        Frame(R"({"op":"say","id":1,"text":"One sentence, said.","length_scale":1})") +
        Frame(R"({"op":"say","id":2,"text":"And another one.","length_scale":1})");
    ASSERT_EQ(write(fds[0], requests.data(), requests.size()),
              static_cast<ssize_t>(requests.size()));
    // All three answers (the voice's frame and both sentences) wait in the socket, unread: the
    // helper is idle, reading.
    std::vector<char> queued(size_t{4} << 20);
    int frames = 0;
    const auto give_up = std::chrono::steady_clock::now() + std::chrono::seconds(120);
    while (frames < 3 && std::chrono::steady_clock::now() < give_up) {
        pollfd readable{fds[0], POLLIN, 0};
        poll(&readable, 1, 100);
        const ssize_t n = recv(fds[0], queued.data(), queued.size(), MSG_PEEK | MSG_DONTWAIT);
        frames = 0;
        for (size_t at = 0; n > 0 && at + 4 <= static_cast<size_t>(n); ++frames) {
            uint32_t length = 0;
            for (int i = 3; i >= 0; --i)
                length = (length << 8) | static_cast<unsigned char>(queued[at + i]);
            at += 4 + length;
            if (at > static_cast<size_t>(n)) break;
        }
    }
    ASSERT_EQ(frames, 3);
    close(fds[0]);
    pollfd ended{pidfd, POLLIN, 0};
    const bool gone = poll(&ended, 1, 20000) == 1;
    if (!gone) kill(helper, SIGKILL);
    int status = 0;
    waitpid(helper, &status, 0);
    close(pidfd);
    EXPECT_TRUE(gone) << "the helper went on after its program had gone";
}

}  // namespace
