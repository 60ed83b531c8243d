/*
 * Reads the catalogue of Piper voices and helps to search and show it. ParseCatalogue turns the
 * JSON text into a sorted list, passing over unusable entries instead of failing on them, and
 * FindCatalogueVoice searches such a list. The pointers that it and CatalogueVoice::File return
 * point into the vectors searched, so they hold only while those stay unchanged. The other
 * functions work on plain text and numbers and keep no state.
 */
#include "platform/piper/piper_catalogue.h"

#include <algorithm>
#include <cctype>
#include <cstdio>

#include <nlohmann/json.hpp>

namespace {

// A field that is missing or of another type reads as empty, so an odd entry raises no exception.
std::string StringField(const nlohmann::json& object, const char* name) {
    const auto it = object.find(name);
    return it != object.end() && it->is_string() ? it->get<std::string>() : std::string();
}

// The size test comes first because the subtraction would wrap around for a text shorter than
// `end`.
bool EndsWith(const std::string& text, const std::string& end) {
    return text.size() >= end.size() &&
           text.compare(text.size() - end.size(), end.size(), end) == 0;
}

std::string Trimmed(std::string text) {
    while (!text.empty() && std::isspace(static_cast<unsigned char>(text.back()))) text.pop_back();
    size_t start = 0;
    while (start < text.size() && std::isspace(static_cast<unsigned char>(text[start]))) ++start;
    return text.substr(start);
}

}  // namespace

const CatalogueFile* CatalogueVoice::File(const std::string& suffix) const {
    // The model's name ends in ".onnx", its configuration's in ".onnx.json".
    for (const CatalogueFile& file : files)
        if (EndsWith(file.path, suffix) && (suffix != ".onnx" || !EndsWith(file.path, ".json")))
            return &file;
    return nullptr;
}

// A file that is not there adds nothing, and one listed without a size counts as 0. The model card
// is not part of the sum.
long long CatalogueVoice::DownloadSize() const {
    long long total = 0;
    for (const char* suffix : {".onnx", ".onnx.json"})
        if (const CatalogueFile* file = File(suffix)) total += file->size;
    return total;
}

// Falls back to the language code when the English name is missing, and leaves out the brackets
// when the country is.
std::string CatalogueVoice::LanguageLabel() const {
    const std::string shown = language.empty() ? code : language;
    return country.empty() ? shown : shown + " (" + country + ")";
}

// With no slash allowed and no leading dot, a key cannot name another folder, nor be "." or "..".
bool IsVoiceKey(const std::string& key) {
    if (key.empty() || key.size() > 200 || key[0] == '.') return false;
    for (char c : key)
        if (!std::isalnum(static_cast<unsigned char>(c)) && c != '_' && c != '-' && c != '.')
            return false;
    return true;
}

bool ParseCatalogue(const std::string& json, std::vector<CatalogueVoice>* voices,
                    std::string* error) {
    // Cleared first, so the list is empty after a failure too.
    voices->clear();
    // The last argument turns exceptions off: broken text gives a discarded value, tested next.
    const nlohmann::json root = nlohmann::json::parse(json, nullptr, false);
    if (root.is_discarded() || !root.is_object()) {
        if (error) *error = "the voice catalogue is not a JSON object";
        return false;
    }
    for (const auto& [key, entry] : root.items()) {
        if (!entry.is_object() || !IsVoiceKey(key)) continue;
        CatalogueVoice voice;
        voice.key = key;
        voice.name = StringField(entry, "name");
        voice.quality = StringField(entry, "quality");
        const auto language = entry.find("language");
        if (language != entry.end() && language->is_object()) {
            voice.code = StringField(*language, "code");
            voice.language = StringField(*language, "name_english");
            voice.country = StringField(*language, "country_english");
        }
        const auto speakers = entry.find("num_speakers");
        // Without an integer here the voice keeps its default of one speaker.
        if (speakers != entry.end() && speakers->is_number_integer())
            voice.speakers = speakers->get<int>();
        const auto aliases = entry.find("aliases");
        if (aliases != entry.end() && aliases->is_array())
            for (const auto& alias : *aliases)
                if (alias.is_string()) voice.aliases.push_back(alias.get<std::string>());
        const auto files = entry.find("files");
        if (files == entry.end() || !files->is_object()) continue;
        for (const auto& [path, info] : files->items()) {
            if (!info.is_object()) continue;
            CatalogueFile file;
            file.path = path;
            file.md5 = StringField(info, "md5_digest");
            const auto size = info.find("size_bytes");
            if (size != info.end() && size->is_number_integer()) file.size = size->get<long long>();
            voice.files.push_back(file);
        }
        const CatalogueFile* model = voice.File(".onnx");
        const CatalogueFile* config = voice.File(".onnx.json");
        // Both files need a checksum as well as a place in the list; a voice lacking either is
        // left out.
        if (!model || !config || model->md5.empty() || config->md5.empty()) continue;
        voices->push_back(std::move(voice));
    }
    // The key settles the order of voices with the same label; keys in a parsed catalogue differ,
    // so the order does not vary.
    std::sort(voices->begin(), voices->end(), [](const CatalogueVoice& a, const CatalogueVoice& b) {
        const std::string la = a.LanguageLabel(), lb = b.LanguageLabel();
        return la != lb ? la < lb : a.key < b.key;
    });
    return true;
}

// Goes voice by voice, testing key and aliases together, so the first voice in the list wins if a
// name fits several.
const CatalogueVoice* FindCatalogueVoice(const std::vector<CatalogueVoice>& voices,
                                         const std::string& name) {
    for (const CatalogueVoice& voice : voices) {
        if (voice.key == name) return &voice;
        if (std::find(voice.aliases.begin(), voice.aliases.end(), name) != voice.aliases.end())
            return &voice;
    }
    return nullptr;
}

// Takes the first line that starts with either spelling, in any case, and has text after it. "*
// License: public domain" loses its bullet, then the eight characters of the label, and gives
// "public domain".
std::string LicenceFromModelCard(const std::string& card) {
    size_t start = 0;
    while (start < card.size()) {
        size_t end = card.find('\n', start);
        // The last line may lack a newline; `start` then lands beyond the end and the loop stops.
        if (end == std::string::npos) end = card.size();
        std::string line = Trimmed(card.substr(start, end - start));
        start = end + 1;
        while (!line.empty() && (line[0] == '*' || line[0] == '-')) line = Trimmed(line.substr(1));
        // Only this copy is lowered for the comparison; the licence is cut from `line`, which
        // keeps its capitals.
        std::string lower = line;
        std::transform(lower.begin(), lower.end(), lower.begin(),
                       [](unsigned char c) { return static_cast<char>(std::tolower(c)); });
        for (const char* label : {"license:", "licence:"})
            if (lower.rfind(label, 0) == 0) {
                const std::string licence = Trimmed(line.substr(std::string(label).size()));
                // A label with nothing after it does not end the search; a later line may still
                // name the licence.
                if (!licence.empty()) return licence;
            }
    }
    return std::string();
}

std::string MegabytesText(long long bytes) {
    char text[32];
    // Units are decimal. Kilobytes round up, so one byte shows as "1 KB" and 4200 bytes as 5199 /
    // 1000 = "5 KB"; 63500000 bytes show as "63.5 MB".
    if (bytes < 1000000)
        std::snprintf(text, sizeof text, "%lld KB", (bytes + 999) / 1000);
    else
        std::snprintf(text, sizeof text, "%.1f MB", static_cast<double>(bytes) / 1e6);
    return text;
}
