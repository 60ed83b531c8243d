// A plan built piece by piece equals the plan of the whole text.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "speech/plan_builder.h"
#include "speech/speech_plan.h"

namespace {

// Checks that a text fed to SpeechPlanBuilder in pieces yields the plan BuildSpeechPlan makes of
// it whole. Each sample is planned whole once per option set, then cut at line ends at three
// densities, added in order and finished. Both plans are flattened to strings of kinds, values,
// text and source spans, so equality also covers the mapping back to the source, and a mismatch
// prints as readable steps.
std::string Describe(const SpeechPlan& plan) {
    std::string out;
    for (const SpeechStep& step : plan.steps) {
        out += "[" + std::to_string(static_cast<int>(step.kind)) + " " +
               std::to_string(step.value) + " '";
        // One output character per code point keeps the printed text as long as the step's own.
        for (char32_t c : step.text) out += c < 0x80 ? static_cast<char>(c) : '?';
        out += "'";
        for (const SourceSpan& s : step.spans)
            out += " (" + std::to_string(s.said) + "," + std::to_string(s.said_length) + "->" +
                   std::to_string(s.source) + "," + std::to_string(s.source_length) +
                   (s.replaced ? "r" : "") + ")";
        out += "]\n";
    }
    return out;
}

// The text cut after every `every`-th line end (every line when 1).
std::vector<std::u32string> Pieces(const std::u32string& text, int every) {
    std::vector<std::u32string> pieces;
    size_t from = 0;
    int seen = 0;
    for (size_t i = 0; i < text.size(); ++i) {
        // The short circuit counts line ends only: with every = 2, "a\nb\nc" gives "a\nb\n" and
        // "c".
        if (text[i] != U'\n' || ++seen % every != 0) continue;
        pieces.push_back(text.substr(from, i + 1 - from));
        from = i + 1;
    }
    // The rest after the last cut, empty when the text ends at a cut, so even an empty text gives
    // one piece.
    pieces.push_back(text.substr(from));
    return pieces;
}

TEST(SpeechPlanBuilder, PiecesCutAtLineEndsGiveTheWholeTextsPlan) {
    const std::vector<PronunciationRule> rules = {{U"gpl", U"General Public License"},
                                                  {U"tts", U""}};
    const std::u32string texts[] = {
        U"",
        U"\n\n  \n",
        U"One line.\nTwo lines.\n",
        U"Read the gpl\nnow.\n\\Pau=300\\\n  \n\\RSpd=150\\faster gpl text\n",
        U"  \\Vce=Speaker=English (America)\\\nand tts\nlast",
        U"\\Pau=5\\\n\n\\Pau=6\\ \nword\n \n\\Pau=7\\",
        U"gpl\ngpl\n\ngpl tts\n   tts\n",
        // compatibility forms said as plain letters, on both sides of every cut
        U"The o\uFB03cer\n\uFF47\uFF50\uFF4C x\u00B2\n\u2003gpl\u00A0tts\ncafe\u0301\n",
    };
    const PlanOptions optionSets[] = {{true, true}, {false, true}, {true, false}, {false, false}};
    for (const std::u32string& text : texts) {
        for (const PlanOptions& options : optionSets) {
            const std::string whole = Describe(BuildSpeechPlan(text, rules, options));
            // A text with two line ends, the last at its end, gives three, two and one pieces
            // here.
            for (int every : {1, 2, 3}) {
                SpeechPlanBuilder builder(rules, options);
                for (const std::u32string& piece : Pieces(text, every)) builder.Add(piece);
                EXPECT_EQ(Describe(builder.Finish()), whole)
                    << "tags " << options.tags << ", words " << options.pronunciations
                    << ", cut after every " << every << " line ends, text:\n"
                    << Describe(PlainSpeechPlan(text));
            }
        }
    }
}

}  // namespace
