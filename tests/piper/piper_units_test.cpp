// The parts of the Piper engine that need no Piper: its pieces of text, its voice list and the
// configuration reader behind it.
#include <gtest/gtest.h>

#include <filesystem>
#include <string>
#include <vector>

#include "platform/piper/json_value.h"
#include "platform/piper/piper_sentences.h"
#include "platform/piper/piper_voice_list.h"
#include "platform/utf8.h"
#include "tests/support/temp_dir.h"

namespace {

std::u32string U32(const std::string& s) {
    std::u32string out;
    for (unsigned char c : s) out += static_cast<char32_t>(c);
    return out;
}

std::vector<std::string> Pieces(const std::string& text, bool quick) {
    const std::u32string t = U32(text);
    std::vector<std::string> out;
    size_t from = 0;
    for (size_t end : PiperPieceEnds(t, quick)) {
        EXPECT_GT(end, from) << text;
        out.push_back(text.substr(from, end - from));
        from = end;
    }
    EXPECT_EQ(from, text.size());
    return out;
}

TEST(PiperPieces, AreSentencesWithALongFirstOneCutShortForTheFirstSound) {
    const std::string longFirst =
        "After the rain had stopped, the garden smelled of earth and the birds came back. Then "
        "night.";
    const std::string lateComma =
        "The reader speaks the text aloud while the word being spoken is marked, and the part "
        "already read turns blue.";
    struct Case {
        std::string text;
        bool quick;
        std::vector<std::string> pieces;
    } cases[] = {
        {"One. Two! Three? Four", false, {"One. ", "Two! ", "Three? ", "Four"}},
        {"A line\nand the next; then: more.",
         false,
         {"A line\n", "and the next; ", "then: ", "more."}},
        // A short first sentence stays whole: its comma does not end it.
        {"Hello, world. Again, here.", true, {"Hello, world. ", "Again, here."}},
        {longFirst,
         true,
         {"After the rain had stopped, ", "the garden smelled of earth and the birds came back. ",
          "Then night."}},
        // A comma that comes late does not wait for it: the first words go first.
        {lateComma,
         true,
         {"The reader speaks the text aloud ",
          "while the word being spoken is marked, and the part already read turns blue."}},
        {"The reader speaks the text aloud while the word being",
         true,
         {"The reader speaks the text aloud ", "while the word being"}},
        // Only the first piece is cut short, and a first line that ends soon is whole.
        {"Short line\nThe reader speaks the text aloud while the word being spoken.",
         true,
         {"Short line\n", "The reader speaks the text aloud while the word being spoken."}},
        // A first word too long to cut after stays with the rest.
        {"Pneumonoultramicroscopicsilicovolcanoconiosis is a word.",
         true,
         {"Pneumonoultramicroscopicsilicovolcanoconiosis is a word."}},
        // Without the quick start, and after the first sentence, commas never cut.
        {longFirst,
         false,
         {"After the rain had stopped, the garden smelled of earth and the birds came back. ",
          "Then night."}},
        // Marks inside numbers and abbreviations without a blank after them end nothing.
        {"It cost 1,234.50 e.g. today.", true, {"It cost 1,234.50 e.g. ", "today."}},
        {"", true, {}},
        {"   ", true, {"   "}},
    };
    for (const Case& c : cases) EXPECT_EQ(Pieces(c.text, c.quick), c.pieces) << c.text;
}

TEST(PiperPieces, ASentenceWithoutMarksIsCutAtABlankBefore400CodePoints) {
    std::string words;
    for (int i = 0; i < 100; ++i) words += "word ";
    for (bool quick : {false, true}) {
        const std::vector<std::string> pieces = Pieces(words, quick);
        std::vector<std::string> expected{words.substr(0, 400), words.substr(400)};
        // The quick start takes the first words of it alone.
        if (quick) expected = {words.substr(0, 30), words.substr(30, 370), words.substr(400)};
        EXPECT_EQ(pieces, expected) << quick;
    }
}

TEST(PiperPieces, ALongSentenceWithoutMarksEndsAtABlank) {
    std::string text;
    while (text.size() < 1500) text += "word ";
    const std::vector<std::string> pieces = Pieces(text, true);
    ASSERT_GT(pieces.size(), 3u);
    for (const std::string& p : pieces) {
        EXPECT_LE(p.size(), 401u);
        EXPECT_EQ(p.back(), ' ');
    }
    // One endless word is still handed over, whole.
    const std::string word(1000, 'a');
    EXPECT_EQ(Pieces(word, true), std::vector<std::string>{word});
}

void Write(const std::string& path, const std::string& text) {
    WriteTextFile(path, text);
}

const char kConfig[] = R"({"dataset": "ljspeech", "audio": {"sample_rate": 22050,
  "quality": "medium"}, "language": {"code": "en_US", "name_english": "English",
  "country_english": "United States", "note": "Caf\u00e9 \ud83d\ude00 \"q\" \\ /"},
  "list": [1, 2.5e1, -3, true, false, null, [], {}]})";

