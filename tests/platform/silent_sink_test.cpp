// The silent sink's speed: real time unless a valid factor is asked for, and faster when it is.
#include <gtest/gtest.h>

#include <atomic>
#include <condition_variable>
#include <cstdlib>
#include <mutex>

#include "platform/audio_output.h"
#include "platform/null/silent_sink.h"

namespace {

TEST(SilentSinkSpeed, TakesAFactorFromOneToAThousandAndRealTimeForAnythingElse) {
    struct Case {
        const char* text;
        double speed;
    } cases[] = {
        {nullptr, 1.0}, {"", 1.0},    {"8", 8.0},   {"1", 1.0},     {"2.5", 2.5}, {"1000", 1000},
        {"1001", 1.0},  {"0.5", 1.0}, {"0", 1.0},   {"-4", 1.0},    {"8x", 1.0},  {" 8", 8.0},
        {"fast", 1.0},  {"nan", 1.0}, {"inf", 1.0}, {"1e2", 100.0}, {"8 ", 1.0},  {"0x10", 16.0},
    };
    for (const Case& c : cases)
        EXPECT_EQ(SilentSinkSpeed(c.text), c.speed) << (c.text ? c.text : "(unset)");
}

// Counts the frames a sink pulls.
struct Pulled {
    std::atomic<long long> frames{0};
};

TEST(SilentSink, AFastSinkConsumesManyTimesWhatARealTimeOneDoesMeanwhile) {
    constexpr int kRate = 22050;
    Pulled slow, fast;
    std::mutex mutex;
    std::condition_variable crossed;
    long long slowWhenFastCrossed = -1;

    ::unsetenv("PARLANCE_SILENT_SPEED");
    std::unique_ptr<AudioOutput> realTime = CreateNullAudioOutput();
    ::setenv("PARLANCE_SILENT_SPEED", "50", 1);
    std::unique_ptr<AudioOutput> fiftyTimes = CreateNullAudioOutput();
    ::unsetenv("PARLANCE_SILENT_SPEED");

    ASSERT_TRUE(realTime->Start(kRate, [&](short*, size_t n) {
        slow.frames += static_cast<long long>(n);
        return size_t{0};
    }));
    ASSERT_TRUE(fiftyTimes->Start(kRate, [&](short*, size_t n) {
        const long long before = fast.frames.fetch_add(static_cast<long long>(n));
        // The moment the fast sink has taken ten seconds of audio.
        if (before < 10LL * kRate && before + static_cast<long long>(n) >= 10LL * kRate) {
            std::lock_guard<std::mutex> lock(mutex);
            slowWhenFastCrossed = slow.frames;
            crossed.notify_all();
        }
        return size_t{0};
    }));
    {
        std::unique_lock<std::mutex> lock(mutex);
        // A deadline against a hang only.
        ASSERT_TRUE(crossed.wait_for(lock, std::chrono::seconds(120),
                                     [&] { return slowWhenFastCrossed >= 0; }));
    }
    fiftyTimes->Close();
    realTime->Close();
    // Ten seconds at fifty times are a fifth of a second of the clock; the real-time sink took
    // about that much, and in any case far less than half of what the fast one took.
    EXPECT_LT(slowWhenFastCrossed, 5LL * kRate) << slowWhenFastCrossed << " frames";
    EXPECT_GT(fast.frames.load(), slow.frames.load());
}

}  // namespace
