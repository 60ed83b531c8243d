#pragma once

#include <string>
#include <vector>

/// A file of a voice in the catalogue.
struct CatalogueFile {
    std::string path;  ///< inside the repository, e.g. "en/en_US/ljspeech/medium/…onnx"
    long long size = 0;
    std::string md5;
};

/// A voice of the catalogue (voices.json of rhasspy/piper-voices).
struct CatalogueVoice {
    std::string key;       ///< e.g. "en_US-ljspeech-medium"; also the installed file's name
    std::string name;      ///< the speaker, e.g. "ljspeech"
    std::string quality;   ///< "x_low", "low", "medium" or "high"
    std::string code;      ///< e.g. "en_US"
    std::string language;  ///< in English, e.g. "English"
    std::string country;   ///< in English, e.g. "United States"
    int speakers = 1;
    std::vector<std::string> aliases;
    std::vector<CatalogueFile> files;

    /// The file whose path ends in `suffix` (".onnx", ".onnx.json", "MODEL_CARD"), or null.
    const CatalogueFile* File(const std::string& suffix) const;
    /// The model and its configuration together, in bytes.
    long long DownloadSize() const;
    /// "English (United States)".
    std::string LanguageLabel() const;
};

/// Reads voices.json; voices without both model files, or with a key that is not a plain file
/// name, are left out. Sorted by language label, then key. False with `error` when the text is
/// not such a catalogue.
bool ParseCatalogue(const std::string& json, std::vector<CatalogueVoice>* voices,
                    std::string* error);

/// The voice named `name` (its key or one of its aliases), or null.
const CatalogueVoice* FindCatalogueVoice(const std::vector<CatalogueVoice>& voices,
                                         const std::string& name);

/// The licence a model card names ("* License: public domain"), empty when it names none.
std::string LicenceFromModelCard(const std::string& card);

/// Whether `key` can name a voice's files: letters, digits, '_', '-' and '.', not leading '.'.
bool IsVoiceKey(const std::string& key);

/// "63.5 MB", "5 KB".
std::string MegabytesText(long long bytes);
