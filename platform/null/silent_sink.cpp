/*
 * Plays audio to nowhere in real time: a thread pulls as many samples as the steady clock says are
 * due and discards them. Start and the destructor both go through Close, so at most one thread
 * runs.
 */
#include <atomic>
#include <chrono>
#include <thread>
#include <vector>

#include "platform/audio_output.h"

namespace {

// Consumes audio at the pace of a steady clock, so that word timing, pause and the end of
// speech behave as with a sound card.
class SilentSink : public AudioOutput {
  public:
    ~SilentSink() override { Close(); }

    bool Start(int sampleRate, AudioPullFunction pull) override {
        Close();
        running_ = true;
        thread_ = std::thread([this, sampleRate, pull = std::move(pull)] {
            using Clock = std::chrono::steady_clock;
            std::vector<short> scratch(4096);
            const auto start = Clock::now();
            long long pulled = 0;
            while (running_) {
                std::this_thread::sleep_for(std::chrono::milliseconds(5));
                double elapsed = std::chrono::duration<double>(Clock::now() - start).count();
                // Counting from the start makes up for oversleeping: at 22050 Hz, 5 ms makes 110
                // samples due; at 10 ms the total is 220, less the 110 already pulled.
                long long due = static_cast<long long>(elapsed * sampleRate) - pulled;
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
    std::atomic<bool> running_{false};
    std::thread thread_;
};

}  // namespace

std::unique_ptr<AudioOutput> CreateNullAudioOutput() {
    return std::make_unique<SilentSink>();
}
