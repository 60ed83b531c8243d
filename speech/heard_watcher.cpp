#include "speech/heard_watcher.h"

namespace {

// A sound server that went away leaves its stream silent; longer than a stream's start-up stall.
constexpr double kStalledSeconds = 3.0;

}  // namespace

void HeardWatcher::Start() {
    if (!thread_.joinable()) thread_ = std::thread([this] { Run(); });
}

void HeardWatcher::Stop() {
    quitting_ = true;
    if (thread_.joinable()) thread_.join();
}

void HeardWatcher::Run() {
    while (!quitting_) {
        // The output wakes this as soon as what it has played makes a mark due.
        uint64_t generation = 0;
        for (const AudioMark& mark : queue_.WaitHeard(&generation, 100))
            if (mark.kind != AudioMark::Kind::PausePoint)
                notify_(generation,
                        mark.kind == AudioMark::Kind::Word ? ReadingEvent::Word : ReadingEvent::End,
                        mark.pos, mark.len);
        // Read on through the silent sink rather than never reaching the end.
        if (queue_.Stalled(kStalledSeconds)) output_.FallBackToSilence();
    }
}
