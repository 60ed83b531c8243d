// Cutting a reading into segments where a speaker tag needs the other reader (the speech
// worker's engines or the system's service), and the plan each segment is said from.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "platform/utf8.h"
#include "speech/reading_relay.h"
#include "speech/word_tokens.h"

namespace {

// The engines' reader follows its tags itself; the service's takes one voice per text.
constexpr int kEngines = 0;
constexpr int kService = 1;

// "A" and "B" are engine voices, "S1" and "S2" system ones; any other name is no voice.
VoiceTarget Classify(const std::u32string& name) {
    VoiceTarget voice;
    if (name == U"A" || name == U"B") voice.reader = kEngines;
    if (name == U"S1" || name == U"S2") {
        voice.reader = kService;
        voice.voice = name == U"S1" ? "1" : "2";
    }
    return voice;
}

VoiceTarget Engine() {
    VoiceTarget voice;
    voice.reader = kEngines;
    voice.voice = "eSpeak NG:gmw/en-US";
    return voice;
}

VoiceTarget System(size_t index) {
    VoiceTarget voice;
    voice.reader = kService;
    voice.voice = std::to_string(index);
    return voice;
}

// A segment as "E: one two" or "S1: three": who says it, and what it says.
std::string Describe(const SpeechPlan& plan, const ReadingSegment& segment) {
    std::string out =
        segment.voice.reader == kService ? "S" + segment.voice.voice : std::string("E");
    out += ":";
    for (const SpeechStep& step : SegmentPlan(plan, segment).steps) {
        if (step.kind != SpeechStep::Kind::Say) continue;
        for (const WordSpan& w : TokenizeWords(step.text))
            out += " " + ToUtf8(step.text.substr(w.start, w.length));
    }
    return out;
}

// Every segment of a reading that starts with `user`'s voice.
std::vector<std::string> Segments(const std::u32string& text, const VoiceTarget& user) {
    const SpeechPlan plan = BuildSpeechPlan(text, {}, PlanOptions());
    std::vector<std::string> out;
    ReadingSegment segment = NextSegment(plan, 0, 0, user, Classify);
    while (true) {
        out.push_back(Describe(plan, segment));
        if (segment.end >= plan.steps.size()) break;
        EXPECT_GT(segment.end, segment.from) << "a segment that says nothing and never ends";
        if (segment.end <= segment.from) break;
        segment = NextSegment(plan, segment.end, 0, segment.voice, Classify);
    }
    return out;
}

TEST(ReadingSegments, ATagOfTheOtherReaderOrAnotherSystemVoiceStartsASegment) {
    struct Case {
        std::u32string text;
        VoiceTarget user;
        std::vector<std::string> segments;
    };
    const std::vector<Case> cases = {
        // The worker follows tags among its own voices; unknown names are ignored.
        {U"one \\Vce=Speaker=A\\ two \\Vce=Speaker=X\\ three", Engine(), {"E: one two three"}},
        {U"one \\Vce=Speaker=S1\\ two \\Vce=Speaker=B\\ three",
         Engine(),
         {"E: one", "S1: two", "E: three"}},
        {U"one \\Vce=Speaker=S1\\ two \\Vce=Speaker=S2\\ three \\Vce=Speaker=S2\\ four",
         Engine(),
         {"E: one", "S1: two", "S2: three four"}},
        // A tag at the very start opens the first segment.
        {U"\\Vce=Speaker=S2\\ one \\Vce=Speaker=X\\ two", Engine(), {"S2: one two"}},
        {U"one \\Vce=Speaker=A\\ two \\Vce=Speaker=S1\\ three",
         System(1),
         {"S1: one", "E: two", "S1: three"}},
        {U"one \\Vce=Speaker=S1\\ two", System(1), {"S1: one two"}},
        {U"plain words", System(4), {"S4: plain words"}},
    };
    for (const Case& c : cases) EXPECT_EQ(Segments(c.text, c.user), c.segments) << ToUtf8(c.text);
}

TEST(ReadingSegments, ASegmentStartsAtTheSpeedInEffectThere) {
    const SpeechPlan plan =
        BuildSpeechPlan(U"one \\RSpd=150\\ two \\Vce=Speaker=S1\\ three", {}, PlanOptions());
    const ReadingSegment first = NextSegment(plan, 0, 0, Engine(), Classify);
    const ReadingSegment second = NextSegment(plan, first.end, 0, first.voice, Classify);
    const SpeechPlan part = SegmentPlan(plan, second);
    ASSERT_GE(part.steps.size(), 2u);
    EXPECT_EQ(part.steps[0].kind, SpeechStep::Kind::Speed);
    EXPECT_EQ(part.steps[0].value, 150);
    EXPECT_EQ(PlanSpeedAt(part, part.steps.size()), 150);
    EXPECT_EQ(SegmentPlan(plan, first).steps[0].kind, SpeechStep::Kind::Say) << "no speed step";
}

TEST(ReadingSegments, ASegmentFromAWordKeepsTheWordsPlacesInTheText) {
    // "PE" is said as "Parlance Editor"; the second tag shifts every later offset.
    const std::u32string text = U"Read PE now \\Pau=10\\ and then more";
    const SpeechPlan plan = BuildSpeechPlan(text, {{U"PE", U"Parlance Editor"}}, PlanOptions());
    struct Case {
        std::u32string word;
        std::u32string said;  // the said text of the segment from that word on
    };
    const std::vector<Case> cases = {{U"PE", U"Parlance Editor now "},
                                     {U"now", U"now "},
                                     {U"then", U"then more"},
                                     {U"Read", U"Read Parlance Editor now "}};
    for (const Case& c : cases) {
        const int source = static_cast<int>(text.find(c.word));
        size_t step = 0;
        int said = 0;
        ASSERT_TRUE(PlanPlaceOf(plan, 0, source, &step, &said)) << ToUtf8(c.word);
        ReadingSegment segment = NextSegment(plan, step, said, Engine(), Classify);
        const SpeechPlan part = SegmentPlan(plan, segment);
        ASSERT_FALSE(part.steps.empty());
        EXPECT_EQ(part.steps[0].text, c.said) << ToUtf8(c.word);
        // The first said word stands for the word the segment was started at.
        int start = 0, end = 0;
        const std::vector<WordSpan> words = TokenizeWords(part.steps[0].text);
        ASSERT_FALSE(words.empty());
        ASSERT_TRUE(part.steps[0].ToSource(words[0].start, words[0].length, &start, &end));
        EXPECT_EQ(start, source) << ToUtf8(c.word);
        EXPECT_EQ(end, source + static_cast<int>(c.word.size())) << ToUtf8(c.word);
    }
    size_t step = 0;
    int said = 0;
    EXPECT_FALSE(PlanPlaceOf(plan, 0, static_cast<int>(text.size()), &step, &said));
}

}  // namespace
