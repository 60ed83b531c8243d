// Tags and the pronunciation list in what the real program writes: exports through its command
// line, with a PE.xml beside the program copy.
#include <gtest/gtest.h>

#include <sys/wait.h>

#include <sndfile.h>

#include <cstdlib>
#include <string>
#include <vector>

#include "tests/support/e2e.h"

namespace {

struct Audio {
    std::vector<short> samples;
    int rate = 0;
    double Seconds() const { return rate ? static_cast<double>(samples.size()) / rate : 0; }
};

Audio ReadAudio(const std::string& path) {
    Audio audio;
    SF_INFO info{};
    SNDFILE* f = sf_open(path.c_str(), SFM_READ, &info);
    if (!f) return audio;
    audio.rate = info.samplerate;
    audio.samples.resize(static_cast<size_t>(info.frames * info.channels));
    audio.samples.resize(
        static_cast<size_t>(sf_read_short(f, audio.samples.data(), audio.samples.size())));
    sf_close(f);
    return audio;
}

// The longest stretch of silence with sound on both sides, in seconds.
double LongestInnerSilence(const Audio& audio) {
    const size_t n = audio.samples.size();
    size_t first = 0, last = n;
    auto loud = [&](size_t i) { return std::abs(audio.samples[i]) > 64; };
    while (first < n && !loud(first)) ++first;
    while (last > first && !loud(last - 1)) --last;
    size_t longest = 0, run = 0;
    for (size_t i = first; i < last; ++i) {
        run = loud(i) ? 0 : run + 1;
        longest = std::max(longest, run);
    }
    return audio.rate ? static_cast<double>(longest) / audio.rate : 0;
}

class ReadingPlanExport : public testing::Test {
  protected:
    // The copy of the build folder may hold pairs from earlier runs; start with none.
    void SetUp() override {
        WriteTextFile(program_.File("PE.xml"),
                      "<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n<Pronunciation/>\n");
    }

    // Speaks `text` into an AIFF file through `parlance --export` with further arguments.
    Audio Export(const std::string& text, const std::string& extra = "") {
        const std::string name = "out" + std::to_string(++count_);
        WriteTextFile(dir_.File(name + ".txt"), text);
        const std::string env =
            "env -u DISPLAY HOME='" + program_.Home() + "' LC_ALL=C.UTF-8 PARLANCE_AUDIO=null ";
        int status = 0;
        RunCommand(env + "'" + program_.File("parlance") + "' --export '" +
                       dir_.File(name + ".txt") + "' '" + dir_.File(name + ".aiff") + "' " + extra +
                       " 2>'" + dir_.File(name + ".err") + "'",
                   &status);
        EXPECT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 0)
            << ReadTextFile(dir_.File(name + ".err"));
        Audio audio = ReadAudio(dir_.File(name + ".aiff"));
        EXPECT_GT(audio.samples.size(), 0u) << text;
        return audio;
    }

    ProgramCopy program_;
    TempDir dir_;
    int count_ = 0;
};

TEST_F(ReadingPlanExport, ASilenceTagAddsItsSilenceBetweenTheWords) {
    const Audio plain = Export("Hello world.");
    const Audio paused = Export("Hello \\Pau=2000\\world.");
    EXPECT_NEAR(paused.Seconds() - plain.Seconds(), 2.0, 0.25)
        << plain.Seconds() << " s, with the tag " << paused.Seconds() << " s";
    EXPECT_GE(LongestInnerSilence(paused), 1.8);
    EXPECT_LT(LongestInnerSilence(plain), 0.5);

    // --plain hands the text over as written: the tag is read out, not obeyed.
    const Audio asWritten = Export("Hello \\Pau=2000\\world.", "--plain");
    EXPECT_LT(LongestInnerSilence(asWritten), 1.0);
    EXPECT_GT(asWritten.Seconds(), plain.Seconds() + 1.0);
}

TEST_F(ReadingPlanExport, ASpeedTagOfTwoHundredHalvesWhatFollows) {
    const std::string sentence =
        "The quick brown fox jumps over the lazy dog, and then it runs far away into the woods.";
    const double normal = Export(sentence).Seconds();
    const double fast = Export("\\RSpd=200\\" + sentence).Seconds();
    EXPECT_NEAR(fast / normal, 0.5, 0.5 * 0.15) << normal << " s against " << fast << " s";
    // After a part at the reading's own speed: only what follows the tag is faster.
    const double both = Export(sentence + " \\RSpd=200\\" + sentence).Seconds();
    EXPECT_NEAR(both - normal, 0.5 * normal, 0.5 * normal * 0.15) << both;
}

TEST_F(ReadingPlanExport, AListedWordSoundsAsItsReplacement) {
    WriteTextFile(program_.File("PE.xml"),
                  "<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n<Pronunciation>\n"
                  "   <W0>\n      <FindWord>GPL</FindWord>\n"
                  "      <ReplaceWord>General Public License</ReplaceWord>\n   </W0>\n"
                  "</Pronunciation>\n");
    const Audio replaced = Export("We use the gpl today.");
    const Audio replacement = Export("We use the General Public License today.", "--plain");
    const Audio asWritten = Export("We use the gpl today.", "--plain");
    EXPECT_NEAR(replaced.Seconds(), replacement.Seconds(), 0.02);
    EXPECT_EQ(replaced.samples, replacement.samples);
    EXPECT_GT(replaced.Seconds(), asWritten.Seconds() + 0.5);
}

}  // namespace
