#include <gtest/gtest.h>

#include <chrono>
#include <future>
#include <numeric>
#include <thread>

#include "speech/audio_queue.h"

namespace {

std::vector<short> Ramp(int n, short from = 1) {
    std::vector<short> v(n);
    std::iota(v.begin(), v.end(), from);
    return v;
}

TEST(AudioQueue, WordsFallDueWhenTheirFirstSampleIsHeardAndTheEndWhenAllIs) {
    AudioQueue queue(100);
    queue.Reset(1);
    queue.AddMark(1, {0, AudioMark::Kind::Word, 0, 5});
    queue.AddMark(1, {40, AudioMark::Kind::Word, 6, 4});
    std::vector<short> audio = Ramp(60);
    ASSERT_EQ(queue.Push(1, audio.data(), audio.size(), nullptr), 60u);
    queue.AddMark(1, {60, AudioMark::Kind::End, 0, 0});
    uint64_t gen = 0;
    EXPECT_TRUE(queue.TakeHeard(&gen).empty());
    short out[100];
    EXPECT_EQ(queue.Pull(out, 40), 40u);
    EXPECT_EQ(out[39], 40);
    auto due = queue.TakeHeard(&gen);
    ASSERT_EQ(due.size(), 1u);
    EXPECT_EQ(due[0].pos, 0);
    EXPECT_EQ(gen, 1u);
    EXPECT_EQ(queue.Pull(out, 100), 20u);
    due = queue.TakeHeard(&gen);
    ASSERT_EQ(due.size(), 2u);
    EXPECT_EQ(due[1].kind, AudioMark::Kind::End);
}

TEST(AudioQueue, LatencyDelaysMarksUntilSilencePushesTheLastSamplesThrough) {
    AudioQueue queue(100);
    queue.Reset(1);
    queue.SetLatencyFrames(30);
    std::vector<short> audio = Ramp(50);
    queue.Push(1, audio.data(), audio.size(), nullptr);
    queue.AddMark(1, {20, AudioMark::Kind::Word, 3, 3});
    queue.AddMark(1, {50, AudioMark::Kind::End, 0, 0});
    short out[100];
    uint64_t gen = 0;
    queue.Pull(out, 40);  // heard up to 10
    EXPECT_TRUE(queue.TakeHeard(&gen).empty());
    queue.Pull(out, 10);  // heard up to 20: the word's first sample is not heard yet
    EXPECT_TRUE(queue.TakeHeard(&gen).empty());
    queue.Pull(out, 10);  // 10 frames of silence: heard up to 30
    EXPECT_EQ(queue.TakeHeard(&gen).size(), 1u);
    queue.Pull(out, 20);  // 30 frames of silence: everything heard
    EXPECT_EQ(queue.TakeHeard(&gen).size(), 1u);
}

TEST(AudioQueue, ResetRefusesTheOldGenerationsAudioAndMarks) {
    AudioQueue queue(100);
    queue.Reset(1);
    std::vector<short> audio = Ramp(30);
    queue.Push(1, audio.data(), audio.size(), nullptr);
    queue.AddMark(1, {10, AudioMark::Kind::Word, 0, 1});
    queue.Reset(2);
    EXPECT_EQ(queue.Push(1, audio.data(), audio.size(), nullptr), 0u);
    queue.AddMark(1, {10, AudioMark::Kind::Word, 0, 1});
    short out[100];
    EXPECT_EQ(queue.Pull(out, 100), 0u);
    uint64_t gen = 0;
    EXPECT_TRUE(queue.TakeHeard(&gen).empty());
    EXPECT_EQ(gen, 2u);
}

TEST(AudioQueue, PushWaitsWhileFullAndStopsForANewGeneration) {
    AudioQueue queue(10);
    queue.Reset(1);
    std::vector<short> audio = Ramp(25);
    size_t taken = 0;
    std::thread producer([&] { taken = queue.Push(1, audio.data(), audio.size(), nullptr); });
    short out[10];
    size_t pulled = 0;
    while (pulled < 15) pulled += queue.Pull(out, 5);
    // With 15 samples pulled and room for 10 more, the producer has pushed between 15 and 25.
    // Reset must also wake a waiting Push, or the join would hang.
    queue.Reset(2);
    producer.join();
    EXPECT_GE(taken, 15u);
    EXPECT_LE(taken, 25u);
}

TEST(AudioQueue, PauseHoldsAtTheNextWordAndResumeGoesOn) {
    AudioQueue queue(100);
    queue.Reset(1);
    std::vector<short> audio = Ramp(60);
    queue.AddMark(1, {0, AudioMark::Kind::Word, 0, 2});
    queue.AddMark(1, {30, AudioMark::Kind::Word, 3, 2});
    queue.Push(1, audio.data(), audio.size(), nullptr);
    short out[100];
    queue.Pull(out, 10);
    queue.Pause();
    EXPECT_EQ(queue.Pull(out, 100), 20u);  // the rest of the first word
    EXPECT_EQ(queue.Pull(out, 100), 0u);
    uint64_t gen = 0;
    EXPECT_EQ(queue.TakeHeard(&gen).size(), 1u);  // the second word is not heard
    queue.Resume();
    EXPECT_EQ(queue.Pull(out, 100), 30u);
    EXPECT_EQ(out[0], 31);
    EXPECT_EQ(queue.TakeHeard(&gen).size(), 1u);
}

TEST(AudioQueue, PauseHoldsBeforeASilenceAndResumePlaysIt) {
    // A word from 0, a silence from 20, the next word from 50.
    AudioQueue queue(100);
    queue.Reset(1);
    std::vector<short> audio = Ramp(60);
    queue.AddMark(1, {0, AudioMark::Kind::Word, 0, 2});
    queue.AddMark(1, {20, AudioMark::Kind::PausePoint, 0, 0});
    queue.AddMark(1, {50, AudioMark::Kind::Word, 3, 2});
    queue.Push(1, audio.data(), audio.size(), nullptr);
    short out[100];
    queue.Pull(out, 10);
    queue.Pause();
    EXPECT_EQ(queue.Pull(out, 100), 10u);  // the rest of the word, none of the silence
    EXPECT_EQ(queue.Pull(out, 100), 0u);
    // A cut for a new rate goes to the next word, past the silence's mark.
    AudioMark word;
    ASSERT_TRUE(queue.CutAtNextWord(1, &word));
    EXPECT_EQ(word.pos, 3);
    queue.Resume();
    EXPECT_EQ(queue.Pull(out, 100), 30u);  // the silence up to the cut
    EXPECT_EQ(out[0], 21);
}

TEST(AudioQueue, APauseIsHeldOnceItsAudioIsHeardAndItsMarksTakenEachPauseWithANumber) {
    AudioQueue queue(100);
    queue.Reset(7);
    queue.SetLatencyFrames(10);
    std::vector<short> audio = Ramp(60);
    queue.AddMark(7, {0, AudioMark::Kind::Word, 0, 2});
    queue.AddMark(7, {30, AudioMark::Kind::Word, 3, 2});
    queue.Push(7, audio.data(), audio.size(), nullptr);
    short out[100];
    uint64_t gen = 0;
    EXPECT_EQ(queue.HeldPause(&gen), 0u) << "no pause asked for";
    queue.Pull(out, 10);
    queue.Pause();
    EXPECT_EQ(queue.Pauses(), 1u);
    EXPECT_EQ(queue.HeldPause(&gen), 0u) << "the word is still playing";
    EXPECT_EQ(queue.Pull(out, 100), 20u);
    EXPECT_EQ(queue.HeldPause(&gen), 0u) << "its last samples are not heard yet";
    EXPECT_EQ(queue.Pull(out, 5), 0u);
    EXPECT_EQ(queue.HeldPause(&gen), 0u) << "half the latency of silence";
    EXPECT_EQ(queue.Pull(out, 5), 0u);
    EXPECT_EQ(queue.HeldPause(&gen), 0u) << "the first word's mark is not taken yet";
    EXPECT_EQ(queue.TakeHeard(&gen).size(), 1u);
    gen = 0;
    EXPECT_EQ(queue.HeldPause(&gen), 1u);
    EXPECT_EQ(gen, 7u);
    queue.Resume();
    EXPECT_EQ(queue.HeldPause(&gen), 0u);
    // The next pause has the next number, and is held before the end.
    queue.AddMark(7, {60, AudioMark::Kind::Word, 6, 2});
    std::vector<short> more = Ramp(20, 61);
    queue.Push(7, more.data(), more.size(), nullptr);
    queue.Pause();
    EXPECT_EQ(queue.Pauses(), 2u);
    EXPECT_EQ(queue.Pull(out, 100), 30u);
    EXPECT_EQ(queue.Pull(out, 100), 0u);
    EXPECT_EQ(queue.TakeHeard(&gen).size(), 1u);
    EXPECT_EQ(queue.HeldPause(&gen), 2u);
    // A new text ends the pause.
    queue.Reset(8);
    EXPECT_EQ(queue.HeldPause(&gen), 0u);
}

TEST(AudioQueue, CutAtNextWordDropsTheAudioFromTheFirstWordNotYetPlaying) {
    AudioQueue queue(100);
    queue.Reset(1);
    std::vector<short> audio = Ramp(60);
    queue.AddMark(1, {0, AudioMark::Kind::Word, 0, 2});
    queue.AddMark(1, {20, AudioMark::Kind::Word, 3, 2});
    queue.AddMark(1, {40, AudioMark::Kind::Word, 6, 2});
    queue.Push(1, audio.data(), audio.size(), nullptr);
    short out[100];
    queue.Pull(out, 25);
    AudioMark word;
    ASSERT_TRUE(queue.CutAtNextWord(1, &word));
    EXPECT_EQ(word.pos, 6);
    EXPECT_EQ(queue.WriteIndex(), 40);
    EXPECT_EQ(queue.Pull(out, 100), 15u);
    EXPECT_FALSE(queue.CutAtNextWord(1, &word));
}

// The output's callback must not wait while the synthesis thread is inside Push: here the
// producer stands still in its interrupt check (as a slow machine might stall it anywhere in
// Push), and the output still gets the queued audio.
TEST(AudioQueue, PullGoesOnWhileTheProducerStandsStillInsidePush) {
    AudioQueue queue(100);
    queue.Reset(1);
    std::vector<short> audio = Ramp(40);
    ASSERT_EQ(queue.Push(1, audio.data(), audio.size(), nullptr), 40u);
    std::promise<void> inside, pulled;
    std::shared_future<void> pulled_done = pulled.get_future().share();
    std::thread producer([&] {
        bool first = true;
        queue.Push(1, audio.data(), audio.size(), [&] {
            if (first) {
                first = false;
                inside.set_value();
                pulled_done.wait();
            }
            return false;
        });
    });
    inside.get_future().wait();
    std::future<size_t> got = std::async(std::launch::async, [&] {
        short out[100];
        return queue.Pull(out, 100);
    });
    // A Pull that waits for the producer never returns: the cap only ends a failing run.
    const bool returned = got.wait_for(std::chrono::seconds(60)) == std::future_status::ready;
    pulled.set_value();
    producer.join();
    ASSERT_TRUE(returned);
    EXPECT_EQ(got.get(), 40u);
    EXPECT_EQ(queue.Underruns(), 0u);
}

// Audio pushed while the output pulls arrives whole and in order, with no underrun while nothing
// else holds the queue for long.
TEST(AudioQueue, AudioPushedWhileTheOutputPullsArrivesWholeAndInOrder) {
    AudioQueue queue(64);
    queue.Reset(1);
    const int total = 20000;
    std::vector<short> audio(total);
    for (int i = 0; i < total; ++i) audio[static_cast<size_t>(i)] = static_cast<short>(i % 30000);
    std::thread producer([&] {
        for (int at = 0; at < total; at += 50)
            queue.Push(1, audio.data() + at, static_cast<size_t>(std::min(50, total - at)),
                       nullptr);
    });
    std::vector<short> heard;
    short out[37];
    while (static_cast<int>(heard.size()) < total) {
        const size_t n = queue.Pull(out, 37);
        heard.insert(heard.end(), out, out + n);
        if (n == 0) std::this_thread::yield();
    }
    producer.join();
    EXPECT_EQ(heard, audio);
}

}  // namespace
