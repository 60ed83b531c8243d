// One reading in the voices of both readers: eSpeak NG and Flite through the speech worker (silent
// sink), the system's voices through a private speech-dispatcher (espeak-ng and Flite modules,
// audio into a PulseAudio null sink). Speaker tags and a voice chosen while reading switch
// between them; what g_parent receives is checked word by word.
#include <gtest/gtest.h>

#include <functional>
#include <memory>
#include <ostream>
#include <string>
#include <vector>

#include <wx/frame.h>

#include "platform/utf8.h"
#include "speech/clsmactts.h"
#include "speech/reading_plan.h"
#include "speech/speech_plan.h"
#include "ui/common/vox_delivery.h"
#include "speech/word_tokens.h"
#include "tests/support/gui_test.h"
#include "tests/support/private_speechd.h"

namespace {

// One notification as g_parent got it, with the reading it belongs to and the reader that said
// it.
struct Got {
    int kind = 0;
    int pos = 0;
    int len = 0;
    uint64_t generation = 0;
    bool system = false;
};

class Listener : public wxFrame {
  public:
    Listener() : wxFrame(nullptr, wxID_ANY, "listener") {
        Bind(VOX_EVENT_ID_ALL, [this](VoxEvent& event) {
            got.push_back({event.kind, event.pos, event.len, clsmactts::DeliveringGeneration(),
                           clsvoice().ReadingWithAloudVoice()});
        });
        g_parent = this;
    }
    ~Listener() override {
        if (g_parent == this) g_parent = nullptr;
    }
    std::vector<Got> Of(uint64_t generation, int kind) const {
        std::vector<Got> out;
        for (const Got& g : got)
            if (g.generation == generation && g.kind == kind) out.push_back(g);
        return out;
    }
    std::vector<Got> got;
};

const char kSystemAmerican[] = "System \xe2\x80\x94 English (America) (espeak-ng)";
const char kSystemBritain[] = "System \xe2\x80\x94 English (Great Britain) (espeak-ng)";
const char kEspeakAmerican[] = "eSpeak NG \xe2\x80\x94 English (America)";
const char kFliteKal[] = "Flite \xe2\x80\x94 kal16 (US English, male)";

int VoiceIndex(const char* name) {
    for (const VoiceInfo& v : clsvoice().voices->entries)
        if (v.name == wxString::FromUTF8(name)) return v.index;
    ADD_FAILURE() << name << " is not listed";
    return 0;
}

std::u32string Tag(const char* name) {
    return U"\\Vce=Speaker=" + CodePoints(wxString::FromUTF8(name)) + U"\\";
}

// A word of the text as the readers report it, and whether a system voice should say it.
struct Word {
    int pos, len;
    bool system;
    bool operator==(const Word& o) const {
        return pos == o.pos && len == o.len && system == o.system;
    }
};

std::ostream& operator<<(std::ostream& out, const Word& w) {
    return out << w.pos << "+" << w.len << (w.system ? " system" : " engine");
}

// The words of a plan, each marked with whether a system voice says it: the reading starts in
// one (`startSystem`) and changes reader at each place of the text in `switches`.
std::vector<Word> PlanWords(const SpeechPlan& plan, bool startSystem,
                            const std::vector<int>& switches) {
    std::vector<Word> out;
    for (const SpeechStep& step : plan.steps) {
        if (step.kind != SpeechStep::Kind::Say) continue;
        for (const WordSpan& w : TokenizeWords(step.text)) {
            int start = 0, end = 0;
            if (!step.ToSource(w.start, w.length, &start, &end)) continue;
            bool system = startSystem;
            for (int at : switches)
                if (start >= at) system = !system;
            out.push_back({start, end - start, system});
        }
    }
    return out;
}

std::vector<Word> Heard(const std::vector<Got>& words) {
    std::vector<Word> out;
    out.reserve(words.size());
    for (const Got& g : words) out.push_back({g.pos, g.len, g.system});
    return out;
}

class SpeechSwitch : public ::testing::Test {
  protected:
    static void SetUpTestSuite() {
        service_ = new PrivateSpeechDispatcher;
        std::string error;
        started_ = service_->Start(&error);
        if (!started_) {
            std::fprintf(stderr, "%s\n", error.c_str());
            return;
        }
        clsvoice().WaitForLateVoices(600);
    }
    static void TearDownTestSuite() {
        clsvoice().Stop();
        HandleQueuedEvents();
        service_->Stop();
        EXPECT_FALSE(service_->AnyRunning());
        delete service_;
    }
    void SetUp() override {
        ASSERT_TRUE(started_);
        listener = std::make_unique<Listener>();
        clsvoice().SetRate(10);
    }
    void TearDown() override {
        clsvoice().Stop();
        HandleQueuedEvents();
        listener.reset();
    }

