// The voice chooser's arrangement: engine, then language, narrowed by what is typed.
#include <gtest/gtest.h>

#include "speech/clsmactts.h"
#include "speech/voice_catalog.h"

namespace {

// The tests name voices by their position here, 0 to 8, so a new voice belongs at the end. The
// list mixes in a code in other case (7), a code without a known name (3) and an empty code (8).
VoiceList Voices() {
    const struct {
        const char* name;
        const char* engine;
        const char* code;
    } voices[] = {
        {"eSpeak NG \u2014 English (America)", "eSpeak NG", "en-us"},
        {"eSpeak NG \u2014 German", "eSpeak NG", "de"},
        {"eSpeak NG \u2014 English (Great Britain)", "eSpeak NG", "en-gb"},
        {"eSpeak NG \u2014 Lojban", "eSpeak NG", "jbo"},
        {"eSpeak NG \u2014 Afrikaans", "eSpeak NG", "af"},
        {"Flite \u2014 kal16 (US English, male)", "Flite", "en-us"},
        {"Flite \u2014 slt (US English, female)", "Flite", "en-us"},
        {"System \u2014 kal16 (flite)", "System", "en-US"},
        {"System \u2014 Mystery (module)", "System", ""},
    };
    VoiceList list;
    for (const auto& v : voices) {
        VoiceInfo info;
        // Taken before the entry is added, so the first voice gets 0 and index and position agree.
        info.index = static_cast<int>(list.entries.size());
        info.id = info.name = wxString::FromUTF8(v.name);
        info.engine = v.engine;
        info.languageCode = v.code;
        list.entries.push_back(info);
    }
    list.count = static_cast<int>(list.entries.size());
    return list;
}

// Turns the groups into one string, so that a single comparison covers their order, names and
// voices. Flite's English group with voices 5 and 6 becomes "Flite/English:5,6, "; no groups give
// an empty string.
std::string Shape(const std::vector<VoiceGroup>& groups) {
    std::string shape;
    for (const VoiceGroup& g : groups) {
        shape += g.engine.utf8_string() + "/" + g.language.utf8_string() + ":";
        for (int v : g.voices) shape += std::to_string(v) + ",";
        shape += " ";
    }
    return shape;
}

// Voices 0 and 2 share a group although their codes are en-us and en-gb, as the region does not
// split a language. The empty language sorts before English, so voice 8 comes ahead of 7.
TEST(VoiceCatalog, GroupsByEngineInListOrderThenLanguageByName) {
    const VoiceCatalog catalog(Voices());
    EXPECT_EQ(Shape(catalog.Groups("")),
              "eSpeak NG/Afrikaans:4, eSpeak NG/English:0,2, eSpeak NG/German:1, "
              "eSpeak NG/jbo:3, Flite/English:5,6, System/:8, System/English:7, ");
}

// A group left without a match disappears, and a search of blanks only narrows nothing. "female"
// drops voice 5, whose name says just "male".
TEST(VoiceCatalog, SearchNeedsEveryWordInAnyCaseAndAnyField) {
    const VoiceCatalog catalog(Voices());
    struct Case {
        const char* search;
        const char* shape;
    } cases[] = {
        {"kal16", "Flite/English:5, System/English:7, "},
        {"FLITE", "Flite/English:5,6, System/English:7, "},  // "(flite)" in the System name
        {"german", "eSpeak NG/German:1, "},                  // the language name
        {"en-gb", "eSpeak NG/English:2, "},                  // the code
        {"english  female", "Flite/English:6, "},            // both words, extra space
        {"  ",
         "eSpeak NG/Afrikaans:4, eSpeak NG/English:0,2, eSpeak NG/German:1, "
         "eSpeak NG/jbo:3, Flite/English:5,6, System/:8, System/English:7, "},
        {"klingon", ""},
    };
    for (const Case& c : cases) EXPECT_EQ(Shape(catalog.Groups(c.search)), c.shape) << c.search;
}

TEST(VoiceCatalog, LanguageNamesFromTheCodes) {
    EXPECT_EQ(VoiceCatalog::LanguageName("en-us"), "English");
    EXPECT_EQ(VoiceCatalog::LanguageName("en_GB"), "English");
    EXPECT_EQ(VoiceCatalog::LanguageName("de"), "German");
    EXPECT_EQ(VoiceCatalog::LanguageName("jbo"), "jbo") << "unknown: the code stands in";
    EXPECT_EQ(VoiceCatalog::LanguageName(""), "");
    const VoiceCatalog catalog(Voices());
    // The code is added in parentheses only where a name was found for it; a bare code is not
    // repeated. An empty code and an index beyond the nine voices both give an empty text.
    EXPECT_EQ(catalog.LanguageOf(0), "English (en-us)");
    EXPECT_EQ(catalog.LanguageOf(3), "jbo");
    EXPECT_EQ(catalog.LanguageOf(8), "");
    EXPECT_EQ(catalog.LanguageOf(99), "");
}

}  // namespace
