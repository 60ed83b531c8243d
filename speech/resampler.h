#pragma once

#include <cstdint>
#include <vector>

/// Converts a stream of 16-bit mono samples from one rate to another by cubic interpolation,
/// piece by piece, as if the pieces were one.
class Resampler {
  public:
    Resampler(int from_rate, int to_rate);

    /// Appends to `out` every output sample that `count` more input samples make known.
    void Push(const short* samples, int count, std::vector<short>* out);
    /// Appends the output samples still owed for the input so far (silence after its end).
    void Flush(std::vector<short>* out);
    /// The output sample index of input sample `input`.
    long OutputIndex(long input) const;

  private:
    void Produce(std::vector<short>* out, int64_t available);

    int from_;
    int to_;
    std::vector<short> history_;  // input from history_start_ on
    int64_t history_start_ = 0;
    int64_t input_count_ = 0;
    int64_t next_output_ = 0;
};
