// Every export format: written streamed through the one writer, read back by libsndfile with
// its duration, tagged for the music library and the tags read back by TagLib.
#include <cmath>
#include <filesystem>
#include <string>
#include <vector>

#include <gtest/gtest.h>
#include <sndfile.h>
#include <taglib/fileref.h>
#include <taglib/tag.h>

#include "platform/audio_file.h"
#include "platform/audio_format.h"
#include "platform/media_library.h"
#include "tests/support/temp_dir.h"

namespace {

// The defaults describe a file that could not be opened. Peak is on libsndfile's float scale,
// where full scale is 1.0.
struct ReadBack {
    bool opened = false;
    int major = 0;
    int rate = 0;
    sf_count_t frames = 0;
    double peak = 0;
};

// Decodes the file to its end and counts what came out, so the length does not rest on the
// header's own frame count. sf_read_float returns samples, not frames; the two agree only for one
// channel, which is what the writers here are fed.
ReadBack Read(const std::string& path) {
    ReadBack r;
    SF_INFO info{};
    SNDFILE* f = sf_open(path.c_str(), SFM_READ, &info);
    if (!f) return r;
    r.opened = true;
    // The mask keeps the container and drops the coding, so Ogg Vorbis and Opus files both give
    // SF_FORMAT_OGG.
    r.major = info.format & SF_FORMAT_TYPEMASK;
    r.rate = info.samplerate;
    std::vector<float> buf(4096);
    sf_count_t n;
    while ((n = sf_read_float(f, buf.data(), static_cast<sf_count_t>(buf.size()))) > 0) {
        r.frames += n;
        for (sf_count_t i = 0; i < n; ++i) r.peak = std::max(r.peak, double(std::fabs(buf[i])));
    }
    sf_close(f);
    return r;
}

// Two seconds of a 440 Hz tone at half scale, handed over in chunks as the engine does.
bool WriteTone(AudioFileWriter& w, int rate, int seconds) {
    std::vector<short> chunk(1000);
    const int total = rate * seconds;
    // The last chunk is cut to what remains: 2 seconds at 22050 Hz are 44100 samples, written as
    // 44 chunks of 1000 and one of 100.
    for (int done = 0; done < total;) {
        const int n = std::min<int>(static_cast<int>(chunk.size()), total - done);
        // The phase runs on from done + i. Starting each chunk at zero would put jumps into the
        // tone, which lossy coders turn into overshoot that could upset the peak check.
        for (int i = 0; i < n; ++i)
            chunk[static_cast<size_t>(i)] =
                static_cast<short>(16000 * std::sin(2 * M_PI * 440 * (done + i) / rate));
        if (!w.Write(chunk.data(), static_cast<size_t>(n))) return false;
        done += n;
    }
    return true;
}

}  // namespace

// Each format goes through the whole path in a fixed order: write, finish, decode, tag, read the
// tags, decode again. The first decoding must come before the tagging, because its frame count is
// what the last line compares with.
TEST(AudioFormats, EveryFormatIsWrittenReadBackWithItsDurationAndTagged) {
    TempDir dir;
    struct Case {
        AudioFormat format;
        int major;
    } cases[] = {
        {AudioFormat::Aiff, SF_FORMAT_AIFF}, {AudioFormat::Wav, SF_FORMAT_WAV},
        {AudioFormat::Flac, SF_FORMAT_FLAC}, {AudioFormat::OggVorbis, SF_FORMAT_OGG},
        {AudioFormat::Opus, SF_FORMAT_OGG},  {AudioFormat::Mp3, SF_FORMAT_MPEG},
    };
    for (const auto& c : cases) {
        const std::string ext = AudioFormatExtension(c.format);
        const std::string path = dir.File("talk." + ext);
        std::string error;
        // The format is looked up from the path here, so a wrong extension mapping shows up as a
        // wrong container below.
        std::unique_ptr<AudioFileWriter> w =
            CreateAudioFileWriter(path, 22050, AudioFileFormatForPath(path), &error);
        ASSERT_NE(w, nullptr) << ext << ": " << error;
        ASSERT_TRUE(WriteTone(*w, 22050, 2)) << ext;
        EXPECT_FALSE(std::filesystem::exists(path)) << ext << ": no file before it is complete";
        ASSERT_TRUE(w->Finish()) << ext;

        const ReadBack r = Read(path);
        ASSERT_TRUE(r.opened) << ext;
        EXPECT_EQ(r.major, c.major) << ext;
        ASSERT_GT(r.rate, 0) << ext;
        // Lossy coders pad to whole frames; 50 ms is far below a word.
        EXPECT_NEAR(double(r.frames) / r.rate, 2.0, 0.05) << ext << " rate " << r.rate;
        // 16000 / 32768 is about 0.488, so peaks from 0.388 to 0.588 pass. That leaves room for
        // lossy coding but catches silence and a wrongly scaled signal.
        EXPECT_NEAR(r.peak, 16000.0 / 32768, 0.1) << ext;

        const HandOffResult h = HandOffToMusicLibrary(path, false);
        EXPECT_TRUE(h.tagged) << ext;
        {
            // The inner block destroys the FileRef, and with it TagLib's hold on the file, before
            // libsndfile opens the same path again.
            TagLib::FileRef f(path.c_str());
            ASSERT_FALSE(f.isNull()) << ext;
            ASSERT_NE(f.tag(), nullptr) << ext;
            EXPECT_EQ(f.tag()->artist().to8Bit(true), "Parlance") << ext;
            EXPECT_EQ(f.tag()->album().to8Bit(true), "Parlance Audio") << ext;
            EXPECT_EQ(f.tag()->genre().to8Bit(true), "Other") << ext;
            // The expected title is the file name without folder and extension.
            EXPECT_EQ(f.tag()->title().to8Bit(true), "talk") << ext;
        }
        EXPECT_EQ(Read(path).frames, r.frames) << ext << ": the audio survives the tagging";
    }
}

