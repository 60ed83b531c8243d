// The relay over two real readers of both kinds: the speech worker (espeak-ng, samples into the
// silent sink) and a reader of a service that speaks aloud by itself (a private
// speech-dispatcher, audio into a PulseAudio null sink). Both go through the relay's one path,
// and every number either of them or the relay hands out comes from one source.
#include <gtest/gtest.h>

#include <algorithm>
#include <chrono>
#include <condition_variable>
#include <deque>
#include <memory>
#include <mutex>
#include <string>
#include <thread>
#include <vector>

#include "platform/espeak/espeak_engine.h"
#include "platform/speechd/speechd_speech.h"
#include "speech/generation_source.h"
#include "speech/reading_relay.h"
#include "speech/speech_plan.h"
#include "speech/speech_worker.h"
#include "speech/system_reader.h"
#include "speech/word_tokens.h"
#include "speech/worker_reader.h"
#include "tests/support/private_speechd.h"

namespace {

constexpr int kEngines = 0;  // the worker's place among the relay's readers
constexpr int kService = 1;

// A notification as one reader sent it.
struct Notice {
    int reader;
    uint64_t generation;
    ReadingEvent event;
    int pos, len;
};

// The readers' notifications, waiting for the test's thread, which plays the GUI thread.
class Inbox {
  public:
    SpeechWorker::Notify For(int reader) {
        return [this, reader](uint64_t generation, ReadingEvent event, int pos, int len) {
            std::lock_guard<std::mutex> lock(mutex_);
            waiting_.push_back({reader, generation, event, pos, len});
            cv_.notify_all();
        };
    }
    // The next notification; false when none comes for a long time (a hang).
    bool Next(Notice* notice) {
        std::unique_lock<std::mutex> lock(mutex_);
        if (!cv_.wait_for(lock, std::chrono::seconds(120), [&] { return !waiting_.empty(); }))
            return false;
        *notice = waiting_.front();
        waiting_.pop_front();
        return true;
    }

  private:
    std::mutex mutex_;
    std::condition_variable cv_;
    std::deque<Notice> waiting_;
};

const char32_t kEspeakTag[] = U"English (America)";

class RelayReaders : public ::testing::Test {
  protected:
    static void SetUpTestSuite() {
        service_ = new PrivateSpeechDispatcher;
        std::string error;
        started_ = service_->Start(&error);
        if (!started_) {
            std::fprintf(stderr, "%s\n", error.c_str());
            return;
        }
        generations_ = std::make_shared<GenerationSource>();
        inbox_ = new Inbox;
        // espeak-ng is one engine per process: one worker for the whole suite.
        worker_ = new SpeechWorker(CreateEspeakEngine(), inbox_->For(kEngines), 2000, generations_);
        worker_->SetWordsPerMinute(360);
        speaker_ =
            new SystemReader(inbox_->For(kService), ConnectSpeechDispatcher, 60, generations_);
        speaker_->Start(nullptr);
        speaker_->WaitUntilListed(600);
        engines_ = new WorkerReader(worker_);
    }
    static void TearDownTestSuite() {
        delete engines_;
        delete speaker_;
        delete worker_;
        delete inbox_;
        if (service_) {
            service_->Stop();
            EXPECT_FALSE(service_->AnyRunning());
        }
        delete service_;
    }
    void SetUp() override {
        ASSERT_TRUE(started_);
        const std::vector<SystemVoice> voices = speaker_->Voices();
        for (size_t i = 0; i < voices.size(); ++i)
            if (voices[i].module == "espeak-ng" && voices[i].name == "English (America)")
                service_voice_ = std::to_string(i);
        ASSERT_FALSE(service_voice_.empty()) << "the service lists no espeak-ng voice";
        speaker_->SetSpeed(10);
        relay_ = std::make_unique<ReadingRelay>(
            std::vector<SegmentReader*>{engines_, speaker_},
            [this](const std::u32string& name) { return Classify(name); }, generations_);
    }
    void TearDown() override {
        if (relay_) relay_->Stop();
    }

    // "Service" names the service's voice; the worker's own voices it follows itself.
    VoiceTarget Classify(const std::u32string& name) const {
        VoiceTarget voice;
        if (name == U"Service") {
            voice.reader = kService;
            voice.voice = service_voice_;
        } else if (worker_->KnowsVoice(name)) {
            voice.reader = kEngines;
        }
        return voice;
    }
    static VoiceTarget EspeakVoice() { return {kEngines, "gmw/en-US"}; }
    VoiceTarget ServiceVoice() const { return {kService, service_voice_}; }