TEST(PiperVoices, ListsVoicesWithBothFilesNamedFromTheirConfiguration) {
    TempDir dir;
    Write(dir.File("en_US-ljspeech-medium.onnx"), "model");
    Write(dir.File("en_US-ljspeech-medium.onnx.json"), kConfig);
    // A download under way, a model without its configuration, a configuration without its
    // model, a broken configuration, a hidden file: none of them is a voice.
    Write(dir.File("en_US-half-medium.onnx.part"), "model");
    Write(dir.File("en_US-half-medium.onnx.json.part"), kConfig);
    Write(dir.File("en_US-alone-medium.onnx"), "model");
    Write(dir.File("en_US-orphan-medium.onnx.json"), kConfig);
    Write(dir.File("en_US-broken-medium.onnx"), "model");
    Write(dir.File("en_US-broken-medium.onnx.json"), "{\"dataset\": ");
    Write(dir.File(".hidden.onnx"), "model");
    Write(dir.File(".hidden.onnx.json"), kConfig);
    Write(dir.File("a-plain-low.onnx"), "model");
    Write(dir.File("a-plain-low.onnx.json"), R"({"audio": {"sample_rate": 16000}})");
    std::filesystem::create_directory(dir.File(".aligned"));
    Write(dir.File(".aligned/en_US-ljspeech-medium.onnx"), "patched");

    const std::vector<PiperVoiceFile> voices = ListPiperVoices(dir.Path());
    ASSERT_EQ(voices.size(), 2u);
    EXPECT_EQ(voices[0].key, "a-plain-low");
    EXPECT_EQ(voices[0].name, "a-plain-low");  // a configuration that names nothing
    EXPECT_EQ(voices[0].sampleRate, 16000);
    EXPECT_EQ(voices[1].key, "en_US-ljspeech-medium");
    EXPECT_EQ(voices[1].name, "English (United States), ljspeech, medium");
    EXPECT_EQ(voices[1].language, "en-us");
    EXPECT_EQ(voices[1].sampleRate, 22050);
    EXPECT_EQ(voices[1].model, dir.File("en_US-ljspeech-medium.onnx"));

    EXPECT_TRUE(ListPiperVoices("").empty());
    EXPECT_TRUE(ListPiperVoices(dir.File("missing")).empty());
}

TEST(PiperVoices, ConfigurationReaderTakesJsonAndRefusesTheRest) {
    JsonValue v;
    ASSERT_TRUE(JsonValue::Parse(kConfig, &v));
    EXPECT_EQ(v["language"]["note"].Text(), "Caf\xc3\xa9 \xf0\x9f\x98\x80 \"q\" \\ /");
    EXPECT_EQ(v["audio"]["sample_rate"].Number(), 22050);
    EXPECT_EQ(v["list"].kind(), JsonValue::Kind::Array);
    EXPECT_EQ(v["missing"]["deeper"].kind(), JsonValue::Kind::Null);
    EXPECT_EQ(v["dataset"].Number(7), 7);  // a string is no number
    for (const std::string& bad : std::vector<std::string>{
             "", "{", "{\"a\" 1}", "[1,]x", "{\"a\":1} trailing", "\"open", "{\"a\":tru}",
             std::string(100, '[') + std::string(100, ']'), "\"\\x\""}) {
        JsonValue out;
        EXPECT_FALSE(JsonValue::Parse(bad, &out)) << bad;
        EXPECT_EQ(out.kind(), JsonValue::Kind::Null);
    }
}

}  // namespace
