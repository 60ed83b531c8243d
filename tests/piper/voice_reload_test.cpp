// Piper voices installed and removed while the speech channel runs: the channel's list takes
// them in without a restart, each voice keeps its identity while positions move, and a voice
// that joined reads. The real piper-tts, onnxruntime and voices, the silent sink keeping time.
#include <gtest/gtest.h>

#include <chrono>
#include <condition_variable>
#include <cstdio>
#include <deque>
#include <filesystem>
#include <mutex>
#include <string>

#include "platform/piper/piper_voice_store.h"
#include "speech/clsmactts.h"
#include "tests/piper/piper_test_data.h"
#include "tests/support/private_speechd.h"

namespace fs = std::filesystem;

namespace {

const char kLjspeech[] = "en_US-ljspeech-medium";
const char kJohn[] = "en_US-john-medium";
const wxString kLjspeechName =
    wxString::FromUTF8("Piper \u2014 English (United States), ljspeech, medium");
const wxString kJohnName = wxString::FromUTF8("Piper \u2014 English (United States), john, medium");

// The channel's thread: tasks it posts run here when the test waits.
struct Outlet {
    std::mutex mutex;
    std::condition_variable cv;
    std::deque<std::function<void()>> tasks;
    std::vector<std::pair<int, int>> words;
    int ends = 0;

    ChannelOutlet Make() {
        ChannelOutlet outlet;
        outlet.post = [this](std::function<void()> task) {
            std::lock_guard<std::mutex> lock(mutex);
            tasks.push_back(std::move(task));
            cv.notify_all();
        };
        outlet.deliver = [this](int kind, int pos, int len) {
            if (kind == 1) words.push_back({pos, len});
            if (kind == 2) ++ends;
        };
        return outlet;
    }

    // Runs posted tasks until `done` holds; false after three minutes (a hang).
    bool RunUntil(const std::function<bool()>& done) {
        const auto deadline = std::chrono::steady_clock::now() + std::chrono::minutes(3);
        while (!done()) {
            std::unique_lock<std::mutex> lock(mutex);
            if (!cv.wait_until(lock, deadline, [&] { return !tasks.empty(); })) return false;
            std::function<void()> task = std::move(tasks.front());
            tasks.pop_front();
            lock.unlock();
            task();
        }
        return true;
    }
};

class VoiceReloadTest : public ::testing::Test {
  protected:
    // One channel for the whole run (espeak-ng is one engine per process), made while the
    // test's voice folder is still empty.
    static void SetUpTestSuite() {
        // The system's voices come from a speech-dispatcher of the test's own.
        service_ = new PrivateSpeechDispatcher;
        std::string error;
        service_started_ = service_->Start(&error);
        if (!service_started_) std::fprintf(stderr, "%s\n", error.c_str());
        data_ = new PiperTestData;
        outlet_ = new Outlet;
        channel_ = new clsmactts(outlet_->Make());
    }
    static void TearDownTestSuite() {
        channel_->Shutdown();
        delete channel_;
        delete outlet_;
        delete data_;
        service_->Stop();
        delete service_;
    }

    // Reloads and waits for the list to be rebuilt.
    VoiceReload Reload() {
        bool back = false;
        VoiceReload got;
        channel_->ReloadEngineVoices([&](const VoiceReload& reload) {
            got = reload;
            back = true;
        });
        EXPECT_TRUE(outlet_->RunUntil([&] { return back; }));
        return got;
    }

    static int Position(const wxString& name) {
        for (const VoiceInfo& v : channel_->voices->entries)
            if (v.name == name) return v.index;
        return -1;
    }

    static void Uninstall(const std::string& key) {
        ASSERT_TRUE(PiperVoiceStore::Remove(key).Ok());
    }

    // Reads `text` with the voice at `index`; the words heard.
    std::vector<wxString> Read(int index, const wxString& text) {
        outlet_->words.clear();
        outlet_->ends = 0;
        channel_->SetVoice(index);
        channel_->Speak(text, clsmactts::kAsWritten);
        EXPECT_TRUE(outlet_->RunUntil([&] { return outlet_->ends > 0; }));
        std::vector<wxString> heard;
        for (auto [pos, len] : outlet_->words) heard.push_back(text.Mid(pos, len));
        return heard;
    }