    // Hands every notification to the relay until the reading's end goes through; what went
    // through, in order. `on_word` runs after each word that went through.
    std::vector<Notice> Read(const std::function<void(const Notice&)>& on_word = nullptr) {
        std::vector<Notice> through;
        Notice notice{};
        while (inbox_->Next(&notice)) {
            if (!relay_->Take(notice.generation, notice.event, notice.pos, notice.len)) continue;
            through.push_back(notice);
            if (notice.event == ReadingEvent::End) return through;
            if (on_word) on_word(notice);
        }
        ADD_FAILURE() << "the reading never ended";
        return through;
    }

    static PrivateSpeechDispatcher* service_;
    static bool started_;
    static std::shared_ptr<GenerationSource> generations_;
    static Inbox* inbox_;
    static SpeechWorker* worker_;
    static SystemReader* speaker_;
    static WorkerReader* engines_;
    std::string service_voice_;
    std::unique_ptr<ReadingRelay> relay_;
};

PrivateSpeechDispatcher* RelayReaders::service_ = nullptr;
bool RelayReaders::started_ = false;
std::shared_ptr<GenerationSource> RelayReaders::generations_;
Inbox* RelayReaders::inbox_ = nullptr;
SpeechWorker* RelayReaders::worker_ = nullptr;
SystemReader* RelayReaders::speaker_ = nullptr;
WorkerReader* RelayReaders::engines_ = nullptr;

// The words of a text that a plan of it says, as (position, length).
std::vector<std::pair<int, int>> PlanWords(const SpeechPlan& plan) {
    std::vector<std::pair<int, int>> out;
    for (const SpeechStep& step : plan.steps) {
        if (step.kind != SpeechStep::Kind::Say) continue;
        for (const WordSpan& w : TokenizeWords(step.text)) {
            int start = 0, end = 0;
            if (step.ToSource(w.start, w.length, &start, &end)) out.push_back({start, end - start});
        }
    }
    return out;
}

std::vector<std::pair<int, int>> Words(const std::vector<Notice>& through) {
    std::vector<std::pair<int, int>> out;
    for (const Notice& n : through)
        if (n.event == ReadingEvent::Word) out.push_back({n.pos, n.len});
    return out;
}

TEST_F(RelayReaders, SpeakerTagsHandTheReadingToEitherKindOfReaderAndBack) {
    const std::u32string text = U"One two three. \\Vce=Speaker=Service\\ Four five six. " +
                                std::u32string(U"\\Vce=Speaker=") + kEspeakTag + U"\\ Seven eight.";
    const auto plan = std::make_shared<const SpeechPlan>(BuildSpeechPlan(text, {}, PlanOptions()));
    relay_->SetUserVoice(EspeakVoice());
    const uint64_t reading = relay_->Speak(plan);
    const std::vector<Notice> through = Read();
    ASSERT_FALSE(through.empty());
    EXPECT_EQ(Words(through), PlanWords(*plan));
    const int four = static_cast<int>(text.find(U"Four"));
    const int seven = static_cast<int>(text.find(U"Seven"));
    for (const Notice& n : through) {
        if (n.event != ReadingEvent::Word) continue;
        const int expected = n.pos >= four && n.pos < seven ? kService : kEngines;
        EXPECT_EQ(n.reader, expected) << "word at " << n.pos;
        // A reader's numbers are never the reading's own.
        EXPECT_NE(n.generation, reading);
    }
    // One end, the last segment's, and nothing after it.
    EXPECT_EQ(std::count_if(through.begin(), through.end(),
                            [](const Notice& n) { return n.event == ReadingEvent::End; }),
              1);
    EXPECT_EQ(through.back().reader, kEngines);
    EXPECT_EQ(relay_->Speaking(), -1);
    EXPECT_EQ(relay_->Generation(), reading);
}

TEST_F(RelayReaders, AVoiceChosenWhileReadingTakesOverAtTheNextWordInEitherDirection) {
    const std::u32string text =
        U"Parlance reads the text aloud, and the word being spoken is marked on the screen while "
        U"the rest of the sentence waits its turn.";
    const auto plan = std::make_shared<const SpeechPlan>(BuildSpeechPlan(text, {}, PlanOptions()));
    struct Case {
        VoiceTarget from, to;
        int from_reader, to_reader;
    };
    const std::vector<Case> cases = {{EspeakVoice(), ServiceVoice(), kEngines, kService},
                                     {ServiceVoice(), EspeakVoice(), kService, kEngines}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.from_reader);
        relay_->SetUserVoice(c.from);
        relay_->Speak(plan);
        int heard = 0;
        const std::vector<Notice> through = Read([&](const Notice&) {
            if (++heard == 3) relay_->SetUserVoice(c.to);
        });
        // No word lost or said twice: the word about to be heard goes to the new reader.
        EXPECT_EQ(Words(through), PlanWords(*plan));
        ASSERT_GT(through.size(), 4u);
        for (size_t i = 0; i < 3; ++i) EXPECT_EQ(through[i].reader, c.from_reader) << i;
        for (size_t i = 4; i < through.size(); ++i) EXPECT_EQ(through[i].reader, c.to_reader) << i;
    }
}

