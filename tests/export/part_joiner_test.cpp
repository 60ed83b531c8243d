// MP3 and Opus files made of parts encoded one by one, as the processes of a parallel export
// make them: the header frame the joiner writes matches LAME's own, and the parts join with the
// file's length, sound and positions as one encoder gives them.
#include <gtest/gtest.h>

#include <ogg/ogg.h>
#include <sndfile.h>

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <fstream>
#include <iterator>
#include <string>
#include <vector>

#include "platform/audio_file.h"
#include "tests/support/temp_dir.h"

namespace {

constexpr int kRate = 22050;

// Words of a tone, each ending in a pause of silence, as sentences do; each fades in and out
// over 10 ms, as speech does.
std::vector<short> Sentences(int count, int sound, int pause) {
    std::vector<short> samples;
    for (int s = 0; s < count; ++s) {
        for (int i = 0; i < sound; ++i) {
            const double fade = std::min({1.0, i / 220.0, (sound - i) / 220.0});
            samples.push_back(
                static_cast<short>(12000 * fade * std::sin(2 * M_PI * 440 * i / kRate)));
        }
        samples.insert(samples.end(), static_cast<size_t>(pause), 0);
    }
    return samples;
}

// CRC-16/ARC, bit by bit: the checksum of a LAME tag.
unsigned Crc16Arc(const std::string& bytes) {
    unsigned crc = 0;
    for (unsigned char c : bytes) {
        crc ^= c;
        for (int k = 0; k < 8; ++k) crc = (crc & 1) ? (crc >> 1) ^ 0xA001 : crc >> 1;
    }
    return crc;
}

std::string Bytes(const std::string& path) {
    std::ifstream f(path, std::ios::binary);
    return std::string(std::istreambuf_iterator<char>(f), {});
}

std::vector<short> Decode(const std::string& path, int* rate = nullptr) {
    SF_INFO info{};
    SNDFILE* f = sf_open(path.c_str(), SFM_READ, &info);
    std::vector<short> samples;
    if (!f) return samples;
    if (rate) *rate = info.samplerate;
    samples.resize(static_cast<size_t>(info.frames));
    samples.resize(static_cast<size_t>(sf_read_short(f, samples.data(), info.frames)));
    sf_close(f);
    return samples;
}

// Writes `parts` (their sizes in samples) of `samples` through the writer's part encoders.
bool WriteParts(AudioFileWriter& w, const std::vector<short>& samples,
                const std::vector<size_t>& parts, std::vector<int64_t>* lengths) {
    size_t at = 0;
    for (size_t p = 0; p < parts.size(); ++p) {
        std::string error;
        std::unique_ptr<AudioPartEncoder> e = w.NewPartEncoder(p + 1 == parts.size(), &error);
        if (!e) return false;
        std::string bytes;
        // In chunks of a few hundred samples, as an engine hands them over.
        for (size_t done = 0; done < parts[p];) {
            const size_t n = std::min<size_t>(700, parts[p] - done);
            bytes.clear();
            if (!e->Encode(samples.data() + at + done, n, &bytes)) return false;
            if (!w.WritePart(bytes.data(), bytes.size())) return false;
            done += n;
        }
        int64_t length = 0;
        bytes.clear();
        if (!e->Finish(&bytes, &length) || !w.WritePart(bytes.data(), bytes.size()) ||
            !w.EndPart(length))
            return false;
        lengths->push_back(length);
        at += parts[p];
    }
    return w.Finish();
}

std::unique_ptr<AudioFileWriter> Writer(const std::string& path) {
    std::string error;
    auto w = CreateAudioFileWriter(path, kRate, AudioFileFormatForPath(path), &error);
    EXPECT_NE(w, nullptr) << error;
    return w;
}

TEST(PartJoiner, OneMp3PartGetsLameOwnHeaderFrameAndFrames) {
    TempDir dir;
    const std::vector<short> samples = Sentences(6, 9000, 4000);
    auto whole = Writer(dir.File("whole.mp3"));
    ASSERT_TRUE(whole->Write(samples.data(), samples.size()));
    ASSERT_TRUE(whole->Finish());
    auto joined = Writer(dir.File("joined.mp3"));
    ASSERT_TRUE(joined->TakesParts());
    std::vector<int64_t> lengths;
    ASSERT_TRUE(WriteParts(*joined, samples, {samples.size()}, &lengths));
    EXPECT_EQ(lengths, std::vector<int64_t>{static_cast<int64_t>(samples.size())});
    const std::string a = Bytes(dir.File("whole.mp3")), b = Bytes(dir.File("joined.mp3"));
    ASSERT_EQ(a.size(), b.size());
    const size_t xing = a.find("Xing");
    ASSERT_NE(xing, std::string::npos);
    ASSERT_LT(xing, 64u);
    // Everything but the seek table, which LAME samples its own way: frame count, bytes,
    // delay and padding, music length, both checksums, and every audio frame.
    const size_t toc = xing + 16, toc_end = toc + 100;
    const size_t tag_crc = xing + 154;
    EXPECT_TRUE(a.substr(0, toc) == b.substr(0, toc));
    EXPECT_TRUE(a.substr(toc_end, tag_crc - toc_end) == b.substr(toc_end, tag_crc - toc_end));
    EXPECT_TRUE(a.substr(tag_crc + 2) == b.substr(tag_crc + 2));
    // The tag's own checksum over what comes before it, with the joiner's seek table.
    EXPECT_EQ(Crc16Arc(b.substr(0, tag_crc)), unsigned(static_cast<unsigned char>(b[tag_crc]))
                                                      << 8 |
                                                  static_cast<unsigned char>(b[tag_crc + 1]));
    for (size_t i = toc + 1; i < toc_end; ++i)
        EXPECT_GE(static_cast<unsigned char>(b[i]), static_cast<unsigned char>(b[i - 1])) << i;
    EXPECT_EQ(Decode(dir.File("joined.mp3")).size(), samples.size());
}

// Parts cut in their pauses, at sizes that fall anywhere within a frame.
TEST(PartJoiner, PartsJoinIntoTheFileOneEncoderMakesWithinAFrameAPart) {
    TempDir dir;
    const std::vector<short> samples = Sentences(8, 8000, 5000);
    // Cut at 12,000, 38,077, 51,378 and 64,980: in the pauses after tones 1, 3, 4 and 5.
    const std::vector<size_t> parts = {12000, 26077, 13301, 13602, samples.size() - 64980};
    for (const char* extension : {"mp3", "opus"}) {
        SCOPED_TRACE(extension);
        const std::string name = std::string("joined.") + extension;
        auto w = Writer(dir.File(name));
        std::vector<int64_t> lengths;
        ASSERT_TRUE(WriteParts(*w, samples, parts, &lengths));
        // The same samples through one encoder, for what the codec does without any join.
        const std::string one_name = std::string("one.") + extension;
        auto one = Writer(dir.File(one_name));
        ASSERT_TRUE(one->Write(samples.data(), samples.size()));
        ASSERT_TRUE(one->Finish());
        int rate = 0;
        const std::vector<short> out = Decode(dir.File(name), &rate);
        const std::vector<short> reference = Decode(dir.File(one_name));
        const double scale = double(rate) / kRate;
        // Every part but the last as long as its whole frames, never longer than its samples.
        int64_t total = 0;
        for (size_t p = 0; p + 1 < parts.size(); ++p) {
            EXPECT_LE(lengths[p], static_cast<int64_t>(parts[p])) << p;
            EXPECT_GT(lengths[p], static_cast<int64_t>(parts[p]) - 600) << p;
            total += lengths[p];
        }
        total += lengths.back();
        EXPECT_EQ(lengths.back(), static_cast<int64_t>(parts.back()));
        EXPECT_NEAR(double(out.size()), total * scale, 2.0);
        // Where a sample of the input is heard: after the lengths of the parts before its own.
        auto placed = [&](size_t at) {
            int64_t before = 0;
            size_t p = 0, from = 0;
            while (p + 1 < parts.size() && at >= from + parts[p]) {
                before += lengths[p];
                from += parts[p++];
            }
            return (before + double(at - from)) * scale;
        };
        auto loud_from = [](const std::vector<short>& x, double from) {
            size_t i = static_cast<size_t>(std::max(0.0, from));
            while (i < x.size() && std::abs(x[i]) < 3000) ++i;
            return double(i);
        };
        auto loudest = [](const std::vector<short>& x, double from, double to) {
            int most = 0;
            for (size_t i = static_cast<size_t>(from); i < std::min<size_t>(to, x.size()); ++i)
                most = std::max(most, std::abs(int(x[i])));
            return most;
        };
        const double onset = loud_from(reference, 0);
        for (int s = 0; s < 8; ++s) {
            // Each tone starts where the parts before it put it: no part is shifted by its
            // encoder's delay.
            const size_t start = static_cast<size_t>(s) * 13000;
            const double expected = placed(start);
            EXPECT_NEAR(loud_from(out, expected - 2000 * scale) - expected, onset, 30 * scale)
                << "tone " << s;
            // Its pause about as quiet as one encoder leaves it (MP3 leaves noise of a few
            // hundred after a tone, more or less as its frames fall): no click at a join.
            const double margin = 600 * scale;
            const int quiet =
                loudest(out, placed(start + 8000) + margin, placed(start + 13000 - 1) - margin);
            const int codec = loudest(reference, (start + 8000) * scale + margin,
                                      (start + 13000) * scale - margin);
            EXPECT_LE(quiet, std::max(400, codec * 2)) << "after tone " << s;
        }
    }
}

}  // namespace
