#pragma once

#include <atomic>
#include <cstdint>

/// Hands out the numbers that tell one text of the channel from the next: every reader (the
/// speech worker, each reader of an engine that speaks aloud, the relay over them) takes its
/// generations from the one source the channel gives it, so a number names one text only,
/// whichever reader made it, and a later text always has a larger number.
class GenerationSource {
  public:
    /// A number larger than every one handed out before (the first is 1); from any thread.
    uint64_t Next() { return last_.fetch_add(1, std::memory_order_relaxed) + 1; }
    /// The last number handed out; 0 before the first.
    uint64_t Last() const { return last_.load(std::memory_order_relaxed); }

  private:
    std::atomic<uint64_t> last_{0};
};