// Opus codes only 8, 12, 16, 24 and 48 kHz. The 22050 Hz input must therefore come out at 24000,
// the nearest of these above it.
TEST(AudioFormats, OpusIsWrittenAtARateItCodes) {
    TempDir dir;
    std::string error;
    std::unique_ptr<AudioFileWriter> w = CreateAudioFileWriter(
        dir.File("a.opus"), 22050, AudioFileFormatFor(AudioFormat::Opus), &error);
    ASSERT_NE(w, nullptr) << error;
    ASSERT_TRUE(WriteTone(*w, 22050, 1));
    ASSERT_TRUE(w->Finish());
    EXPECT_EQ(Read(dir.File("a.opus")).rate, 24000);
}

// Covers two ways to end without a file: a writer discarded after taking samples, whose Finish
// must then fail, and a writer that cannot be created because its folder does not exist.
TEST(AudioFormats, DiscardedOrUnwritableFilesLeaveNothing) {
    TempDir dir;
    for (AudioFormat format : AudioFormats()) {
        const std::string path = dir.File("gone." + AudioFormatExtension(format));
        std::string error;
        std::unique_ptr<AudioFileWriter> w =
            CreateAudioFileWriter(path, 22050, AudioFileFormatFor(format), &error);
        ASSERT_NE(w, nullptr) << error;
        ASSERT_TRUE(WriteTone(*w, 22050, 1));
        w->Discard();
        EXPECT_FALSE(w->Finish());
        // Cleared so that the check for a message below can be met only by the failing call that
        // follows.
        error.clear();
        EXPECT_EQ(CreateAudioFileWriter(dir.File("no/such/folder/x.mp3"), 22050,
                                        AudioFileFormatFor(format), &error),
                  nullptr);
        EXPECT_FALSE(error.empty());
    }
    // Looks at the whole folder, not just the target names, so a leftover temporary from any
    // format fails the test too.
    EXPECT_TRUE(std::filesystem::is_empty(dir.Path()));
}

// The lookup ignores case, takes a path without an extension as AIFF, and must not mistake a dot
// in a folder name for one, as in "mp3.d/talk".
TEST(AudioFormats, PathsNameTheirFormatAndPcmFormatsKeepTheir32BitLimit) {
    struct Case {
        const char* path;
        int library;
        bool limited;
    } cases[] = {
        {"a/talk.aiff", SF_FORMAT_AIFF | SF_FORMAT_PCM_16, true},
        {"talk.WAV", SF_FORMAT_WAV | SF_FORMAT_PCM_16, true},
        {"talk.flac", SF_FORMAT_FLAC | SF_FORMAT_PCM_16, false},
        {"talk.Ogg", SF_FORMAT_OGG | SF_FORMAT_VORBIS, false},
        {"talk.opus", SF_FORMAT_OGG | SF_FORMAT_OPUS, false},
        {"talk.mp3", SF_FORMAT_MPEG | SF_FORMAT_MPEG_LAYER_III, false},
        {"talk", SF_FORMAT_AIFF | SF_FORMAT_PCM_16, true},
        {"mp3.d/talk", SF_FORMAT_AIFF | SF_FORMAT_PCM_16, true},
    };
    for (const auto& c : cases) {
        const AudioFileFormat& f = AudioFileFormatForPath(c.path);
        EXPECT_EQ(f.libraryFormat, c.library) << c.path;
        if (c.limited) {
            // AIFF and WAV store a 32-bit size that leaves out the 8 bytes of the outer chunk's id
            // and size field, so the whole file may reach 4294967295 + 8 = 4294967303 bytes.
            EXPECT_EQ(f.maxFileBytes, 0xFFFFFFFFull + 8) << c.path;
            EXPECT_EQ(f.bytesPerSample, 2) << c.path;
        } else {
            // Zero stands for no limit, so code that compares sizes has to test for it first.
            EXPECT_EQ(f.maxFileBytes, 0u) << c.path;
        }
    }
}