    // Reads `text` with the voice `user`; its words and the reading's generation.
    uint64_t Read(const std::u32string& text, const char* user) {
        clsvoice().SetVoice(VoiceIndex(user));
        clsvoice().SpeakPlan(BuildSpeechPlan(text, {}, PlanOptions()));
        return clsvoice().SpeakingGeneration();
    }
    bool WaitEnd(uint64_t generation) {
        return WaitFor([&] { return !listener->Of(generation, 2).empty(); }, 120000);
    }
    bool WaitWord(uint64_t generation, const std::function<bool(const Got&)>& match) {
        return WaitFor(
            [&] {
                for (const Got& g : listener->Of(generation, 1))
                    if (match(g)) return true;
                return false;
            },
            120000);
    }
    // The end came once, after every word.
    void ExpectOneEndLast(uint64_t generation) {
        EXPECT_EQ(listener->Of(generation, 2).size(), 1u);
        ASSERT_FALSE(listener->got.empty());
        const Got& last = listener->got.back();
        EXPECT_EQ(last.kind, 2);
        EXPECT_EQ(last.generation, generation);
    }

    static PrivateSpeechDispatcher* service_;
    static bool started_;
    std::unique_ptr<Listener> listener;
};

PrivateSpeechDispatcher* SpeechSwitch::service_ = nullptr;
bool SpeechSwitch::started_ = false;

TEST_F(SpeechSwitch, SpeakerTagsHandTheReadingBetweenTheReadersWordByWord) {
    struct Case {
        const char* user;
        std::u32string text;
        bool startSystem;
    };
    const std::u32string first = U"One two three. ";
    const std::u32string second = U" Four five six. ";
    const std::u32string third = U" Seven eight nine.";
    const std::vector<Case> cases = {
        {kEspeakAmerican, first + Tag(kSystemAmerican) + second + Tag(kEspeakAmerican) + third,
         false},
        // From a system voice to Flite's and on to another system voice.
        {kSystemAmerican, first + Tag(kFliteKal) + second + Tag(kSystemBritain) + third, true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(ToUtf8(c.text));
        listener->got.clear();
        const SpeechPlan plan = BuildSpeechPlan(c.text, {}, PlanOptions());
        const int secondAt = static_cast<int>(c.text.find(U"Four"));
        const int thirdAt = static_cast<int>(c.text.find(U"Seven"));
        const uint64_t reading = Read(c.text, c.user);
        ASSERT_TRUE(WaitEnd(reading));
        EXPECT_EQ(Heard(listener->Of(reading, 1)),
                  PlanWords(plan, c.startSystem, {secondAt, thirdAt}));
        ExpectOneEndLast(reading);
        for (const Got& g : listener->got) EXPECT_EQ(g.generation, reading) << "a stale notice";
    }
}

TEST_F(SpeechSwitch, PauseAndResumeWorkInEverySegment) {
    const std::u32string text = U"Alpha bravo charlie delta echo. " + Tag(kSystemAmerican) +
                                U" Foxtrot golf hotel india juliet. " + Tag(kEspeakAmerican) +
                                U" Kilo lima mike november oscar.";
    const SpeechPlan plan = BuildSpeechPlan(text, {}, PlanOptions());
    const int systemFrom = static_cast<int>(text.find(U"Foxtrot"));
    const int systemTo = static_cast<int>(text.find(U"Kilo"));
    const uint64_t reading = Read(text, kEspeakAmerican);
    // In each segment: pause after a word there, resume once the pause is in place.
    for (int at : {0, systemFrom, systemTo}) {
        ASSERT_TRUE(WaitWord(reading, [&](const Got& g) { return g.pos >= at; })) << at;
        clsvoice().Pause();
        // Notifications already on their way arrive while paused (a segment's end among them).
        // Or the reading ended first, when the pause came during its last word.
        ASSERT_TRUE(WaitFor([&] {
            return clsvoice().IsPaused() || !listener->Of(reading, 2).empty();
        })) << at;
        clsvoice().Resume();
    }
    ASSERT_TRUE(WaitEnd(reading));
    EXPECT_EQ(Heard(listener->Of(reading, 1)), PlanWords(plan, false, {systemFrom, systemTo}));
    ExpectOneEndLast(reading);
}

TEST_F(SpeechSwitch, StopInASystemSegmentEndsTheWholeReading) {
    const std::u32string text = U"Alpha bravo. " + Tag(kSystemAmerican) +
                                U" Charlie delta echo foxtrot golf hotel india juliet. " +
                                Tag(kEspeakAmerican) + U" Kilo lima.";
    const uint64_t stopped = Read(text, kEspeakAmerican);
    ASSERT_TRUE(WaitWord(stopped, [](const Got& g) { return g.system; }));
    clsvoice().Stop();
    const size_t before = listener->got.size();
    // The next reading runs to its end: anything late of the stopped one would be there by then.
    const uint64_t next = Read(U"Two words.", kEspeakAmerican);
    ASSERT_TRUE(WaitEnd(next));
    for (size_t i = before; i < listener->got.size(); ++i)
        EXPECT_EQ(listener->got[i].generation, next) << "kind " << listener->got[i].kind;
    EXPECT_TRUE(listener->Of(stopped, 2).empty());
}

TEST_F(SpeechSwitch, AVoiceChosenWhileReadingTakesOverAtTheNextWord) {
    const std::u32string text =
        U"The first voice reads these words, and then another voice takes over in the middle "
        U"of the sentence, and the first voice comes back for the last words of this text.";
    const uint64_t reading = Read(text, kEspeakAmerican);
    ASSERT_TRUE(WaitWord(reading, [](const Got&) { return true; }));
    clsvoice().SetVoice(VoiceIndex(kSystemAmerican));
    ASSERT_TRUE(WaitWord(reading, [](const Got& g) { return g.system; }));
    int systemFrom = -1;
    for (const Got& g : listener->Of(reading, 1))
        if (g.system && systemFrom < 0) systemFrom = g.pos;
    ASSERT_TRUE(WaitWord(reading, [&](const Got& g) { return g.pos > systemFrom; }));
    clsvoice().SetVoice(VoiceIndex(kEspeakAmerican));
    ASSERT_TRUE(WaitWord(reading, [&](const Got& g) { return g.pos > systemFrom && !g.system; }));
    int systemTo = 0;
    for (const Got& g : listener->Of(reading, 1))
        if (g.pos > systemFrom && !g.system && systemTo == 0) systemTo = g.pos;
    ASSERT_TRUE(WaitEnd(reading));
    // Every word once, in order, each by the reader in charge when it came.
    EXPECT_EQ(Heard(listener->Of(reading, 1)),
              PlanWords(BuildSpeechPlan(text, {}, PlanOptions()), false, {systemFrom, systemTo}));
    ExpectOneEndLast(reading);
}

}  // namespace
