/*
 * Scans a folder for models, reads the JSON configuration beside each and turns the pair into a
 * voice entry with its name, language, sample rate and word-mark ability. A model whose
 * configuration is missing, oversized, not valid JSON or out of range is passed over without an
 * error, so one bad voice does not hide the others.
 */
#include "platform/piper/piper_voice_list.h"

#include <algorithm>
#include <cctype>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <system_error>

#include "platform/piper/json_value.h"
#include "platform/piper/piper_paths.h"

namespace {

const char kModel[] = ".onnx";
// A configuration is a few kilobytes; anything far larger is not one.
constexpr std::uintmax_t kLargestConfig = 4u << 20;

bool EndsWith(const std::string& s, const std::string& end) {
    return s.size() >= end.size() && s.compare(s.size() - end.size(), end.size(), end) == 0;
}

bool ReadSmallFile(const std::filesystem::path& path, std::string* out) {
    std::error_code error;
    const auto size = std::filesystem::file_size(path, error);
    if (error || size > kLargestConfig) return false;
    std::ifstream in(path, std::ios::binary);
    if (!in) return false;
    std::ostringstream text;
    text << in.rdbuf();
    *out = text.str();
    return true;
}

}  // namespace

// Joins the parts that are not empty: a configuration with only a dataset "ljspeech" gives
// "ljspeech", with no leading comma. The country is shown only behind a language name.
std::string PiperVoiceName(const std::string& config_text, const std::string& key) {
    JsonValue config;
    if (!JsonValue::Parse(config_text, &config)) return key;
    const JsonValue& language = config["language"];
    std::string name = language["name_english"].Text();
    const std::string country = language["country_english"].Text();
    if (!name.empty() && !country.empty()) name += " (" + country + ")";
    for (const std::string& part : {config["dataset"].Text(), config["audio"]["quality"].Text()}) {
        if (part.empty()) continue;
        name += name.empty() ? part : ", " + part;
    }
    return name.empty() ? key : name;
}

std::vector<PiperVoiceFile> ListPiperVoices(const std::string& folder) {
    std::vector<PiperVoiceFile> voices;
    if (folder.empty()) return voices;
    std::error_code error;
    // A folder that cannot be opened gives an end iterator here, hence an empty list.
    for (const auto& entry : std::filesystem::directory_iterator(folder, error)) {
        const std::string file = entry.path().filename().string();
        if (!EndsWith(file, kModel) || file[0] == '.') continue;
        std::error_code kind;
        if (!entry.is_regular_file(kind)) continue;
        // sizeof counts the closing null, so five characters go: the 26 of
        // "en_US-ljspeech-medium.onnx" become a key of 21.
        const std::string key = file.substr(0, file.size() - (sizeof(kModel) - 1));
        std::string text;
        if (!ReadSmallFile(entry.path().string() + ".json", &text)) continue;
        JsonValue config;
        if (!JsonValue::Parse(text, &config)) continue;
        PiperVoiceFile voice;
        voice.key = key;
        voice.model = entry.path().string();
        voice.name = PiperVoiceName(text, key);
        // A missing rate falls back to 22050, which passes the range check below; a rate outside
        // 8000 to 96000 drops the voice.
        voice.sampleRate = static_cast<int>(config["audio"]["sample_rate"].Number(22050));
        if (voice.sampleRate < 8000 || voice.sampleRate > 96000) continue;
        std::string code = config["language"]["code"].Text();
        std::replace(code.begin(), code.end(), '_', '-');
        // tolower is undefined for negative char values, hence the cast. With the replacement
        // above, "en_US" becomes "en-us".
        for (char& c : code) c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
        voice.language = code;
        // A patched copy made since the note was left (the voice replaced) wins over the note.
        std::error_code none;
        // Only a note without a patched copy gives false. A voice that was never patched has
        // neither, and counts as able to mark words.
        voice.wordMarks = !std::filesystem::exists(PiperUnpatchableNote(folder, key), none) ||
                          std::filesystem::exists(folder + "/.aligned/" + key + kModel, none);
        voices.push_back(std::move(voice));
    }
    std::sort(voices.begin(), voices.end(),
              [](const PiperVoiceFile& a, const PiperVoiceFile& b) { return a.key < b.key; });
    return voices;
}
