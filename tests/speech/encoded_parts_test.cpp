// MP3 and Opus exports said in parts side by side, each part encoded by the process that says
// it, against the same export said in one go by the real engine: the files decode cleanly with
// ffmpeg, last as long, carry the words in the same order at the same times, have no pause
// longer than the one-go file has there, and read right in the music library.
#include <gtest/gtest.h>

#include <taglib/fileref.h>
#include <taglib/tag.h>

#include <algorithm>
#include <chrono>
#include <cmath>
#include <condition_variable>
#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <iterator>
#include <mutex>
#include <string>
#include <vector>

#include "platform/espeak/espeak_engine.h"
#include "platform/media_library.h"
#include "platform/speech_engine.h"
#include "speech/reading_event.h"
#include "speech/speech_worker.h"
#include "speech/subtitles.h"
#include "tests/support/temp_dir.h"

namespace {

constexpr int kRate = 22050;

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

std::string ReadAll(const std::string& path) {
    std::ifstream f(path, std::ios::binary);
    return std::string(std::istreambuf_iterator<char>(f), {});
}

// The file decoded by ffmpeg to mono samples at 22,050 Hz; `errors` gets what ffmpeg said.
std::vector<short> FfmpegDecode(const std::string& path, const std::string& folder,
                                std::string* errors) {
    const std::string raw = folder + "/decoded.raw", said = folder + "/ffmpeg.txt";
    const std::string command = "ffmpeg -nostdin -v error -y -i '" + path +
                                "' -f s16le -ac 1 -ar 22050 '" + raw + "' 2>'" + said + "'";
    const int status = std::system(command.c_str());
    *errors = ReadAll(said);
    if (status != 0 && errors->empty()) *errors = "ffmpeg ended with " + std::to_string(status);
    const std::string bytes = ReadAll(raw);
    std::vector<short> samples(bytes.size() / 2);
    std::copy(bytes.begin(), bytes.begin() + static_cast<long>(samples.size() * 2),
              reinterpret_cast<char*>(samples.data()));
    return samples;
}

struct Gap {
    double at = 0;      // seconds from the start
    double length = 0;  // seconds
};

// Pauses of at least 100 ms (a sentence's or a clause's, where parts join), in 1 ms frames whose
// level stays below -50 dB: a frame's level rather than each sample's, so that a lossy coder's
// noise floor neither makes nor splits one.
std::vector<Gap> Pauses(const std::vector<short>& x) {
    constexpr size_t kFrame = kRate / 1000;
    std::vector<Gap> gaps;
    size_t run = 0;
    for (size_t f = 0; f <= x.size() / kFrame; ++f) {
        double sum = 0;
        for (size_t i = f * kFrame; i < std::min(x.size(), (f + 1) * kFrame); ++i)
            sum += double(x[i]) * x[i];
        if (f < x.size() / kFrame && std::sqrt(sum / kFrame) < 100) {
            ++run;
            continue;
        }
        if (run >= 100)
            gaps.push_back({double((f - run) * kFrame) / kRate, double(run * kFrame) / kRate});
        run = 0;
    }
    return gaps;
}

struct Cue {
    double start = 0;
    std::string text;
};

std::vector<Cue> SrtCues(const std::string& path) {
    std::vector<Cue> cues;
    std::ifstream f(path);
    std::string line;
    while (std::getline(f, line)) {
        int h = 0, m = 0, s = 0, ms = 0;
        if (std::sscanf(line.c_str(), "%d:%d:%d,%d -->", &h, &m, &s, &ms) != 4) continue;
        Cue cue;
        cue.start = h * 3600 + m * 60 + s + ms / 1000.0;
        while (std::getline(f, line) && !line.empty()) cue.text += line + "\n";
        cues.push_back(cue);
    }
    return cues;
}

// Some 1,600 words of sentences of different lengths, a paragraph now and then.
std::u32string Prose() {
    const std::u32string sentences[] = {
        U"The morning train was late again, and nobody on the platform seemed surprised. ",
        U"She folded the letter twice before putting it back in the drawer. ",
        U"Why would anyone build a house so close to the edge of the cliff? ",
        U"Rain fell all afternoon, soft and steady, over the empty market square. ",
        U"He counted the steps to the door, forty one in all, and then he knocked. ",
        U"Nobody answered at first!\n\n",
        U"Later that evening the lights of the harbour came on one by one. "};
    std::u32string text;
    for (int i = 0; i < 130; ++i) text += sentences[(i * 3) % 7];
    return text;
}

TEST(EncodedParts, PartsEncodedWhereTheyAreSaidPlayAsTheFileSaidInOneGo) {
    Done done;
    SpeechWorker worker(CreateEspeakEngine(), done.Notify());
    worker.SetVoice("gmw/en-US");
    worker.SetWordsPerMinute(175);
    TempDir dir;
    const std::u32string text = Prose();
    struct Export {
        std::vector<short> samples;
        std::vector<Cue> cues;
        double seconds = 0;
    };
    auto export_as = [&](const std::string& name, int processes, Export* out) {
        const std::string path = dir.File(name);
        worker.SetExportProcesses(processes);
        const uint64_t generation = worker.Write(text, path, kWriteSubtitlesSrt);
        ASSERT_TRUE(done.Wait(generation));
        const SpeechWorker::WriteOutcome outcome = worker.LastWrite();
        ASSERT_TRUE(outcome.complete) << outcome.error;
        EXPECT_EQ(outcome.parts >= 5, processes > 1) << name << ": " << outcome.parts;
        std::string errors;
        out->samples = FfmpegDecode(path, dir.Path(), &errors);
        EXPECT_EQ(errors, "") << name;
        out->cues = SrtCues(SubtitlePathFor(path, SubtitleKind::Srt));
        out->seconds = double(out->samples.size()) / kRate;
    };
    for (const char* extension : {"mp3", "opus"}) {
        SCOPED_TRACE(extension);
        Export whole, pcm, parts;
        export_as(std::string("whole.") + extension, 1, &whole);
        // The same parts as samples: the file the joins of encoded parts have to match. Its
        // children start from the engine as the next export's do (only a file said in one go
        // leaves the engine changed).
        export_as("parts.wav", 4, &pcm);
        export_as(std::string("parts.") + extension, 4, &parts);
        ASSERT_GT(whole.seconds, 400.0);
        EXPECT_NEAR(parts.seconds, whole.seconds, whole.seconds * 0.005);

        // The words in the same order, each near its time in the one-go file.
        ASSERT_EQ(parts.cues.size(), whole.cues.size());
        ASSERT_GT(whole.cues.size(), 100u);
        double furthest = 0;
        for (size_t i = 0; i < whole.cues.size(); ++i) {
            EXPECT_EQ(parts.cues[i].text, whole.cues[i].text) << "cue " << i + 1;
            furthest = std::max(furthest, std::fabs(parts.cues[i].start - whole.cues[i].start));
        }
        EXPECT_LE(furthest, whole.seconds * 0.005);

        // No pause longer than the same parts' as samples, joins included: a part's encoder
        // delay adds no silence where it begins, nor its last frame where it ends.
        ASSERT_EQ(parts.cues.size(), pcm.cues.size());
        const std::vector<Gap> a = Pauses(pcm.samples), b = Pauses(parts.samples);
        ASSERT_GT(a.size(), 50u);
        double longer = -1, longer_at = 0;
        size_t cue = 0;
        for (const Gap& g : b) {
            // Where it lies in the samples' file: shifted as the last word before it is.
            while (cue + 1 < parts.cues.size() && parts.cues[cue + 1].start <= g.at) ++cue;
            const double at = g.at - (parts.cues[cue].start - pcm.cues[cue].start);
            // That file's pause that overlaps it most.
            const Gap* match = nullptr;
            double most = 0;
            for (const Gap& h : a) {
                const double overlap =
                    std::min(h.at + h.length, at + g.length) - std::max(h.at, at);
                if (overlap > most) {
                    most = overlap;
                    match = &h;
                }
            }
            const double more = match ? g.length - match->length : g.length;
            if (more > longer) {
                longer = more;
                longer_at = g.at;
            }
        }
        std::printf(
            "%s: %.3f s against %.3f s in one go, %zu pauses against %zu, cues at most "
            "%.3f s apart, a pause at most %+.4f s longer (at %.1f s)\n",
            extension, parts.seconds, whole.seconds, b.size(), a.size(), furthest, longer,
            longer_at);
        // Two milliseconds for where a lossy coder's noise ends a pause.
        EXPECT_LE(longer, 0.002) << "at " << longer_at << " s";

        // The music library tags it and reads its length.
        const std::string path = dir.File(std::string("parts.") + extension);
        EXPECT_TRUE(HandOffToMusicLibrary(path, false).tagged);
        TagLib::FileRef f(path.c_str());
        ASSERT_FALSE(f.isNull());
        ASSERT_NE(f.tag(), nullptr);
        EXPECT_EQ(f.tag()->artist().to8Bit(true), "Parlance");
        EXPECT_EQ(f.tag()->title().to8Bit(true), "parts");
        ASSERT_NE(f.audioProperties(), nullptr);
        EXPECT_NEAR(f.audioProperties()->lengthInMilliseconds() / 1000.0, parts.seconds,
                    parts.seconds * 0.005);
    }
}

}  // namespace
