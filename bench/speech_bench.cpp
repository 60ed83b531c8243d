// Speed and memory of the speech channel on the silent sink.
//   cmake -S . -B build -DPARLANCE_BENCH=ON && cmake --build build -j2 --target bench_speech
//   PARLANCE_AUDIO=null build/bench/bench_speech
// Prints: time from Speak to the first word for 10 words and for 400,000 characters; the time
// of an AIFF export of 5,000 words against `espeak-ng -w` on the same text; peak memory of that
// export and while speaking 400,000 characters (each in a child process of its own).
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <condition_variable>
#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <mutex>
#include <thread>
#include <string>
#include <vector>

#include "platform/espeak/espeak_engine.h"
#include "speech/speech_worker.h"
#include "speech/reading_event.h"

namespace {

using Clock = std::chrono::steady_clock;

// Plain ASCII, which Utf32 depends on, and it ends in a space, so that repeats join cleanly and
// TextOfWords finds a space after the last word too.
const char* kProse =
    "The reader speaks the text aloud while the word being spoken is marked, and the part "
    "already read turns blue. Numbers such as 1,234.56 and words like well-known or don't "
    "are read as a listener expects. ";

// Counts a word as whatever runs up to the next space, so "1,234.56" is one word. Each piece keeps
// its space, and the prose starts over when it runs out.
std::string TextOfWords(int words) {
    std::string text;
    int n = 0;
    std::string prose = kProse;
    size_t i = 0;
    while (n < words) {
        size_t space = prose.find(' ', i);
        text += prose.substr(i, space - i + 1);
        ++n;
        i = space + 1;
        // The last space is the final character, so after the last word `i` equals the size and
        // the search restarts at 0.
        if (i >= prose.size()) i = 0;
    }
    return text;
}

// Widens byte by byte, which gives the right code points for ASCII only.
std::u32string Utf32(const std::string& ascii) {
    return std::u32string(ascii.begin(), ascii.end());
}

// A notification sink that the benchmark waits on.
struct Events {
    // Guards the counters and the time below, which the notification writes and the predicates
    // given to Wait read.
    std::mutex mutex;
    std::condition_variable cv;
    int words = 0;
    int done = 0;
    // Meaningful only while `words` is above 0: Reset leaves the old time in place.
    Clock::time_point first_word;
    // The returned function keeps `this`, so the Events must outlive the worker. Callers declare
    // it before the worker, which is then destroyed first.
    SpeechWorker::Notify Notify() {
        return [this](uint64_t, ReadingEvent kind, int, int) {
            std::lock_guard<std::mutex> lock(mutex);
            // The count goes up for Word events only, and the time is taken when it was still 0;
            // the second word finds 1 and leaves the time alone.
            if (kind == ReadingEvent::Word && words++ == 0) first_word = Clock::now();
            if (kind == ReadingEvent::End) ++done;
            cv.notify_all();
        };
    }
    // Has to come before each Speak or Write that is waited on, or the counts of the previous run
    // would satisfy the wait at once.
    void Reset() {
        std::lock_guard<std::mutex> lock(mutex);
        words = done = 0;
    }
    template <class Pred>
    void Wait(Pred pred) {
        // The predicate runs with the mutex held, so it reads the fields without locking and must
        // not call Reset. It is tested on entry and again when a notification wakes the wait;
        // there is no time limit.
        std::unique_lock<std::mutex> lock(mutex);
        cv.wait(lock, pred);
    }
};

double Seconds(Clock::duration d) {
    return std::chrono::duration<double>(d).count();
}

// Takes a copy because it sorts. The list must not be empty; 11 runs give the element at index 5,
// 3 runs the one at index 1.
double Median(std::vector<double> v) {
    std::sort(v.begin(), v.end());
    return v[v.size() / 2];
}

// VmHWM is a high-water mark that does not fall when memory is freed, so a figure covers
// everything the process has done until then. Returns 0 if the entry is not found.
long PeakKilobytes() {
    std::ifstream status("/proc/self/status");
    std::string line;
    while (std::getline(status, line))
        if (line.rfind("VmHWM:", 0) == 0) return std::atol(line.c_str() + 6);
    return 0;
}

void FirstWordLatency(SpeechWorker& worker, Events& events) {
    std::string long_text;
    while (long_text.size() < 400000) long_text += kProse;
    // Whole copies of the prose overshoot the target, so the text is cut to exactly 400,000
    // characters.
    long_text.resize(400000);
    // Converted ahead of the loop, which keeps the conversion out of the latency.
    const std::u32string texts[] = {Utf32(TextOfWords(10)), Utf32(long_text)};
    double medians[2];
    for (int t = 0; t < 2; ++t) {
        std::vector<double> runs;
        for (int r = 0; r < 11; ++r) {
            events.Reset();
            auto start = Clock::now();
            worker.Speak(texts[t]);
            events.Wait([&] { return events.words > 0; });
            // Uses the time stamped inside the notification, so the delay in waking this thread is
            // not counted.
            runs.push_back(Seconds(events.first_word - start) * 1000);
            // Only the first word matters; without this the rest of the text would still be
            // playing when the next run starts.
            worker.Stop();
        }
        medians[t] = Median(runs);
    }
    std::printf(
        "first word after Speak: 10 words %.2f ms, 400,000 characters %.2f ms, ratio %.2f\n",
        medians[0], medians[1], medians[1] / medians[0]);
}

// Also leaves text.txt in `folder`, which main's last command reads, so this must run before it.
void ExportSpeed(SpeechWorker& worker, Events& events, const std::string& folder) {
    std::string text = TextOfWords(5000);
    std::string text_file = folder + "/text.txt";
    // The temporary stream closes at the end of the statement, so the text is on file before
    // espeak-ng opens it.
    std::ofstream(text_file) << text;
    std::vector<double> ours, cli;
    for (int r = 0; r < 3; ++r) {
        events.Reset();
        auto start = Clock::now();
        worker.Write(Utf32(text), folder + "/out.aiff");
        events.Wait([&] { return events.done > 0; });
        ours.push_back(Seconds(Clock::now() - start));
        // Same voice and speed as main gives the worker, so both sides speak the same thing. This
        // side's time includes starting a shell and a process.
        std::string cmd =
            "espeak-ng -v gmw/en-US -s 160 -w '" + folder + "/out.wav' -f '" + text_file + "'";
        start = Clock::now();
        if (std::system(cmd.c_str()) != 0) std::printf("espeak-ng failed\n");
        cli.push_back(Seconds(Clock::now() - start));
    }
    std::printf("export of 5,000 words: ours %.3f s, espeak-ng -w %.3f s, ratio %.2f\n",
                Median(ours), Median(cli), Median(ours) / Median(cli));
}

// Children, so that each peak is its own.
long PeakOf(const char* self, const char* mode, const std::string& folder) {
    // Two arguments after the program name make argc 3, which sends main into Child.
    std::string cmd = std::string(self) + " " + mode + " '" + folder + "'";
    FILE* p = popen(cmd.c_str(), "r");
    long kb = 0;
    if (p) {
        // Takes the first number on the child's standard output, so Child must print nothing ahead
        // of it. A peak of 0 means no figure was obtained.
        if (std::fscanf(p, "%ld", &kb) != 1) kb = 0;
        pclose(p);
    }
    return kb;
}

// Any mode other than "export" and "speak-long" speaks the 10-word text.
int Child(const std::string& mode, const std::string& folder) {
    Events events;
    SpeechWorker worker(CreateEspeakEngine(), events.Notify());
    worker.SetVoice("gmw/en-US");
    worker.SetWordsPerMinute(160);
    if (mode == "export") {
        worker.Write(Utf32(TextOfWords(5000)), folder + "/peak.aiff");
        events.Wait([&] { return events.done > 0; });
    } else {
        std::string text = mode == "speak-long" ? std::string() : TextOfWords(10);
        while (mode == "speak-long" && text.size() < 400000) text += kProse;
        // Trims the long text to 400,000 characters; the 10-word text is shorter and keeps its
        // length.
        text.resize(std::min<size_t>(text.size(), 400000));
        worker.Speak(Utf32(text));
        // Ten seconds of real-time playback: synthesis would be hours ahead if it were not held.
        auto until = Clock::now() + std::chrono::seconds(10);
        // The deadline is looked at only when a notification arrives, so this returns at the End
        // event or at the first notification after the ten seconds.
        events.Wait([&] { return events.done > 0 || Clock::now() > until; });
        while (Clock::now() < until && events.done == 0)
            std::this_thread::sleep_for(std::chrono::milliseconds(100));
    }
    std::printf("%ld\n", PeakKilobytes());
    return 0;
}

}  // namespace

