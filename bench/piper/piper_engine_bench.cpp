// Speed of the Piper engine through the speech worker, on the silent sink.
//   cmake -S . -B build -DPARLANCE_BENCH=ON && cmake --build build -j2 --target bench_piper
//   XDG_DATA_HOME=build/piper-data PARLANCE_AUDIO=null build/bench/bench_piper play
//   XDG_DATA_HOME=build/piper-data PARLANCE_AUDIO=null build/bench/bench_piper export TEXT OUT.wav
//   N
// play: Play to the first word's notification at its audible time, the first after start-up
// (helper start, voice load) and then warm for 10 words and for 400,000 characters.
// idle: the same warm Play of 10 words, each after SECONDS without speech.
// export: TEXT into OUT.wav with N processes (0: one for each processor); wall time and the
// helpers' memory: each one's peak (VmHWM, shared pages counted in full) and the most all of
// them held at once (Pss, shared pages split among the processes that share them).
#include <dirent.h>
#include <unistd.h>

#include <algorithm>
#include <atomic>
#include <chrono>
#include <condition_variable>
#include <cstdio>
#include <cstdlib>
#include <exception>
#include <fstream>
#include <map>
#include <mutex>
#include <sstream>
#include <string>
#include <thread>
#include <vector>

#include "speech/multi_engine.h"
#include "speech/reading_event.h"
#include "speech/speech_worker.h"