    static PiperTestData* data_;
    static Outlet* outlet_;
    static clsmactts* channel_;
    static PrivateSpeechDispatcher* service_;
    static bool service_started_;
};

PrivateSpeechDispatcher* VoiceReloadTest::service_ = nullptr;
bool VoiceReloadTest::service_started_ = false;
PiperTestData* VoiceReloadTest::data_ = nullptr;
Outlet* VoiceReloadTest::outlet_ = nullptr;
clsmactts* VoiceReloadTest::channel_ = nullptr;

TEST_F(VoiceReloadTest, VoicesJoinAndLeaveTheListKeepingWhoIsWhoAsPositionsMove) {
    const int before = channel_->voices->count;
    ASSERT_GT(before, 100) << "espeak-ng and Flite voices are listed";
    ASSERT_EQ(Position(kLjspeechName), -1) << "no Piper voice yet";

    // Nothing changed: every voice stays where it was.
    VoiceReload same = Reload();
    ASSERT_EQ(same.moved.size(), static_cast<size_t>(before));
    for (int i = 0; i < before; ++i) EXPECT_EQ(same.Moved(i), i);

    // The first Piper voice: the engine that had nothing to say at start-up joins in, after
    // the voices that were there.
    data_->CopyVoice(kLjspeech, kLjspeech, true);
    VoiceReload joined = Reload();
    ASSERT_EQ(channel_->voices->count, before + 1);
    EXPECT_EQ(Position(kLjspeechName), before);
    EXPECT_EQ(joined.before.count, before);
    for (int i = 0; i < before; ++i) EXPECT_EQ(joined.Moved(i), i);
    for (int i = 0; i < channel_->voices->count; ++i)
        EXPECT_EQ(channel_->voices->entries[static_cast<size_t>(i)].index, i);

    // john sorts before ljspeech: ljspeech moves one down and is still ljspeech.
    const int ljspeech = Position(kLjspeechName);
    data_->CopyVoice(kJohn, kJohn, true);
    VoiceReload moved = Reload();
    EXPECT_EQ(Position(kJohnName), ljspeech);
    EXPECT_EQ(Position(kLjspeechName), ljspeech + 1);
    EXPECT_EQ(moved.Moved(ljspeech), ljspeech + 1);
    EXPECT_EQ(moved.before.entries[static_cast<size_t>(ljspeech)].name, kLjspeechName);

    // Removed: the voice is gone from the list and its old place maps to nothing.
    Uninstall(kLjspeech);
    VoiceReload gone = Reload();
    EXPECT_EQ(Position(kLjspeechName), -1);
    EXPECT_EQ(gone.Moved(ljspeech + 1), -1);
    EXPECT_EQ(gone.Moved(ljspeech), ljspeech) << "john stays";
    EXPECT_EQ(gone.Moved(-1), -1);
    EXPECT_EQ(gone.Moved(channel_->voices->count + 5), -1);
    Uninstall(kJohn);
    Reload();
    EXPECT_EQ(channel_->voices->count, before);
}

TEST_F(VoiceReloadTest, AVoiceInstalledWhileRunningReadsWithItsWordsMarked) {
    data_->CopyVoice(kLjspeech, kLjspeech, true);
    Reload();
    const int index = Position(kLjspeechName);
    ASSERT_GE(index, 0);
    EXPECT_FALSE(channel_->SpeaksAloudOnly(index));
    const std::vector<wxString> heard = Read(index, "A voice that came while running.");
    const std::vector<wxString> all = {"A", "voice", "that", "came", "while", "running"};
    EXPECT_EQ(heard, all);
    Uninstall(kLjspeech);
    Reload();
}

TEST_F(VoiceReloadTest, AReloadAskedForDuringAReadingLetsItReadToItsEnd) {
    const int espeak = 0;
    const wxString text = "One two three four five six seven eight nine ten.";
    outlet_->words.clear();
    outlet_->ends = 0;
    channel_->SetVoice(espeak);
    channel_->Speak(text, clsmactts::kAsWritten);
    ASSERT_TRUE(outlet_->RunUntil([&] { return !outlet_->words.empty(); }));
    data_->CopyVoice(kJohn, kJohn, true);
    bool back = false;
    channel_->ReloadEngineVoices([&](const VoiceReload&) { back = true; });
    ASSERT_TRUE(outlet_->RunUntil([&] { return back && outlet_->ends > 0; }));
    EXPECT_EQ(outlet_->words.size(), 10u) << "every word of the reading was heard";
    EXPECT_GE(Position(kJohnName), 0);
    Uninstall(kJohn);
    Reload();
}

// The system's voices are said by a reader of their own: a reload lists the engines' voices
// again before them, and each of them is still itself, the chosen one still chosen.
TEST_F(VoiceReloadTest, TheSystemsVoicesStayAfterTheEnginesAndKeepWhoIsWho) {
    ASSERT_TRUE(service_started_);
    channel_->WaitForLateVoices(600);
    const int before = channel_->voices->count;
    int first_system = -1;
    for (int i = 0; i < before && first_system < 0; ++i)
        if (channel_->SpeaksAloudOnly(i)) first_system = i;
    ASSERT_GE(first_system, 0) << "the system's voices are listed";
    const int last = before - 1;
    const VoiceList old = *channel_->voices;
    channel_->SetVoice(last);

    data_->CopyVoice(kJohn, kJohn, true);
    const VoiceReload joined = Reload();
    ASSERT_EQ(channel_->voices->count, before + 1);
    EXPECT_EQ(Position(kJohnName), first_system) << "before the system's voices";
    EXPECT_FALSE(channel_->SpeaksAloudOnly(first_system));
    for (int i = 0; i < first_system; ++i) EXPECT_EQ(joined.Moved(i), i);
    for (int i = first_system; i < before; ++i) {
        ASSERT_EQ(joined.Moved(i), i + 1) << i;
        EXPECT_EQ(channel_->voices->entries[static_cast<size_t>(i + 1)].name,
                  old.entries[static_cast<size_t>(i)].name);
        EXPECT_TRUE(channel_->SpeaksAloudOnly(i + 1)) << i;
    }
    EXPECT_EQ(channel_->LastVoice(), last + 1) << "the chosen system voice is still chosen";

    Uninstall(kJohn);
    const VoiceReload gone = Reload();
    EXPECT_EQ(gone.Moved(first_system), -1);
    EXPECT_EQ(gone.Moved(last + 1), last);
    EXPECT_EQ(channel_->LastVoice(), last);
    ASSERT_EQ(channel_->voices->count, before);
    for (int i = 0; i < before; ++i)
        EXPECT_EQ(channel_->voices->entries[static_cast<size_t>(i)].name,
                  old.entries[static_cast<size_t>(i)].name);
}

}  // namespace
