/*
 * Checks RateConverter by feeding it 16-bit samples and looking at how many come out and with what
 * values. Convert is the common path: Process takes the input piece by piece and appends to one
 * vector, and Finish is called once, last, to complete the output. The tests cover accuracy on a
 * sine, output lengths for several ratios, and clipping of a loud square wave.
 */
#include <gtest/gtest.h>

#include <cmath>
#include <vector>

#include "platform/rate_converter.h"

namespace {

std::vector<short> Sine(double hz, int rate, size_t count, double amplitude = 16000) {
    std::vector<short> s(count);
    for (size_t i = 0; i < count; ++i)
        s[i] = short(std::lrint(amplitude * std::sin(2 * M_PI * hz * double(i) / rate)));
    return s;
}

std::vector<short> Convert(const std::vector<short>& in, int from, int to, size_t chunk) {
    RateConverter c(from, to);
    std::vector<short> out;
    // The last piece may be shorter: 1000 samples in pieces of 64 end with one of 40.
    for (size_t at = 0; at < in.size(); at += chunk)
        c.Process(in.data() + at, std::min(chunk, in.size() - at), &out);
    c.Finish(&out);
    return out;
}

TEST(RateConverter, ASineComesOutAtTheNewRateWhateverTheChunks) {
    const std::vector<short> in = Sine(1000, 22050, 22050);
    const std::vector<short> whole = Convert(in, 22050, 24000, in.size());
    ASSERT_EQ(whole.size(), 24000u);
    // Same samples however the input arrives.
    for (size_t chunk : {1u, 7u, 441u, 4096u}) EXPECT_EQ(Convert(in, 22050, 24000, chunk), whole);
    // Against the ideal sine at 24 kHz, away from the two ends.
    const std::vector<short> ideal = Sine(1000, 24000, 24000);
    // Both sums are energies, so above 40 dB the noise energy is less than a ten-thousandth of the
    // signal's.
    double signal = 0, noise = 0;
    for (size_t i = 100; i < 23900; ++i) {
        signal += double(ideal[i]) * ideal[i];
        noise += double(whole[i] - ideal[i]) * (whole[i] - ideal[i]);
    }
    EXPECT_GT(10 * std::log10(signal / noise), 40.0);
}

TEST(RateConverter, LengthsFollowTheRatioAndLoudInputClips) {
    struct Case {
        int from, to;
        size_t in, out;
    } cases[] = {
        {22050, 24000, 0, 0},       {22050, 24000, 1, 1},         {22050, 24000, 147, 160},
        {22050, 24000, 1000, 1088}, {22050, 16000, 22050, 16000}, {44100, 48000, 441, 480},
    };
    for (const Case& c : cases)
        EXPECT_EQ(Convert(std::vector<short>(c.in, 100), c.from, c.to, 64).size(), c.out)
            << c.from << " -> " << c.to << ", " << c.in;
    // A full-scale square wave rings past full scale beside its edges: held at the limit, a
    // sample there keeps its sign instead of wrapping round.
    std::vector<short> square(2000);
    for (size_t i = 0; i < square.size(); ++i) square[i] = (i / 20) % 2 ? 32767 : -32768;
    const std::vector<short> out = Convert(square, 22050, 24000, 300);
    int held = 0;
    for (size_t n = 0; n < out.size(); ++n) {
        // The rates stand as 160 to 147, and adding 80 rounds to nearest: n = 2 gives (294 + 80) /
        // 160 = 2.
        const size_t k = (n * 147 + 80) / 160;  // the nearest input sample
        if (k < 1 || k + 1 >= square.size()) continue;
        // Asking for three positive inputs in a row skips the samples at an edge, where the output
        // crosses zero.
        if (square[k - 1] > 0 && square[k] > 0 && square[k + 1] > 0) {
            EXPECT_GT(out[n], 16000) << n;
            held += out[n] == 32767;
        }
    }
    EXPECT_GT(held, 0) << "the plateaus never reached full scale";
}

}  // namespace
