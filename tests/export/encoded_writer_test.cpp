// MP3 and Opus, written by their own encoders on a thread beside the synthesis: the sound lands
// where it was in time, the file is as long as the samples, and the export's safety rules hold.
#include <gtest/gtest.h>

#include <sndfile.h>
#include <sys/stat.h>

#include <algorithm>
#include <cmath>
#include <cstdlib>
#include <filesystem>
#include <random>
#include <vector>

#include "platform/audio_file.h"
#include "tests/export/small_disk.h"
#include "tests/support/temp_dir.h"

namespace fs = std::filesystem;

namespace {

const AudioFormat kEncoded[] = {AudioFormat::Mp3, AudioFormat::Opus};

struct Decoded {
    int rate = 0;
    std::vector<short> samples;
};

Decoded Decode(const std::string& path) {
    Decoded d;
    SF_INFO info{};
    SNDFILE* f = sf_open(path.c_str(), SFM_READ, &info);
    if (!f) return d;
    d.rate = info.samplerate;
    d.samples.resize(static_cast<size_t>(info.frames));
    d.samples.resize(static_cast<size_t>(sf_read_short(f, d.samples.data(), info.frames)));
    sf_close(f);
    return d;
}

// Seconds from the start to the loudest sample.
double LoudestAt(const Decoded& d) {
    auto loudest = std::max_element(d.samples.begin(), d.samples.end(), [](short a, short b) {
        return std::abs(int(a)) < std::abs(int(b));
    });
    return double(loudest - d.samples.begin()) / d.rate;
}

std::vector<std::string> Names(const std::string& folder) {
    std::vector<std::string> names;
    for (const auto& e : fs::directory_iterator(folder)) names.push_back(e.path().filename());
    std::sort(names.begin(), names.end());
    return names;
}

TEST(EncodedWriter, SoundStaysAtItsTimeAndTheFileIsAsLongAsTheSamples) {
    TempDir dir;
    for (AudioFormat format : kEncoded) {
        SCOPED_TRACE(AudioFormatExtension(format));
        // Two seconds of silence with a 10 ms burst of 1 kHz at 1.25 s, handed over in the odd
        // chunk sizes the engine uses.
        std::vector<short> samples(44100, 0);
        const size_t burst = 27562;
        for (size_t i = 0; i < 220; ++i)
            samples[burst + i] = short(20000 * std::sin(2 * M_PI * 1000 * double(i) / 22050));
        const std::string path = dir.File("click." + AudioFormatExtension(format));
        std::string error;
        auto w = CreateAudioFileWriter(path, 22050, AudioFileFormatFor(format), &error);
        ASSERT_TRUE(w) << error;
        for (size_t at = 0, step = 1; at < samples.size(); at += step, step = step * 3 % 4097)
            ASSERT_TRUE(w->Write(samples.data() + at, std::min(step, samples.size() - at)));
        ASSERT_TRUE(w->Finish()) << w->Error();
        const Decoded d = Decode(path);
        ASSERT_GT(d.rate, 0);
        EXPECT_NEAR(double(d.samples.size()) / d.rate, 2.0, 0.001);
        // No encoder delay is left in: the burst plays when it was spoken.
        EXPECT_NEAR(LoudestAt(d), 1.25 + 0.005, 0.006);
        EXPECT_GT(std::abs(int(d.samples[size_t(LoudestAt(d) * d.rate)])), 10000);
    }
}

TEST(EncodedWriter, AFullDiskLeavesTheOldFileAndNoTemporaryFile) {
    SmallDisk disk(256);
    if (!disk.Mounted()) GTEST_SKIP() << kNeedsRootToMount;
    std::mt19937 random(7);
    std::vector<short> noise(4096);
    for (AudioFormat format : kEncoded) {
        SCOPED_TRACE(AudioFormatExtension(format));
        const std::string name = "talk." + AudioFormatExtension(format);
        WriteTextFile(disk.File(name), "old talk");
        {
            std::string error;
            auto w =
                CreateAudioFileWriter(disk.File(name), 22050, AudioFileFormatFor(format), &error);
            ASSERT_TRUE(w) << error;
            // Noise does not compress: two minutes of it cannot fit. The encoder notices the
            // full disk on its own thread; a later Write or Finish reports it.
            bool failed = false;
            for (size_t done = 0; done < 22050 * 120 && !failed; done += noise.size()) {
                for (short& s : noise) s = short(int(random() % 40000) - 20000);
                failed = !w->Write(noise.data(), noise.size());
            }
            EXPECT_FALSE(w->Finish());
            EXPECT_EQ(w->Error(), "No space left on device");
        }
        EXPECT_EQ(ReadTextFile(disk.File(name)), "old talk");
        fs::remove(disk.File(name));
        EXPECT_TRUE(Names(disk.Path()).empty());
    }
}

TEST(EncodedWriter, OnlyARegularFileOrANewNameIsWritten) {
    TempDir dir;
    ASSERT_EQ(::mkfifo(dir.File("pipe.mp3").c_str(), 0600), 0);
    fs::create_directory(dir.File("folder.opus"));
    for (const char* name : {"pipe.mp3", "folder.opus"}) {
        std::string error;
        const std::string path = dir.File(name);
        EXPECT_FALSE(CreateAudioFileWriter(path, 22050, AudioFileFormatForPath(path), &error))
            << name;
        EXPECT_FALSE(error.empty()) << name;
    }
    EXPECT_EQ(Names(dir.Path()), (std::vector<std::string>{"folder.opus", "pipe.mp3"}));
}

}  // namespace