TEST_F(RelayReaders, NothingOfAStoppedReadingGoesThroughWhicheverReaderSaidIt) {
    for (const VoiceTarget& voice : {EspeakVoice(), ServiceVoice()}) {
        SCOPED_TRACE(voice.reader);
        relay_->SetUserVoice(voice);
        relay_->Speak(std::make_shared<const SpeechPlan>(
            PlainSpeechPlan(U"Words that are stopped before their end, long before it.")));
        Notice notice{};
        bool word = false;
        while (!word && inbox_->Next(&notice))
            word = relay_->Take(notice.generation, notice.event, notice.pos, notice.len) &&
                   notice.event == ReadingEvent::Word;
        ASSERT_TRUE(word);
        relay_->Stop();
        EXPECT_EQ(relay_->Speaking(), -1);
        // The next reading runs to its end: anything late of the stopped one is there by then,
        // and none of it goes through.
        const std::u32string next = U"Two words.";
        relay_->Speak(std::make_shared<const SpeechPlan>(PlainSpeechPlan(next)));
        const std::vector<Notice> through = Read();
        EXPECT_EQ(Words(through), PlanWords(PlainSpeechPlan(next)));
        for (const Notice& n : through) EXPECT_EQ(n.reader, voice.reader);
    }
}

TEST_F(RelayReaders, GenerationsOfEveryReaderAreUniqueAndIncreasing) {
    // Readers and the relay asked in turns: each number is larger than every one before it,
    // whoever handed it out.
    std::vector<uint64_t> numbers;
    numbers.push_back(worker_->Speak(PlainSpeechPlan(U"one")));
    numbers.push_back(speaker_->Speak(PlainSpeechPlan(U"two")));
    numbers.push_back(relay_->Speak(std::make_shared<const SpeechPlan>(PlainSpeechPlan(U"x"))));
    worker_->Stop();
    numbers.push_back(worker_->Generation());
    speaker_->Stop();
    numbers.push_back(speaker_->Generation());
    numbers.push_back(relay_->Stop());
    numbers.push_back(
        engines_->Speak(std::make_shared<const SpeechPlan>(PlainSpeechPlan(U"y")), std::string()));
    numbers.push_back(
        speaker_->Speak(std::make_shared<const SpeechPlan>(PlainSpeechPlan(U"z")), "0"));
    numbers.push_back(relay_->Stop());
    for (size_t i = 1; i < numbers.size(); ++i)
        EXPECT_GT(numbers[i], numbers[i - 1]) << "number " << i;
    EXPECT_EQ(generations_->Last(), numbers.back());
}

TEST(GenerationSource, NumbersTakenFromManyThreadsAreEachHandedOutOnce) {
    GenerationSource source;
    EXPECT_EQ(source.Last(), 0u);
    constexpr int kThreads = 4;
    constexpr int kEach = 20000;
    std::vector<std::vector<uint64_t>> taken(kThreads);
    std::vector<std::thread> threads;
    threads.reserve(kThreads);
    for (int t = 0; t < kThreads; ++t)
        threads.emplace_back([&source, &taken, t] {
            uint64_t last = 0;
            for (int i = 0; i < kEach; ++i) {
                const uint64_t n = source.Next();
                // Within one thread, later numbers are larger.
                if (n <= last) ADD_FAILURE() << n << " after " << last;
                last = n;
                taken[static_cast<size_t>(t)].push_back(n);
            }
        });
    for (std::thread& t : threads) t.join();
    std::vector<uint64_t> all;
    for (const auto& some : taken) all.insert(all.end(), some.begin(), some.end());
    std::sort(all.begin(), all.end());
    ASSERT_EQ(all.size(), static_cast<size_t>(kThreads * kEach));
    for (size_t i = 0; i < all.size(); ++i) ASSERT_EQ(all[i], i + 1);
    EXPECT_EQ(source.Last(), all.back());
}

}  // namespace
