// The speech channel's lifetime: made, used and shut down again and again with the real engines,
// its notifications brought to the test's own thread through the outlet it is given.
#include <gtest/gtest.h>

#include <chrono>
#include <condition_variable>
#include <deque>
#include <functional>
#include <memory>
#include <mutex>
#include <vector>

#include "speech/clsmactts.h"
#include "speech/reading_event.h"

namespace {

// A thread's own queue of tasks, as the GUI thread's event queue is the windows'.
class TaskQueue {
  public:
    void Post(std::function<void()> task) {
        std::lock_guard<std::mutex> lock(mutex_);
        tasks_.push_back(std::move(task));
        cv_.notify_all();
    }
    // Runs tasks as they come until `done` holds; false when it never does (a hang).
    bool RunUntil(const std::function<bool()>& done) {
        const auto until = std::chrono::steady_clock::now() + std::chrono::seconds(120);
        while (!done()) {
            std::function<void()> task;
            {
                std::unique_lock<std::mutex> lock(mutex_);
                if (!cv_.wait_until(lock, until, [this] { return !tasks_.empty(); })) return false;
                task = std::move(tasks_.front());
                tasks_.pop_front();
            }
            task();
        }
        return true;
    }
    // Runs whatever is queued now.
    void Drain() {
        while (true) {
            std::function<void()> task;
            {
                std::lock_guard<std::mutex> lock(mutex_);
                if (tasks_.empty()) return;
                task = std::move(tasks_.front());
                tasks_.pop_front();
            }
            task();
        }
    }

  private:
    std::mutex mutex_;
    std::condition_variable cv_;
    std::deque<std::function<void()>> tasks_;
};

struct Heard {
    int kind, pos, len;
};

TEST(ChannelLifetime, StartsSpeaksAndShutsDownAgainAndAgain) {
    TaskQueue tasks;
    for (int round = 0; round < 4; ++round) {
        std::vector<Heard> heard;
        ChannelOutlet outlet;
        outlet.post = [&tasks](std::function<void()> task) { tasks.Post(std::move(task)); };
        outlet.deliver = [&heard](int kind, int pos, int len) {
            heard.push_back({kind, pos, len});
        };
        auto channel = std::make_unique<clsmactts>(std::move(outlet));
        ASSERT_NE(channel->voices, nullptr);
        ASSERT_GT(channel->voices->count, 0);
        channel->SetRate(10);
        // Alternate rounds end mid-sentence and at the end of the text.
        channel->Speak("One two three four five six seven eight nine ten.", clsmactts::kAsWritten);
        const int word = VoxKindOf(ReadingEvent::Word), end = VoxKindOf(ReadingEvent::End);
        ASSERT_TRUE(tasks.RunUntil([&] {
            for (const Heard& h : heard)
                if (h.kind == (round % 2 ? end : word)) return true;
            return false;
        })) << "round "
            << round;
        EXPECT_EQ(heard.front().kind, word);
        EXPECT_EQ(heard.front().pos, 0);
        EXPECT_EQ(heard.front().len, 3);
        channel->Shutdown();
        EXPECT_TRUE(channel->IsShutDown());
        // What the channel's threads posted before they were joined finds it shut: not delivered.
        const size_t before = heard.size();
        tasks.Drain();
        EXPECT_EQ(heard.size(), before);
        // A channel shut down does nothing, without failing.
        channel->Speak("Nothing more.", 0);
        channel->Pause();
        channel->Resume();
        channel->Stop();
        EXPECT_EQ(channel->SpeakingGeneration(), 0u);
        channel.reset();
        tasks.Drain();
        EXPECT_EQ(heard.size(), before);
    }
}

TEST(ChannelLifetime, TheProgramsChannelStaysInPlaceSilentOnceStopped) {
    std::vector<Heard> heard;
    TaskQueue tasks;
    ChannelOutlet outlet;
    outlet.post = [&tasks](std::function<void()> task) { tasks.Post(std::move(task)); };
    outlet.deliver = [&heard](int kind, int pos, int len) { heard.push_back({kind, pos, len}); };
    StartSpeechChannel(std::move(outlet));
    clsmactts* first = &clsvoice();
    const int voices = clsvoice().voices->count;
    // Made once: a second start keeps the first channel.
    StartSpeechChannel(ChannelOutlet());
    EXPECT_EQ(&clsvoice(), first);
    clsvoice().Speak("Stop me.", 0);
    StopSpeechChannel();
    EXPECT_EQ(&clsvoice(), first) << "asked after the end, the channel is not made again";
    EXPECT_TRUE(clsvoice().IsShutDown());
    EXPECT_EQ(clsvoice().voices->count, voices);
    clsvoice().Speak("Nobody hears this.", 0);
    tasks.Drain();
    EXPECT_TRUE(heard.empty());
}

}  // namespace
