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
    uint64_t told = 0;  // the last pause notified
    while (!quitting_) {
        // The output wakes this as soon as what it has played makes a mark due.
        uint64_t generation = 0;
        for (const AudioMark& mark : queue_.WaitHeard(&generation, 100))
            if (mark.kind != AudioMark::Kind::PausePoint)
                notify_(generation,
                        mark.kind == AudioMark::Kind::Word ? ReadingEvent::Word : ReadingEvent::End,
                        mark.pos, mark.len);
        // After the words heard before it, so that whoever sees the pause has seen them.
        uint64_t held_generation = 0;
        const uint64_t held = queue_.HeldPause(&held_generation);
        if (held != 0 && held != told) {
            told = held;
            notify_(held_generation, ReadingEvent::Paused, PauseNotice(held), 0);
        }
        // Read on through the silent sink rather than never reaching the end.
        if (queue_.Stalled(kStalledSeconds)) output_.FallBackToSilence();
    }
}
