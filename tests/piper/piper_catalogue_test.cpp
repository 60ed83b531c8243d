/*
 * Checks how Piper's voice list is parsed and searched, along with the small text rules around it:
 * licence lines, voice keys and sizes. The parsing and lookup tests share one small catalogue from
 * the test data, read afresh for each of them. The rest feed short literals straight to the
 * function under test, so no test depends on another or on their order.
 */
#include <gtest/gtest.h>

#include "platform/piper/piper_catalogue.h"
#include "tests/support/temp_dir.h"

namespace {

std::vector<CatalogueVoice> SmallCatalogue() {
    std::vector<CatalogueVoice> voices;
    std::string error;
    // ASSERT_TRUE cannot be used in a function that returns a value, so a failed parse is only
    // recorded here and the caller goes on with whatever was parsed.
    EXPECT_TRUE(ParseCatalogue(ReadTextFile(DataFile("piper/voices_small.json")), &voices, &error))
        << error;
    return voices;
}

}  // namespace

TEST(PiperCatalogue, KeepsWholeVoicesOnlySortedByLanguage) {
    const std::vector<CatalogueVoice> voices = SmallCatalogue();
    // Stops the test before the indexing below if a voice is missing.
    ASSERT_EQ(voices.size(), 2u);
    EXPECT_EQ(voices[0].key, "en_US-ljspeech-medium");  // "English (…)" before "German (…)"
    EXPECT_EQ(voices[1].key, "de_DE-thorsten-low");
    const CatalogueVoice& ljspeech = voices[0];
    EXPECT_EQ(ljspeech.LanguageLabel(), "English (United States)");
    EXPECT_EQ(ljspeech.quality, "medium");
    EXPECT_EQ(ljspeech.name, "ljspeech");
    // The expected sum, 63536351, covers the model and its configuration but not the model card.
    EXPECT_EQ(ljspeech.DownloadSize(), 63531379 + 4972);
    ASSERT_NE(ljspeech.File(".onnx"), nullptr);
    EXPECT_EQ(ljspeech.File(".onnx")->md5, "109d552e9dd78d92d1169a7edd6de38d");
    ASSERT_NE(ljspeech.File(".onnx.json"), nullptr);
    EXPECT_EQ(ljspeech.File(".onnx.json")->size, 4972);
    ASSERT_NE(ljspeech.File("MODEL_CARD"), nullptr);
    // A voice without a model card is still kept, so callers must be ready for a null from File.
    EXPECT_EQ(voices[1].File("MODEL_CARD"), nullptr);
}

// An alias leads to the voice's real key. Part of a key finds nothing, and neither does an empty
// name.
TEST(PiperCatalogue, FindsByKeyOrAlias) {
    const std::vector<CatalogueVoice> voices = SmallCatalogue();
    struct Case {
        const char* name;
        const char* key;  // null: not found
    } cases[] = {{"en_US-ljspeech-medium", "en_US-ljspeech-medium"},
                 {"en-us-ljspeech-medium", "en_US-ljspeech-medium"},
                 {"de_DE-thorsten-low", "de_DE-thorsten-low"},
                 {"fr_FR-nofile-medium", nullptr},
                 {"../../etc/passwd", nullptr},
                 {"en_US-ljspeech", nullptr},
                 {"", nullptr}};
    for (const Case& c : cases) {
        const CatalogueVoice* found = FindCatalogueVoice(voices, c.name);
        if (c.key) {
            ASSERT_NE(found, nullptr) << c.name;
            EXPECT_EQ(found->key, c.key);
        } else {
            EXPECT_EQ(found, nullptr) << c.name;
        }
    }
}

TEST(PiperCatalogue, RefusesWhatIsNoCatalogue) {
    for (const char* text : {"", "[1, 2]", "{\"a\": ", "not json"}) {
        // Starts with one element, so the emptiness check proves that a failed parse also clears
        // what the vector held before.
        std::vector<CatalogueVoice> voices(1);
        std::string error;
        EXPECT_FALSE(ParseCatalogue(text, &voices, &error)) << text;
        EXPECT_FALSE(error.empty());
        EXPECT_TRUE(voices.empty());
    }
}

// Case, bullet and either spelling of the word make no difference, and surrounding blanks and a
// carriage return are trimmed. The first line with a value wins: an empty "License:" is passed
// over for the CC0 after it.
TEST(PiperCatalogue, ReadsTheLicenceOfAModelCard) {
    struct Case {
        const char* card;
        const char* licence;
    } cases[] = {
        {"# Model card for ljspeech (medium)\n\n* Language: en_US\n\n## Dataset\n\n"
         "* URL: https://keithito.com/LJ-Speech-Dataset/\n* License: public domain\n",
         "public domain"},
        {"## Dataset\n- Licence:   CC BY 4.0  \r\n", "CC BY 4.0"},
        {"LICENSE: MIT\n* License: other\n", "MIT"},
        {"* License:\n* License: CC0\n", "CC0"},
        {"# Model card\n* Quality: high\n", ""},
        {"", ""},
    };
    for (const Case& c : cases) EXPECT_EQ(LicenceFromModelCard(c.card), c.licence) << c.card;
}

// A dot may stand inside a key but not at its start, and separators, blanks and line ends are
// refused, since the key becomes part of a file name.
TEST(PiperCatalogue, VoiceKeysAreFileNamesOnly) {
    struct Case {
        const char* key;
        bool ok;
    } cases[] = {{"en_US-ljspeech-medium", true},
                 {"zh_CN-huayan-x_low", true},
                 {"my.voice", true},
                 {"", false},
                 {".hidden", false},
                 {"../x", false},
                 {"a/b", false},
                 {"a b", false},
                 {"voice\n", false}};
    for (const Case& c : cases) EXPECT_EQ(IsVoiceKey(c.key), c.ok) << c.key;
}

TEST(PiperCatalogue, SizesReadAsAUserSaysThem) {
    // Units are decimal: 63531379 / 1000000 rounds to 63.5, and 4972 / 1000 rounds to 5 in whole
    // kilobytes.
    EXPECT_EQ(MegabytesText(63531379), "63.5 MB");
    EXPECT_EQ(MegabytesText(4972), "5 KB");
    EXPECT_EQ(MegabytesText(114219352), "114.2 MB");
}