// An extension that names a known format wins over the chosen one and keeps its spelling;
// otherwise the chosen extension is appended. "/m/talk.MP3" with AIFF chosen stays as it is and
// reports Mp3, while "/m/talk.txt" becomes "/m/talk.txt.aiff".
TEST(AudioFormats, ExtensionRulesKeepANamedFormatAndAppendTheChosenOne) {
    struct Case {
        const char* path;
        AudioFormat chosen;
        const char* expect;
        AudioFormat used;
    } cases[] = {
        {"/m/talk", AudioFormat::Mp3, "/m/talk.mp3", AudioFormat::Mp3},
        {"/m/talk.MP3", AudioFormat::Aiff, "/m/talk.MP3", AudioFormat::Mp3},
        {"/m/talk.opus", AudioFormat::Wav, "/m/talk.opus", AudioFormat::Opus},
        {"/m/talk.Ogg", AudioFormat::Aiff, "/m/talk.Ogg", AudioFormat::OggVorbis},
        {"/m/talk.aiff", AudioFormat::Flac, "/m/talk.aiff", AudioFormat::Aiff},
        // Today's AIFF rule: anything but ".aiff" gets ".aiff".
        {"/m/talk.aif", AudioFormat::Aiff, "/m/talk.aif.aiff", AudioFormat::Aiff},
        {"/m/talk.txt", AudioFormat::Aiff, "/m/talk.txt.aiff", AudioFormat::Aiff},
        {"/m/.aiff", AudioFormat::Mp3, "/m/.aiff", AudioFormat::Aiff},
        {".aiff", AudioFormat::Aiff, ".aiff.aiff", AudioFormat::Aiff},
        {"/m.mp3/talk", AudioFormat::Wav, "/m.mp3/talk.wav", AudioFormat::Wav},
        {"", AudioFormat::Flac, ".flac", AudioFormat::Flac},
    };
    for (const auto& c : cases) {
        // Starts as Wav, which only the "/m.mp3/talk" row expects, so a call that left it unset
        // would fail in the other rows.
        AudioFormat used = AudioFormat::Wav;
        EXPECT_EQ(WithAudioExtension(c.path, c.chosen, &used), c.expect) << c.path;
        EXPECT_EQ(used, c.used) << c.path;
    }
    // rfind with position 0 is a prefix test: AIFF has to be the first entry of the wildcard.
    EXPECT_EQ(AudioSaveWildcard().rfind("AIFF Audio File|*.aiff|", 0), 0u);
    for (AudioFormat f : AudioFormats()) EXPECT_EQ(AudioFormatFromKey(AudioFormatKey(f)), f);
    EXPECT_EQ(AudioFormatFromKey("nonsense"), AudioFormat::Aiff);
}

TEST(AudioFormats, EachFormatHasOneRowAndItsWriterCanMakeIt) {
    std::vector<std::string> extensions;
    for (AudioFormat f : AudioFormats()) {
        const AudioFileFormat& row = AudioFileFormatFor(f);
        EXPECT_EQ(row.format, f);
        const std::string ext = row.extension;
        EXPECT_EQ(AudioFormatExtension(f), ext);
        // Compares addresses, so both lookups must return the same row and not an equal copy.
        EXPECT_EQ(&AudioFileFormatForPath("/m/talk." + ext), &row) << ext;
        EXPECT_NE(AudioSaveWildcard().find(std::string(row.label) + "|*." + ext), std::string::npos)
            << ext;
        // Two rows sharing an extension would leave the lookup by path unable to tell them apart.
        for (const std::string& other : extensions) EXPECT_NE(other, ext);
        extensions.push_back(ext);
        // Own encoders write what libsndfile may not; libsndfile must take its own formats.
        SF_INFO info{};
        // sf_format_check judges the whole SF_INFO, so it needs a valid channel count and rate
        // beside the format.
        info.samplerate = 22050;
        info.channels = 1;
        info.format = row.libraryFormat;
        if (row.writer == AudioWriter::Sndfile) {
            EXPECT_TRUE(sf_format_check(&info)) << ext;
        }
        // A size limit only where the samples are stored as they are.
        EXPECT_EQ(row.maxFileBytes != 0, row.bytesPerSample != 0) << ext;
    }
    // A new format has to be counted here as well.
    EXPECT_EQ(extensions.size(), 6u);
    EXPECT_EQ(&AiffFormat(), &AudioFileFormatFor(AudioFormat::Aiff));
    EXPECT_EQ(AudioFileFormatFor(AudioFormat::Mp3).writer, AudioWriter::Lame);
    EXPECT_EQ(AudioFileFormatFor(AudioFormat::Opus).writer, AudioWriter::Opus);
}
