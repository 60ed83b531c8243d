#include <gtest/gtest.h>

#include <sstream>

#include "speech/plan_walk.h"
#include "speech/speech_plan.h"
#include "speech/word_matcher.h"
#include "platform/utf8.h"

namespace {

// One line per step. A said stretch shows as said+length>source, a replacement adds its source
// length and a star: `say "A B" 0+2>0 2+1>5+3*`.
std::string Describe(const SpeechPlan& plan) {
    std::ostringstream out;
    for (const SpeechStep& s : plan.steps) {
        if (!out.str().empty()) out << " | ";
        switch (s.kind) {
            case SpeechStep::Kind::Pause:
                out << "pause " << s.value;
                break;
            case SpeechStep::Kind::Speed:
                out << "speed " << s.value;
                break;
            case SpeechStep::Kind::Voice:
                out << "voice \"" << ToUtf8(s.text) << "\"";
                break;
            case SpeechStep::Kind::Say:
                out << "say \"" << ToUtf8(s.text) << "\"";
                for (const SourceSpan& p : s.spans) {
                    out << " " << p.said << "+" << p.said_length << ">" << p.source;
                    if (p.replaced) out << "+" << p.source_length << "*";
                }
                break;
        }
    }
    return out.str();
}

const std::vector<PronunciationRule> kRules = {
    {U"GPL", U"General Public License"},
    {U"", U"never"},
    {U"café", U"coffee shop"},
    {U"New York", U"NYC"},
    {U"New", U"fresh"},
    {U"gpl", U"second pair"},
    {U"Ωmega", U"omega"},
    {U"C++", U"C plus plus"},
};

struct Case {
    std::u32string text;
    PlanOptions options;
    std::string plan;
};

TEST(SpeechPlan, TagsBecomeStepsAndAreNeverSaid) {
    const PlanOptions tagsOnly{false, true};
    const Case cases[] = {
        // at the start and at the end
        {U"\\Pau=500\\Hello", tagsOnly, "pause 500 | say \"Hello\" 0+5>9"},
        {U"Hello\\RSpd=150\\", tagsOnly, "say \"Hello\" 0+5>0 | speed 150"},
        {U"\\Vce=Speaker=English (America)\\Hi", tagsOnly,
         "voice \"English (America)\" | say \"Hi\" 0+2>31"},
        // adjacent, and blank text between two tags says nothing
        {U"A\\Pau=10\\\\RSpd=200\\B", tagsOnly,
         "say \"A\" 0+1>0 | pause 10 | speed 200 | say \"B\" 0+1>19"},
        {U"\\Pau=100\\ \\Pau=200\\", tagsOnly, "pause 100 | pause 200"},
        // inside a word
        {U"wor\\Pau=300\\ld", tagsOnly, "say \"wor\" 0+3>0 | pause 300 | say \"ld\" 0+2>12"},
        // the sentence around a tag keeps its place in the text
        {U"Hello \\Pau=2000\\world.", tagsOnly,
         "say \"Hello \" 0+6>0 | pause 2000 | say \"world.\" 0+6>16"},
        // keywords in any case, blanks around a speaker's name
        {U"\\pau=7\\\\rspd=50\\\\VCE=speaker= Anna \\x", tagsOnly,
         "pause 7 | speed 50 | voice \"Anna\" | say \"x\" 0+1>36"},
        // a pause longer than the tag window offers is cut to its longest
        {U"\\Pau=999999999\\", tagsOnly, "pause 99999000"},
    };
    for (const Case& c : cases)
        EXPECT_EQ(Describe(BuildSpeechPlan(c.text, kRules, c.options)), c.plan) << ToUtf8(c.text);
}

TEST(SpeechPlan, MalformedTagsAreSaidAsWritten) {
    const PlanOptions tagsOnly{false, true};
    const std::u32string texts[] = {
        U"\\Pau=\\ and \\Pau=12x\\ and \\Foo=1\\",
        U"\\RSpd=0\\ \\Vce=Speaker=\\ \\Vce=Speaker=  \\",
        U"\\Pau=1234567890\\",
        U"\\Pau=100 never closed",
        U"a\\b \\\\ c:\\path\\to\\file",
        U"\\Vce=Speaker=Two\nLines\\",
        U"\\Pau =100\\ \\RSpd=-5\\ \\RSpd=+5\\",
    };
    for (const std::u32string& text : texts) {
        const int n = static_cast<int>(text.size());
        EXPECT_EQ(Describe(BuildSpeechPlan(text, {}, tagsOnly)),
                  "say \"" + ToUtf8(text) + "\" 0+" + std::to_string(n) + ">0")
            << ToUtf8(text);
    }
}

TEST(SpeechPlan, ListedWordsAreSaidAsTheirReplacements) {
    const PlanOptions listOnly{true, false};
    const Case cases[] = {
        // any case; the first pair of a word wins over a later one
        {U"GPL, gpl and Gpl.", listOnly,
         "say \"General Public License, General Public License and General Public License.\" "
         "0+22>0+3* 22+2>3 24+22>5+3* 46+5>8 51+22>13+3* 73+1>16"},
        // whole words only, at the edges of the text too
        {U"GPLv3 xGPL GPL", listOnly,
         "say \"GPLv3 xGPL General Public License\" 0+11>0 11+22>11+3*"},
        // accented letters fold and bound words like any other
        {U"Café CAFÉ cafés", listOnly,
         "say \"coffee shop coffee shop cafés\" 0+11>0+4* 11+1>4 12+11>5+4* 23+6>9"},
        {U"ΩMEGA ωmega", listOnly, "say \"omega omega\" 0+5>0+5* 5+1>5 6+5>6+5*"},
        // several words, and the first of two pairs that start at one place
        {U"New York is new", listOnly, "say \"NYC is fresh\" 0+3>0+8* 3+4>8 7+5>12+3*"},
        // a word that ends in punctuation
        {U"C++ code", listOnly, "say \"C plus plus code\" 0+11>0+3* 11+5>3"},
        // a word the replacement brings along is not replaced again
        {U"new", PlanOptions{true, false}, "say \"fresh\" 0+5>0+3*"},
    };
    for (const Case& c : cases)
        EXPECT_EQ(Describe(BuildSpeechPlan(c.text, kRules, c.options)), c.plan) << ToUtf8(c.text);
}

TEST(SpeechPlan, TagsAndListTogetherAndEachSwitchAlone) {
    const std::u32string text = U"GPL\\Pau=100\\GPL";
    struct Switched {
        PlanOptions options;
        std::string plan;
    };
    const Switched cases[] = {
        {{true, true},
         "say \"General Public License\" 0+22>0+3* | pause 100 | say \"General Public License\" "
         "0+22>12+3*"},
        {{false, true}, "say \"GPL\" 0+3>0 | pause 100 | say \"GPL\" 0+3>12"},
        {{true, false},
         "say \"General Public License\\Pau=100\\General Public License\" 0+22>0+3* 22+9>3 "
         "31+22>12+3*"},
        // both off: the text exactly as written, in one step
        {{false, false}, "say \"GPL\\Pau=100\\GPL\" 0+15>0"},
    };
    for (const Switched& c : cases)
        EXPECT_EQ(Describe(BuildSpeechPlan(text, kRules, c.options)), c.plan);
}

TEST(SpeechPlan, SaidWordsMapBackToTheOriginalText) {
    // "Use the GPL now": "General Public License" stands for "GPL" at 8.
    const SpeechPlan plan = BuildSpeechPlan(U"Use the GPL now", kRules, PlanOptions{true, true});
    ASSERT_EQ(plan.steps.size(), 1u);
    const SpeechStep& step = plan.steps[0];
    ASSERT_EQ(ToUtf8(step.text), "Use the General Public License now");
    struct Probe {
        int pos, len;
        int start, end;
    };
    const Probe probes[] = {
        {0, 3, 0, 3},     // "Use"
        {8, 7, 8, 11},    // "General" -> "GPL"
        {16, 6, 8, 11},   // "Public"
        {23, 7, 8, 11},   // "License"
        {31, 3, 12, 15},  // "now"
        {4, 11, 4, 11},   // "the General" -> "the GPL"
        {33, 0, 14, 15},  // an empty report names its character
    };
    for (const Probe& p : probes) {
        int start = -1, end = -1;
        ASSERT_TRUE(step.ToSource(p.pos, p.len, &start, &end)) << p.pos;
        EXPECT_EQ(start, p.start) << p.pos;
        EXPECT_EQ(end, p.end) << p.pos;
    }
    int start, end;
    EXPECT_FALSE(step.ToSource(34, 1, &start, &end));
}

TEST(SpeechPlan, CompatibilityFormsAreSaidPlainAndStandForTheirOwnCharacters) {
    const PlanOptions plain{false, false};
    const PlanOptions all{true, true};
    const std::vector<PronunciationRule> rules = {{U"fix", U"\uFB01x it"}, {U"o\uFB03ce", U"x"}};
    const std::u32string notUnicode = {U'a', char32_t{0xD800}, U'\uFB01', char32_t{0x110000}};
    const Case cases[] = {
        // a ligature: three letters said for the one written
        {U"o\uFB03cer", plain, "say \"officer\" 0+1>0 1+3>1+1* 4+3>2"},
        // fullwidth letters, one by one
        {U"\uFF48\uFF49 there", plain, "say \"hi there\" 0+1>0+1* 1+1>1+1* 2+6>2"},
        // superscripts
        {U"x\u00B2 + y\u00B3", plain, "say \"x2 + y3\" 0+1>0 1+1>1+1* 2+4>2 6+1>6+1*"},
        // compatibility spaces
        {U"a\u2003b\u00A0c", plain, "say \"a b c\" 0+1>0 1+1>1+1* 2+1>2 3+1>3+1* 4+1>4"},
        // a letter and its combining accent are said as the one letter they make
        {U"cafe\u0301 ok", plain, "say \"caf\u00E9 ok\" 0+3>0 3+1>3+2* 4+3>5"},
        // text already in its plain form is one stretch as written
        {U"na\u00EFve \u03A9mega \u65E5\u672C", plain,
         "say \"na\u00EFve \u03A9mega \u65E5\u672C\" 0+14>0"},
        // around tags, each said stretch keeps its place in the text
        {U"\uFB01ne\\Pau=5\\ \uFB02y", all,
         "say \"fine\" 0+2>0+1* 2+2>1 | pause 5 | say \" fly\" 0+1>10 1+2>11+1* 3+1>12"},
        // a replacement is said plain too and still stands for its whole word; a listed word
        // is found as the user wrote it
        {U"fix o\uFB03ce", all, "say \"fix it x\" 0+6>0+3* 6+1>3 7+1>4+4*"},
        // what is not Unicode is left as it is; what is, next to it, is still said plain
        {notUnicode, plain, "say \"a\uFFFDfi\uFFFD\" 0+2>0 2+2>2+1* 4+1>3"},
    };
    for (const Case& c : cases)
        EXPECT_EQ(Describe(BuildSpeechPlan(c.text, rules, c.options)), c.plan) << ToUtf8(c.text);
    // As written (no tags, no list) is said plain as well.
    EXPECT_EQ(Describe(PlainSpeechPlan(U"o\uFB03cer")), "say \"officer\" 0+1>0 1+3>1+1* 4+3>2");

    // The word as said maps back to the word as written.
    const SpeechPlan plan = PlainSpeechPlan(U"The o\uFB03cer \uFF48\uFF49 left.");
    ASSERT_EQ(ToUtf8(plan.steps[0].text), "The officer hi left.");
    struct Probe {
        int pos, len;
        int start, end;
    };
    const Probe probes[] = {{4, 7, 4, 9}, {12, 2, 10, 12}, {15, 4, 13, 17}, {5, 1, 5, 6}};
    for (const Probe& p : probes) {
        int start = -1, end = -1;
        ASSERT_TRUE(plan.steps[0].ToSource(p.pos, p.len, &start, &end)) << p.pos;
        EXPECT_EQ(start, p.start) << p.pos;
        EXPECT_EQ(end, p.end) << p.pos;
    }
}

TEST(SpeechPlan, CellsOfATableRowAreSaidOneAtATime) {
    const PlanOptions plain{false, false};
    const Case cases[] = {
        // a pause between cells and at the end of each row; the pauses stand for the tabs and
        // the line ends they are said for
        {U"Col A\tCol B\na1\tb1\n", plain,
         "say \"Col A, Col B,\na1, b1,\n\" 0+5>0 5+2>5+1* 7+5>6 12+2>11+1* 14+2>12 16+2>14+1* "
         "18+2>15 20+2>17+1*"},
        // blanks around a tab are one gap; a row ending in its own stop gets no second pause;
        // the last row of a text needs none
        {U"x \t\t y.\nz\tw", plain, "say \"x, y.\nz, w\" 0+1>0 1+2>1+4* 3+4>5 7+2>9+1* 9+1>10"},
        // a cell ending in a stop is followed by a plain space
        {U"One.\tTwo\n", plain, "say \"One. Two,\n\" 0+4>0 4+1>4+1* 5+3>5 8+2>8+1*"},
        // tabs that indent or end a line, and lines without tabs, are said as before
        {U"\tindented\ntrailing\t\nplain line\n", plain,
         "say \"\tindented\ntrailing\t\nplain line\n\" 0+31>0"},
    };
    for (const Case& c : cases)
        EXPECT_EQ(Describe(BuildSpeechPlan(c.text, kRules, c.options)), c.plan) << ToUtf8(c.text);
}

TEST(SpeechPlan, SpeedAndVoiceInEffectAtEachStep) {
    const SpeechPlan plan =
        BuildSpeechPlan(U"a\\RSpd=50\\b\\Vce=Speaker=Known\\c\\Vce=Speaker=Unknown\\d\\RSpd=200\\e",
                        {}, PlanOptions{});
    // steps: 0 a, 1 speed 50, 2 b, 3 voice Known, 4 c, 5 voice Unknown, 6 d, 7 speed 200, 8 e
    ASSERT_EQ(plan.steps.size(), 9u);
    auto known = [](const std::u32string& name) { return name == U"Known"; };
    const int speeds[] = {100, 100, 50, 50, 50, 50, 50, 50, 200};
    const std::u32string voices[] = {U"",      U"",      U"",      U"",     U"Known",
                                     U"Known", U"Known", U"Known", U"Known"};
    for (size_t i = 0; i < plan.steps.size(); ++i) {
        EXPECT_EQ(PlanSpeedAt(plan, i), speeds[i]) << i;
        EXPECT_EQ(PlanVoiceAt(plan, i, known), voices[i]) << i;
    }
    // The user picked a voice while step 4 was read: the earlier tag no longer counts.
    EXPECT_EQ(PlanVoiceAt(plan, 6, known, 4), U"");
    EXPECT_TRUE(PlanSaysMoreAfter(plan, 6));
    EXPECT_FALSE(PlanSaysMoreAfter(plan, 8));
}

// Reading aloud walks on from the step where a cut said again; the visits carry each step.
TEST(PlanWalk, VisitsEveryStepFromTheFirstAskedForAndStopsWhereAVisitSaysSo) {
    const SpeechPlan plan = BuildSpeechPlan(
        U"One two. \\RSpd=150\\Three\\Pau=200\\ four \\Vce=Speaker=X\\five", {}, PlanOptions());
    auto walk = [&](size_t first, int stop_at) {
        std::string seen;
        PlanVisit visit;
        visit.setting = [&](size_t k, const SpeechStep& step) {
            seen += (step.kind == SpeechStep::Kind::Speed ? "s" : "v") + std::to_string(k) + " ";
        };
        visit.pause = [&](size_t k, int ms) {
            seen += "p" + std::to_string(k) + ":" + std::to_string(ms) + " ";
            return static_cast<int>(k) != stop_at;
        };
        visit.say = [&](size_t k, bool closing) {
            seen += "t" + std::to_string(k) + (closing ? "c " : " ");
            return static_cast<int>(k) != stop_at;
        };
        const bool whole = WalkPlan(plan, visit, first);
        return seen + (whole ? "end" : "stopped");
    };
    ASSERT_EQ(plan.steps.size(), 7u);
    struct Case {
        size_t first;
        int stop_at;
        std::string seen;
    };
    const Case cases[] = {
        {0, -1, "t0c s1 t2 p3:200 t4 v5 t6c end"},
        {2, -1, "t2 p3:200 t4 v5 t6c end"},
        {6, -1, "t6c end"},
        {7, -1, "end"},
        {0, 3, "t0c s1 t2 p3:200 stopped"},
        {4, 4, "t4 stopped"},
    };
    for (const Case& c : cases) EXPECT_EQ(walk(c.first, c.stop_at), c.seen) << c.first;
}

TEST(WordMatcher, BoundariesFollowUnicodeWords) {
    const std::u32string text = U"naïve GPL's e-mail 𝄞GPL";
    const std::vector<bool> b = WordBoundaries(text);
    ASSERT_EQ(b.size(), text.size() + 1);
    EXPECT_TRUE(b[0]);
    EXPECT_FALSE(b[3]);  // inside "naïve"
    EXPECT_TRUE(b[5]);
    EXPECT_FALSE(b[9]);  // "GPL's" is one word
    EXPECT_TRUE(b[14]);  // "e" | "-" | "mail"
    EXPECT_TRUE(b[20]);  // after the clef (one code point, two UTF-16 units)
    EXPECT_TRUE(b[text.size()]);
    const std::vector<WordMatcher::Match> found =
        WordMatcher({{U"mail", U"post"}, {U"gpl", U"x"}}).FindAll(text);
    ASSERT_EQ(found.size(), 2u);
    EXPECT_EQ(found[0].start, 14);
    EXPECT_EQ(found[0].rule, 0);
    EXPECT_EQ(found[1].start, 20);
    EXPECT_EQ(found[1].rule, 1);
}

}  // namespace
