#include "platform/null/silent_sink.h"

#include <algorithm>
#include <atomic>
#include <chrono>
#include <cmath>
#include <cstdlib>
#include <thread>
#include <vector>

#include "platform/audio_output.h"

namespace {

// Consumes audio at the pace of a steady clock, so that word timing, pause and the end of
// speech behave as with a sound card. A speed above 1 plays faster than that: the order of
// events stays the same, only the waiting for them shrinks.
class SilentSink : public AudioOutput {
  public:
    explicit SilentSink(double speed) : speed_(speed) {}
    ~SilentSink() override { Close(); }

    bool Start(int sampleRate, AudioPullFunction pull) override {
        Close();
        running_ = true;
        const double framesPerSecond = sampleRate * speed_;
        thread_ = std::thread([this, framesPerSecond, pull = std::move(pull)] {
            using Clock = std::chrono::steady_clock;
            std::vector<short> scratch(4096);
            const auto start = Clock::now();
            long long pulled = 0;
            while (running_) {
                std::this_thread::sleep_for(std::chrono::milliseconds(5));
                double elapsed = std::chrono::duration<double>(Clock::now() - start).count();
                long long due = static_cast<long long>(elapsed * framesPerSecond) - pulled;
                while (due > 0 && running_) {
                    size_t n = static_cast<size_t>(std::min<long long>(due, scratch.size()));
                    pull(scratch.data(), n);
                    pulled += n;
                    due -= n;
                }
            }
        });
        return true;
    }

    // Not to be called from inside the pull function, where the thread would join itself.
    void Close() override {
        running_ = false;
        if (thread_.joinable()) thread_.join();
    }

    double LatencySeconds() const override { return 0.0; }

  private:
    const double speed_;
    std::atomic<bool> running_{false};
    std::thread thread_;
};

}  // namespace

double SilentSinkSpeed(const char* text) {
    if (!text || !*text) return 1.0;
    char* end = nullptr;
    const double speed = std::strtod(text, &end);
    if (*end != '\0' || !std::isfinite(speed) || speed < 1.0 || speed > 1000.0) return 1.0;
    return speed;
}

std::unique_ptr<AudioOutput> CreateNullAudioOutput() {
    // The test harness sets it for the tests that do not measure pacing.
    return std::make_unique<SilentSink>(SilentSinkSpeed(std::getenv("PARLANCE_SILENT_SPEED")));
}
