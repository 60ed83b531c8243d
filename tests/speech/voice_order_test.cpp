/*
 * Checks how OrderVoices ranks a fixed list of ten languages for a locale. The function returns
 * indices into that list; Ordered turns them back into names so the table test compares readable
 * sequences, while the second test uses the raw indices to show that the result is a permutation.
 */
#include <gtest/gtest.h>

#include "speech/voice_order.h"

namespace {

// The first languages of espeak-ng's own list, in its order, with both English and German ones.
const std::vector<std::string> kLanguages = {"af",    "de", "en-029", "en",    "en-gb-scotland",
                                             "en-us", "es", "gsw",    "de-ch", "fr-fr"};

std::vector<std::string> Ordered(const std::string& locale) {
    std::vector<std::string> out;
    for (int i : OrderVoices(locale, kLanguages)) out.push_back(kLanguages[i]);
    return out;
}

TEST(VoiceOrder, PutsTheLocalesLanguageFirstThenTheRestInEngineOrder) {
    struct Case {
        const char* locale;
        std::vector<std::string> expected;
    };
    // For de_CH the exact match de-ch leads, de follows as the same language, and the other eight
    // keep their list order. C, POSIX and an empty locale expect the same order as en_US, while xx
    // matches nothing and leaves the list unchanged.
    const Case cases[] = {
        {"en_US.UTF-8",
         {"en-us", "en-029", "en", "en-gb-scotland", "af", "de", "es", "gsw", "de-ch", "fr-fr"}},
        {"de_DE.UTF-8",
         {"de", "de-ch", "af", "en-029", "en", "en-gb-scotland", "en-us", "es", "gsw", "fr-fr"}},
        {"de_CH",
         {"de-ch", "de", "af", "en-029", "en", "en-gb-scotland", "en-us", "es", "gsw", "fr-fr"}},
        {"C.UTF-8",
         {"en-us", "en-029", "en", "en-gb-scotland", "af", "de", "es", "gsw", "de-ch", "fr-fr"}},
        {"POSIX",
         {"en-us", "en-029", "en", "en-gb-scotland", "af", "de", "es", "gsw", "de-ch", "fr-fr"}},
        {"",
         {"en-us", "en-029", "en", "en-gb-scotland", "af", "de", "es", "gsw", "de-ch", "fr-fr"}},
        {"xx_YY.UTF-8", kLanguages},
    };
    for (const Case& c : cases) EXPECT_EQ(Ordered(c.locale), c.expected) << c.locale;
}

TEST(VoiceOrder, EveryVoiceAppearsOnce) {
    std::vector<int> order = OrderVoices("fr_FR.UTF-8@euro", kLanguages);
    std::vector<int> sorted = order;
    std::sort(sorted.begin(), sorted.end());
    ASSERT_EQ(sorted.size(), kLanguages.size());
    // Sorted indices must read 0 to 9, so a repeated or missing voice shows up as a mismatch.
    for (size_t i = 0; i < sorted.size(); ++i) EXPECT_EQ(sorted[i], static_cast<int>(i));
    EXPECT_EQ(kLanguages[order[0]], "fr-fr");
}

}  // namespace
