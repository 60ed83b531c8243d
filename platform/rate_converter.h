#pragma once

#include <cstddef>
#include <cstdint>
#include <vector>

/// Converts 16-bit mono samples from one rate to another as they stream in (the engine's
/// 22,050 Hz to the 24 kHz Opus codes): a polyphase windowed-sinc filter, short enough to cost
/// little beside the encoder, cut off below the lower rate's Nyquist frequency. The output is
/// not delayed: output sample n lies at input time n * from / to.
class RateConverter {
  public:
    RateConverter(int from, int to);

    /// Appends to `out` every output sample the input so far allows.
    void Process(const short* in, size_t count, std::vector<short>* out);
    /// The end of the input: appends the rest, so that the whole output holds
    /// round(input * to / from) samples.
    void Finish(std::vector<short>* out);

  private:
    static constexpr int kTaps = 16;
    static_assert(kTaps % 2 == 0, "the taps lie at whole offsets around the centre");
    void Produce(bool last, std::vector<short>* out);

    int up_ = 1, down_ = 1;       // the ratio to / from in lowest terms
    std::vector<float> filter_;   // up_ phases of kTaps taps
    std::vector<float> history_;  // input from sample base_ on, converted once
    uint64_t base_ = 0;           // input index of history_[0]
    uint64_t inputs_ = 0;         // input samples taken in
    uint64_t outputs_ = 0;        // output samples made
};