int main(int argc, char** argv) {
    // Comes before the folder is made: a child works in the one its parent passes.
    if (argc == 3) return Child(argv[1], argv[2]);
    char folder[] = "/tmp/parlance-bench-XXXXXX";
    // mkdtemp writes the real name over the X's, hence a writable array and not a pointer to a
    // literal.
    if (!mkdtemp(folder)) return 1;
    {
        // One engine per process: espeak-ng is a global singleton.
        Events events;
        auto start = Clock::now();
        SpeechWorker worker(CreateEspeakEngine(), events.Notify());
        std::printf("engine started and %zu voices listed in %.1f ms\n", worker.Voices().size(),
                    Seconds(Clock::now() - start) * 1000);
        worker.SetVoice("gmw/en-US");
        worker.SetWordsPerMinute(160);
        FirstWordLatency(worker, events);
        ExportSpeed(worker, events, folder);
    }
    // Puts out the figures so far before the children, which can each play for about ten seconds.
    std::fflush(stdout);
    long idle = PeakOf(argv[0], "speak-short", folder);
    long speak = PeakOf(argv[0], "speak-long", folder);
    long exported = PeakOf(argv[0], "export", folder);
    std::printf(
        "peak memory: speaking 10 words %ld KB, speaking 400,000 characters %ld KB, "
        "export of 5,000 words %ld KB\n",
        idle, speak, exported);
    // time reports %M, the peak resident size in KB, on stderr; 2>&1 brings it into the pipe and
    // tail keeps just that last line. If it is not a number, no figure is printed.
    std::string time_cmd = std::string("/usr/bin/time -f '%M' espeak-ng -v gmw/en-US -s 160 -w ") +
                           folder + "/cli.wav -f " + folder + "/text.txt 2>&1 | tail -1";
    if (FILE* p = popen(time_cmd.c_str(), "r")) {
        long kb = 0;
        if (std::fscanf(p, "%ld", &kb) == 1)
            std::printf("peak memory of espeak-ng -w on the same text: %ld KB\n", kb);
        pclose(p);
    }
    // Last, since the children and the command above all use the folder.
    std::system((std::string("rm -rf ") + folder).c_str());
    return 0;
}
