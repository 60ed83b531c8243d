/*
 * Finds where words start in a recording and measures how far a list of word marks lies from those
 * starts. SpeechOnsets turns the samples into one level per 5 ms frame, counts quiet frames, and
 * accepts a sound after a long enough pause only when Periodic finds voicing soon after it. Once
 * its sample positions are turned into seconds, MarkErrors has LineUpMarks find one shift for all
 * marks, then takes each shifted mark's distance from NearestOnset.
 */
#include "tests/speech/speech_onsets.h"

#include <algorithm>
#include <cmath>
#include <cstddef>

namespace {

constexpr double kFrameSeconds = 0.005;
// Sound that is to be a word must reach voicing this soon, without a gap this long: longer than
// the closure of a stop inside a word ("Strength"), shorter than a breath's distance from a word.
constexpr double kReachSeconds = 0.5;
constexpr double kLongestGapSeconds = 0.1;
// Voicing: a frame at most this far below the loudest whose waveform repeats at a speaking pitch.
constexpr double kVoicedDb = -30.0;
constexpr double kVoicedCorrelation = 0.6;
constexpr double kLowestPitch = 70.0, kHighestPitch = 400.0;
// Just over two periods of the lowest pitch (2 / 70 s is 28.6 ms), so even the longest lag
// compares about half the window with the other half.
constexpr double kWindowSeconds = 0.03;

// Whether the window from `start` repeats itself at a pitch between the lowest and the highest.
bool Periodic(const std::vector<float>& samples, size_t start, int rate) {
    const size_t window = static_cast<size_t>(rate * kWindowSeconds);
    if (start + window > samples.size()) return false;
    const float* x = samples.data() + start;
    double mean = 0;
    for (size_t i = 0; i < window; ++i) mean += x[i];
    mean /= static_cast<double>(window);
    const size_t shortest = static_cast<size_t>(rate / kHighestPitch);
    const size_t longest = static_cast<size_t>(rate / kLowestPitch);
    double best = 0;
    // At 16000 samples a second the lags run from 40 to 227 in a window of 480.
    for (size_t lag = shortest; lag < longest && lag < window; ++lag) {
        double xy = 0, xx = 0, yy = 0;
        for (size_t i = 0; i + lag < window; ++i) {
            const double a = x[i] - mean, b = x[i + lag] - mean;
            xy += a * b;
            xx += a * a;
            yy += b * b;
        }
        if (xx > 0 && yy > 0) best = std::max(best, xy / std::sqrt(xx * yy));
    }
    return best >= kVoicedCorrelation;
}

}  // namespace

std::vector<long> SpeechOnsets(const std::vector<float>& samples, int rate,
                               const OnsetRules& rules) {
    const size_t frame = std::max<size_t>(1, static_cast<size_t>(rate * kFrameSeconds));
    std::vector<double> level;
    for (size_t i = 0; i + frame <= samples.size(); i += frame) {
        double sum = 0;
        for (size_t k = i; k < i + frame; ++k) sum += double(samples[k]) * samples[k];
        // The tiny addend keeps the level of pure silence above zero, so the division and
        // logarithm in db stay finite.
        level.push_back(std::sqrt(sum / static_cast<double>(frame)) + 1e-9);
    }
    std::vector<long> onsets;
    if (level.empty()) return onsets;
    const double loudest = *std::max_element(level.begin(), level.end());
    auto db = [&](size_t i) { return 20 * std::log10(level[i] / loudest); };
    // Rounded, since the quotient may land just under a whole number: 0.15 s is 30 frames.
    const size_t pause = static_cast<size_t>(std::lround(rules.pauseSeconds / kFrameSeconds));
    const size_t reach = static_cast<size_t>(std::lround(kReachSeconds / kFrameSeconds));
    const size_t longestGap = static_cast<size_t>(std::lround(kLongestGapSeconds / kFrameSeconds));
    size_t quiet = pause;
    for (size_t i = 0; i < level.size(); ++i) {
        if (db(i) <= rules.quietDb) {
            ++quiet;
            continue;
        }
        if (quiet < pause) {
            quiet = 0;
            continue;
        }
        bool voiced = false;
        size_t gap = 0;
        // Looks ahead up to 100 frames and gives up after 20 quiet ones in a row.
        for (size_t k = i; k < std::min(level.size(), i + reach) && gap < longestGap; ++k) {
            if (db(k) <= rules.quietDb) {
                ++gap;
                continue;
            }
            gap = 0;
            if (db(k) > kVoicedDb && Periodic(samples, k * frame, rate)) {
                voiced = true;
                break;
            }
        }
        if (!voiced) {
            ++quiet;  // a breath or a stop's release: the pause goes on
            continue;
        }
        // The onset is frame i, where the sound rose, not the later voiced frame k, so an unvoiced
        // opening consonant belongs to its word.
        onsets.push_back(static_cast<long>(i * frame));
        quiet = 0;
    }
    return onsets;
}

double NearestOnset(double t, const std::vector<double>& onsets) {
    // Needs onsets in ascending order: only the neighbours on either side of t are compared.
    auto it = std::lower_bound(onsets.begin(), onsets.end(), t);
    double best = 1e9;
    if (it != onsets.end()) best = *it - t;
    if (it != onsets.begin() && t - *(it - 1) < std::fabs(best)) best = *(it - 1) - t;
    return best;
}

bool LineUpMarks(const std::vector<double>& marks, const std::vector<double>& onsets,
                 double* offset) {
    size_t bestFit = 0;
    for (double start : onsets) {
        size_t fit = 0;
        for (double mark : marks)
            fit += std::fabs(NearestOnset(start + mark - marks.front(), onsets)) < 0.03;
        // Strictly greater, so the earliest of equal fits wins: marks 0, 1 against onsets 5, 6, 7
        // give offset 5, though 6 fits as well.
        if (fit > bestFit) {
            bestFit = fit;
            *offset = start - marks.front();
        }
    }
    return bestFit > 0;
}

std::vector<double> MarkErrors(const std::vector<double>& marks,
                               const std::vector<double>& onsets) {
    std::vector<double> errors;
    double offset = 0;
    if (marks.empty() || !LineUpMarks(marks, onsets, &offset)) return errors;
    // Positive when the sound comes after its mark.
    for (double mark : marks) errors.push_back(NearestOnset(mark + offset, onsets));
    return errors;
}
