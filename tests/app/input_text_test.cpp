// The command line's input goes into the speech plan piece by piece: the plan equals that of
// the whole text, whatever parts the decoded text arrives in. Said aloud, the text goes to the
// channel as a series of plans that together say what the whole text's plan says.
#include <gtest/gtest.h>

#include <sys/wait.h>
#include <unistd.h>

#include <cstdlib>
#include <fstream>
#include <string>
#include <vector>

#include "app/shell/input_text.h"
#include "speech/plan_builder.h"
#include "speech/reading_plan.h"
#include "speech/speech_plan.h"

namespace {

bool SamePlan(const SpeechPlan& a, const SpeechPlan& b) {
    if (a.steps.size() != b.steps.size()) return false;
    for (size_t i = 0; i < a.steps.size(); ++i) {
        const SpeechStep& x = a.steps[i];
        const SpeechStep& y = b.steps[i];
        if (x.kind != y.kind || x.value != y.value || x.text != y.text ||
            x.spans.size() != y.spans.size())
            return false;
        for (size_t k = 0; k < x.spans.size(); ++k) {
            const SourceSpan& s = x.spans[k];
            const SourceSpan& t = y.spans[k];
            if (s.said != t.said || s.said_length != t.said_length || s.source != t.source ||
                s.source_length != t.source_length || s.replaced != t.replaced)
                return false;
        }
    }
    return true;
}

TEST(PlanFeeder, ALongTextInAnyPartsGivesTheWholeTextsPlan) {
    // Long enough for several pieces; tags, listed words and two- to four-byte characters
    // on many lines, so pieces end among them.
    const std::string line =
        "The gpl is read \\Pau=20\\ with caf\xc3\xa9, \xe2\x82\xac and \xf0\x9f\x98\x80 gpl.\n"
        "\\RSpd=120\\Faster words.  \n\n";
    std::string utf8;
    while (utf8.size() < 1500000) utf8 += line;
    const std::vector<PronunciationRule> rules = {{U"gpl", U"General Public License"}};
    // The reference: the whole text decoded at once and planned in one go.
    const std::u32string codePoints = CodePoints(wxString::FromUTF8(utf8));
    ASSERT_GT(codePoints.size(), 1000000u);
    const SpeechPlan whole = BuildSpeechPlan(codePoints, rules, PlanOptions());

    for (size_t part : {size_t(1000), size_t(65537), size_t(1 << 20)}) {
        SpeechPlanBuilder builder(rules, PlanOptions());
        PlanFeeder feeder(builder);
        // Parts end on whole characters, as the decoder hands them over.
        for (size_t at = 0; at < utf8.size();) {
            size_t end = std::min(utf8.size(), at + part);
            while (end < utf8.size() && (static_cast<unsigned char>(utf8[end]) & 0xC0) == 0x80)
                ++end;
            feeder.Add(utf8.substr(at, end - at));
            at = end;
        }
        feeder.Finish();
        EXPECT_TRUE(SamePlan(builder.Finish(), whole)) << "parts of " << part << " bytes";
    }
}

// The words of a plan's Say steps, in order.
std::vector<std::u32string> SaidWords(const SpeechPlan& plan) {
    std::vector<std::u32string> words;
    for (const SpeechStep& step : plan.steps) {
        if (step.kind != SpeechStep::Kind::Say) continue;
        std::u32string word;
        for (char32_t c : step.text + U" ") {
            if (c == U' ' || c == U'\n' || c == U'\t') {
                if (!word.empty()) words.push_back(word);
                word.clear();
            } else {
                word += c;
            }
        }
    }
    return words;
}

std::vector<SpeechPlan> AllPieces(const std::string& utf8, const PlanOptions& options,
                                  size_t pieceBytes,
                                  const std::vector<PronunciationRule>& rules = {}) {
    PlanPieces pieces(utf8, rules, options, pieceBytes);
    std::vector<SpeechPlan> plans;
    SpeechPlan plan;
    while (pieces.Next(&plan)) plans.push_back(std::move(plan));
    return plans;
}

TEST(PlanPieces, PiecesSayTheWholeTextsWordsInOrder) {
    const std::string lines =
        "The gpl is read \\Pau=20\\ with caf\xc3\xa9, \xe2\x82\xac and \xf0\x9f\x98\x80 gpl.\n"
        "\\RSpd=120\\Faster words.  \n\n";
    std::string oneLine;
    for (int i = 0; i < 40; ++i) oneLine += "word\xc3\xa9 gpl and more ";
    const std::vector<PronunciationRule> rules = {{U"gpl", U"General Public License"}};
    struct Case {
        const char* name;
        std::string text;
        size_t pieceBytes;
    };
    std::string manyLines;
    for (int i = 0; i < 200; ++i) manyLines += lines;
    const Case cases[] = {
        {"lines with tags and listed words", manyLines, 300},
        {"one line, cut after blanks", oneLine, 50},
        {"a piece longer than the text", lines, 1 << 20},
    };
    for (const Case& c : cases) {
        const std::vector<SpeechPlan> plans = AllPieces(c.text, PlanOptions(), c.pieceBytes, rules);
        const SpeechPlan whole =
            BuildSpeechPlan(CodePoints(wxString::FromUTF8(c.text)), rules, PlanOptions());
        std::vector<std::u32string> said;
        for (const SpeechPlan& plan : plans)
            for (const std::u32string& w : SaidWords(plan)) said.push_back(w);
        EXPECT_EQ(said, SaidWords(whole)) << c.name;
        if (c.pieceBytes < c.text.size()) {
            EXPECT_GT(plans.size(), c.text.size() / c.pieceBytes) << c.name;
        }
    }
}

TEST(PlanPieces, NoCharacterIsSplitOrLostWhereNoBlankAllowsACut) {
    std::string text;
    for (int i = 0; i < 100; ++i) text += "\xc3\xa9\xe2\x82\xac\xf0\x9f\x98\x80x";
    PlanOptions plain;
    plain.tags = plain.pronunciations = false;
    std::u32string joined;
    for (const SpeechPlan& plan : AllPieces(text, plain, 7))
        for (const SpeechStep& step : plan.steps) joined += step.text;
    EXPECT_EQ(joined, CodePoints(wxString::FromUTF8(text)));
}

TEST(PlanPieces, ALaterPieceOpensWithTheSpeedAndSpeakerTheTextLeftOff) {
    // The tags sit in the first piece; the later pieces have none of their own.
    std::string text = "\\RSpd=150\\\\Vce=Speaker=Fred\\ one two.\n";
    for (int i = 0; i < 6; ++i) text += "three four five six.\n";
    const std::vector<SpeechPlan> plans = AllPieces(text, PlanOptions(), 40);
    ASSERT_GE(plans.size(), 3u);
    for (size_t i = 1; i < plans.size(); ++i) {
        // In effect where the piece's first words are said.
        size_t first = 0;
        while (first < plans[i].steps.size() && plans[i].steps[first].kind != SpeechStep::Kind::Say)
            ++first;
        EXPECT_EQ(PlanSpeedAt(plans[i], first), 150) << "piece " << i;
        EXPECT_EQ(PlanVoiceAt(plans[i], first, [](const std::u32string&) { return true; }), U"Fred")
            << "piece " << i;
    }
    // Speaking with no tags at all opens with nothing.
    for (const SpeechPlan& plan : AllPieces("one two.\nthree four.\nfive.\n", PlanOptions(), 8))
        EXPECT_EQ(plan.steps.front().kind, SpeechStep::Kind::Say);
}

TEST(PlanPieces, BlankPiecesGiveNoPlan) {
    const std::string text =
        "first words\n" + std::string(300, '\n') + std::string(300, ' ') + "\n\t\nlast words\n";
    const std::vector<SpeechPlan> plans = AllPieces(text, PlanOptions(), 16);
    std::vector<std::u32string> said;
    for (const SpeechPlan& plan : plans) {
        EXPECT_FALSE(SaidWords(plan).empty());
        for (const std::u32string& w : SaidWords(plan)) said.push_back(w);
    }
    EXPECT_EQ(said, (std::vector<std::u32string>{U"first", U"words", U"last", U"words"}));
}

}  // namespace

