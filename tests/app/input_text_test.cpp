// The command line's input goes into the speech plan piece by piece: the plan equals that of
// the whole text, whatever parts the decoded text arrives in.
#include <gtest/gtest.h>

#include <string>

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

}  // namespace
