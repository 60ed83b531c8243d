#include <gtest/gtest.h>
#include <wx/app.h>
#include <wx/version.h>

#include <string>

#include "platform/text_extents.h"

// Built twice: as the program is (the measure exported, so the toolkit binds to it) and without
// that export (PARLANCE_MEASURE_UNBOUND), where the toolkit keeps its own.

TEST(CharacterExtents, StartUpCheckTellsWhetherTheToolkitUsesTheProgramsMeasure) {
    testing::internal::CaptureStderr();
    const bool first = CharacterExtentsReplaced();
    const bool second = CharacterExtentsReplaced();
    const std::string said = testing::internal::GetCapturedStderr();
    EXPECT_EQ(first, second);
    const std::string notice =
        "parlance: the toolkit does not call the program's text measure: "
        "the toolkit's own text measure is used";
#ifdef PARLANCE_MEASURE_UNBOUND
    EXPECT_FALSE(first);
    // Said once, however often it is asked.
    ASSERT_NE(said.find(notice), std::string::npos) << said;
    EXPECT_EQ(said.find(notice, said.find(notice) + 1), std::string::npos) << said;
    // What is measured is then the toolkit's one width per cluster.
    EXPECT_FALSE(TextExtentsPerCharacter());
#else
    EXPECT_TRUE(first);
    EXPECT_EQ(said, "");
    EXPECT_TRUE(TextExtentsPerCharacter());
#endif
}

TEST(CharacterExtents, ReplacementIsRefusedForAnotherToolkitSeriesOrWhenNotCalled) {
    struct Case {
        int major;
        int minor;
        bool bound;
        const char* refusal;  // the start of the reason, empty for none
    };
    const std::string built =
        std::to_string(wxMAJOR_VERSION) + "." + std::to_string(wxMINOR_VERSION);
    const Case cases[] = {
        {wxMAJOR_VERSION, wxMINOR_VERSION, true, ""},
        {wxMAJOR_VERSION, wxMINOR_VERSION + 1, true, "the toolkit is wxWidgets "},
        {wxMAJOR_VERSION, wxMINOR_VERSION - 1, true, "the toolkit is wxWidgets "},
        {wxMAJOR_VERSION + 1, wxMINOR_VERSION, true, "the toolkit is wxWidgets "},
        {wxMAJOR_VERSION, wxMINOR_VERSION, false, "the toolkit does not call"},
        {wxMAJOR_VERSION, wxMINOR_VERSION + 1, false, "the toolkit is wxWidgets "},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(std::to_string(c.major) + "." + std::to_string(c.minor) +
                     (c.bound ? " bound" : " not bound"));
        const std::string why = MeasureReplacementRefusal(c.major, c.minor, c.bound);
        EXPECT_EQ(why.rfind(c.refusal, 0), 0u) << why;
        EXPECT_EQ(why.empty(), *c.refusal == '\0') << why;
        if (c.major != wxMAJOR_VERSION || c.minor != wxMINOR_VERSION) {
            EXPECT_EQ(why, "the toolkit is wxWidgets " + std::to_string(c.major) + "." +
                               std::to_string(c.minor) + ", the program was built for " + built);
        }
    }
}

// The toolkit is started for the measure's drawing context, without a window.
int main(int argc, char** argv) {
    testing::InitGoogleTest(&argc, argv);
    wxApp::SetInstance(new wxApp);
    if (!wxEntryStart(argc, argv)) return 1;
    const int result = RUN_ALL_TESTS();
    wxEntryCleanup();
    return result;
}