// The cap holds to the byte for a file and for a pipe: its size is read, one byte more is not.
TEST(ReadInputBlocks, AnInputPastTheCapIsRefusedAndOneAtItIsRead) {
    char dir[] = "/tmp/parlance-cap-XXXXXX";
    ASSERT_NE(::mkdtemp(dir), nullptr);
    const std::string file = std::string(dir) + "/text.txt";
    const std::string text(100000, 'a');
    {
        std::ofstream out(file, std::ios::binary);
        out << text;
    }
    struct Case {
        std::string input;
        size_t cap;
        bool ok;
    } cases[] = {
        {file, text.size(), true},
        {file, text.size() - 1, false},
        {"/dev/stdin", text.size(), true},  // a pipe: the size is known only by reading it
        {"/dev/stdin", text.size() - 1, false},
    };
    for (const Case& c : cases) {
        int fds[2] = {-1, -1};
        const bool pipe = c.input == "/dev/stdin";
        std::string input = c.input;
        pid_t writer = -1;
        if (pipe) {
            ASSERT_EQ(::pipe(fds), 0);
            writer = ::fork();
            if (writer == 0) {
                ::close(fds[0]);
                size_t at = 0;
                while (at < text.size()) {
                    const ssize_t n = ::write(fds[1], text.data() + at, text.size() - at);
                    if (n <= 0) ::_exit(1);
                    at += static_cast<size_t>(n);
                }
                ::_exit(0);
            }
            ::close(fds[1]);
            input = "/dev/fd/" + std::to_string(fds[0]);
        }
        size_t got = 0;
        int error = 0;
        const bool ok = ReadInputBlocks(
            input, 60000, [&](const char*, size_t length) { got += length; }, &error, c.cap);
        if (pipe) {
            ::close(fds[0]);
            ::waitpid(writer, nullptr, 0);
        }
        EXPECT_EQ(ok, c.ok) << c.input << " " << c.cap;
        if (c.ok) {
            EXPECT_EQ(got, text.size()) << c.input;
        } else {
            EXPECT_EQ(error, kTextTooLarge) << c.input;
            EXPECT_LE(got, c.cap) << c.input;
            // A file is refused by its size, before any of it is read.
            if (!pipe) {
                EXPECT_EQ(got, 0u);
            }
        }
    }
    ::unlink(file.c_str());
    ::rmdir(dir);
}