namespace {

using Clock = std::chrono::steady_clock;
const char kVoice[] = "Piper:en_US-ljspeech-medium";

const char* kProse =
    "The reader speaks the text aloud while the word being spoken is marked, and the part "
    "already read turns blue. Numbers such as 1,234.56 and words like well-known or don't "
    "are read as a listener expects. ";

std::u32string Text(size_t words, size_t chars) {
    std::string text;
    const std::string prose = kProse;
    size_t i = 0, n = 0;
    while ((words && n < words) || (chars && text.size() < chars)) {
        const size_t space = prose.find(' ', i);
        text += prose.substr(i, space - i + 1);
        ++n;
        i = space + 1 >= prose.size() ? 0 : space + 1;
    }
    if (chars) text.resize(chars);
    return std::u32string(text.begin(), text.end());
}

struct Events {
    std::mutex mutex;
    std::condition_variable cv;
    int words = 0, done = 0;
    Clock::time_point first;
    SpeechWorker::Notify Notify() {
        return [this](uint64_t, ReadingEvent kind, int, int) {
            std::lock_guard<std::mutex> lock(mutex);
            if (kind == ReadingEvent::Word && words++ == 0) first = Clock::now();
            if (kind == ReadingEvent::End) ++done;
            cv.notify_all();
        };
    }
    void Reset() {
        std::lock_guard<std::mutex> lock(mutex);
        words = done = 0;
    }
    template <class Pred>
    void Wait(Pred pred) {
        std::unique_lock<std::mutex> lock(mutex);
        cv.wait(lock, pred);
    }
};

double Ms(Clock::duration d) {
    return std::chrono::duration<double, std::milli>(d).count();
}

pid_t ParentOf(pid_t pid) {
    std::ifstream stat("/proc/" + std::to_string(pid) + "/stat");
    std::string line;
    std::getline(stat, line);
    const size_t close = line.rfind(')');
    if (close == std::string::npos) return 0;
    std::istringstream rest(line.substr(close + 2));
    char state = 0;
    pid_t parent = 0;
    rest >> state >> parent;
    return parent;
}

// Whether `pid` descends from this process (a helper, a forked part's helper, a fork of those).
bool Ours(pid_t pid) {
    for (int depth = 0; depth < 4 && pid > 1; ++depth) {
        pid = ParentOf(pid);
        if (pid == getpid()) return true;
    }
    return false;
}

struct HelperMemory {
    long hwm = 0;      // VmHWM, MB: shared pages counted in full
    long pss = 0;      // Pss now, MB: shared pages split among their sharers
    double cpu = 0.0;  // user and system seconds so far
};

// Memory of every helper program of this run, by process id (other programs' helpers on the
// machine are left out).
std::map<int, HelperMemory> Helpers() {
    // The engine's helper is beside the executable (a copied bench) or in the build's bin.
    static const std::vector<std::string> scripts = [] {
        char exe[4096];
        const ssize_t n = readlink("/proc/self/exe", exe, sizeof exe - 1);
        std::string folder = n > 0 ? std::string(exe, static_cast<size_t>(n)) : "";
        folder = folder.substr(0, folder.rfind('/'));
        return std::vector<std::string>{
            folder + "/parlance_piper.py",
            folder.substr(0, folder.rfind('/')) + "/bin/parlance_piper.py"};
    }();
    std::map<int, HelperMemory> found;
    DIR* proc = opendir("/proc");
    while (dirent* e = proc ? readdir(proc) : nullptr) {
        const int pid = std::atoi(e->d_name);
        if (pid <= 0) continue;
        std::string args;
        try {
            std::ifstream cmd("/proc/" + std::string(e->d_name) + "/cmdline");
            args.assign(std::istreambuf_iterator<char>(cmd), {});
        } catch (const std::exception&) {
            continue;  // the process ended while it was looked at
        }
        if ((args.find(scripts[0]) == std::string::npos &&
             args.find(scripts[1]) == std::string::npos) ||
            !Ours(pid))
            continue;
        HelperMemory& m = found[pid];
        std::ifstream status("/proc/" + std::string(e->d_name) + "/status");
        for (std::string line; std::getline(status, line);)
            if (line.rfind("VmHWM:", 0) == 0) m.hwm = std::atol(line.c_str() + 6) / 1024;
        std::ifstream stat("/proc/" + std::string(e->d_name) + "/stat");
        std::string line;
        std::getline(stat, line);
        const size_t close = line.rfind(')');
        if (close != std::string::npos) {
            std::istringstream fields(line.substr(close + 2));
            std::string field;
            double ticks = 0;
            // After the name: state is field 3, utime 14 and stime 15.
            for (int k = 3; k <= 15 && fields >> field; ++k)
                if (k >= 14) ticks += std::atof(field.c_str());
            m.cpu = ticks / static_cast<double>(sysconf(_SC_CLK_TCK));
        }
        std::ifstream rollup("/proc/" + std::string(e->d_name) + "/smaps_rollup");
        for (std::string line; std::getline(rollup, line);)
            if (line.rfind("Pss:", 0) == 0) m.pss = std::atol(line.c_str() + 4) / 1024;
    }
    if (proc) closedir(proc);
    return found;
}

double FirstWord(SpeechWorker& worker, Events& events, const std::u32string& text) {
    events.Reset();
    const Clock::time_point start = Clock::now();
    worker.Speak(text);
    events.Wait([&] { return events.words > 0 || events.done > 0; });
    const double ms = Ms(events.first - start);
    if (std::getenv("PIPER_BENCH_TRACE"))
        std::fprintf(stderr, "T speak %.1f\nT word %.1f\n", Ms(start.time_since_epoch()),
                     Ms(events.first.time_since_epoch()));
    worker.Stop();
    return ms;
}

double Median(std::vector<double> v) {
    std::sort(v.begin(), v.end());
    return v[v.size() / 2];
}

int Play() {
    Events events;
    SpeechWorker worker(CreateSpeechEngines(), events.Notify());
    worker.SetVoice(kVoice);
    worker.SetWordsPerMinute(160);
    const std::u32string ten = Text(10, 0), big = Text(0, 400000);
    std::printf("first Play after start-up, 10 words: %.0f ms\n", FirstWord(worker, events, ten));
    for (const auto& [name, text] :
         {std::make_pair("10 words", &ten), std::make_pair("400,000 characters", &big)}) {
        std::vector<double> runs(7);
        for (double& run : runs) run = FirstWord(worker, events, *text);
        std::string all;
        for (double r : runs) all += std::to_string(static_cast<int>(r)) + " ";
        std::printf("warm, %s: median %.0f ms (runs %s)\n", name, Median(runs), all.c_str());
    }
    for (const auto& [pid, m] : Helpers())
        std::printf("helper %d peak %ld MB (VmHWM), Pss %ld MB\n", pid, m.hwm, m.pss);
    return 0;
}

// Warm, but after the program has been idle a while, as when a user presses Play again later.
int PlayAfterIdle(int seconds) {
    Events events;
    SpeechWorker worker(CreateSpeechEngines(), events.Notify());
    worker.SetVoice(kVoice);
    worker.SetWordsPerMinute(160);
    const std::u32string ten = Text(10, 0);
    FirstWord(worker, events, ten);
    std::string all;
    std::vector<double> runs(5);
    for (double& run : runs) {
        std::this_thread::sleep_for(std::chrono::seconds(seconds));
        run = FirstWord(worker, events, ten);
        all += std::to_string(static_cast<int>(run)) + " ";
    }
    std::printf("warm, 10 words, each after %d s idle: median %.0f ms (runs %s)\n", seconds,
                Median(runs), all.c_str());
    return 0;
}

int Export(const char* in, const char* out, int processes) {
    std::ifstream file(in);
    std::string text((std::istreambuf_iterator<char>(file)), {});
    Events events;
    SpeechWorker worker(CreateSpeechEngines(), events.Notify());
    worker.SetVoice(kVoice);
    worker.SetWordsPerMinute(160);
    worker.SetExportProcesses(processes);
    std::map<int, long> peaks;
    std::map<int, double> cpu;
    long most_pss = 0;  // the most that all helpers together held at one time
    std::atomic<bool> over{false};
    std::thread watch([&] {
        while (!over) {
            long pss = 0;
            for (const auto& [pid, m] : Helpers()) {
                peaks[pid] = std::max(peaks[pid], m.hwm);
                cpu[pid] = std::max(cpu[pid], m.cpu);
                pss += m.pss;
            }
            most_pss = std::max(most_pss, pss);
            std::this_thread::sleep_for(std::chrono::milliseconds(200));
        }
    });
    const Clock::time_point start = Clock::now();
    worker.Write(std::u32string(text.begin(), text.end()), out);
    events.Wait([&] { return events.done > 0; });
    const double seconds = Ms(Clock::now() - start) / 1000;
    over = true;
    watch.join();
    const SpeechWorker::WriteOutcome outcome = worker.LastWrite();
    long most = 0;
    for (const auto& [pid, mb] : peaks) most = std::max(most, mb);
    double seconds_of_cpu = 0;  // sampled: each helper's last 200 ms may be missed
    for (const auto& [pid, s] : cpu) seconds_of_cpu += s;
    std::printf(
        "export with %d process(es): %.1f s wall, %s, %zu parts, %zu helpers, largest "
        "helper peak %ld MB (VmHWM), all helpers at most %ld MB (Pss), helpers' CPU %.1f s\n",
        processes, seconds, outcome.complete ? "complete" : outcome.error.c_str(), outcome.parts,
        peaks.size(), most, most_pss, seconds_of_cpu);
    return outcome.complete ? 0 : 1;
}

}  // namespace

int main(int argc, char** argv) {
    const std::string mode = argc > 1 ? argv[1] : "";
    if (mode == "play") return Play();
    if (mode == "idle" && argc == 3) return PlayAfterIdle(std::atoi(argv[2]));
    if (mode == "export" && argc == 5) return Export(argv[2], argv[3], std::atoi(argv[4]));
    std::fprintf(stderr,
                 "usage: bench_piper play | idle SECONDS | export TEXT OUT.wav PROCESSES\n");
    return 2;
}
