#pragma once

#include <atomic>
#include <cstdint>
#include <memory>
#include <mutex>
#include <utility>

#include "speech/generation_source.h"

/// The speech worker's generation: each Speak, Write, run of files and Stop starts a new one, and
/// whatever belongs to an older one is stale. A finished file goes into place only while its
/// generation is current and no new one can start, so that a Stop either comes first (no file)
/// or after the file is complete. New ones start on the GUI thread; any thread reads it. The
/// numbers come from the channel's one source (or one of its own), shared with the other readers.
class WorkerGeneration {
  public:
    explicit WorkerGeneration(std::shared_ptr<GenerationSource> source)
        : source_(source ? std::move(source) : std::make_shared<GenerationSource>()) {}

    /// Starts a new generation and returns it.
    uint64_t Next() {
        std::lock_guard<std::mutex> lock(finishing_);
        const uint64_t next = source_->Next();
        now_ = next;
        return next;
    }
    uint64_t Now() const { return now_; }
    bool Current(uint64_t generation) const { return generation == now_; }
    /// Runs `finish` while `generation` is current, holding off a new one; false when it is not.
    template <typename Finish>
    bool FinishIfCurrent(uint64_t generation, Finish&& finish) {
        std::lock_guard<std::mutex> lock(finishing_);
        if (!Current(generation)) return false;
        finish();
        return true;
    }

  private:
    std::shared_ptr<GenerationSource> source_;
    std::mutex finishing_;
    std::atomic<uint64_t> now_{0};
};
