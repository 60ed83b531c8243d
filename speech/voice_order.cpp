/*
 * Splits a locale name into language and region, then sorts voice positions by how closely their
 * codes match. OrderVoices has LanguageOfLocale split the name it is given and ranks lower-cased
 * codes against the result.
 */
#include "speech/voice_order.h"

#include <cctype>
#include <cstdlib>

namespace {

std::string Lower(std::string s) {
    for (char& c : s) c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
    return s;
}

}  // namespace

LocaleLanguage LanguageOfLocale(const std::string& locale) {
    std::string name = locale.substr(0, locale.find_first_of(".@"));
    std::string language = Lower(name.substr(0, name.find_first_of("_-")));
    std::string region;
    if (auto sep = name.find_first_of("_-"); sep != std::string::npos)
        region = Lower(name.substr(sep + 1));
    if (language.empty() || language == "c" || language == "posix") return {"en", "us"};
    return {language, region};
}

std::string UserLocale() {
    for (const char* key : {"LC_ALL", "LC_MESSAGES", "LANG"}) {
        const char* value = std::getenv(key);
        // A variable that is set but empty counts as unset, so the next one is tried.
        if (value && *value) return value;
    }
    return "";
}

std::vector<int> OrderVoices(const std::string& locale, const std::vector<std::string>& languages) {
    LocaleLanguage wanted = LanguageOfLocale(locale);
    const std::string exact = wanted.language + "-" + wanted.region;
    auto rank = [&](const std::string& code) {
        std::string c = Lower(code);
        if (!wanted.region.empty() && c == exact) return 0;
        // The added hyphen keeps longer codes out: for "de", "de-at" ranks 1 but "den" ranks 2.
        if (c == wanted.language || c.rfind(wanted.language + "-", 0) == 0) return 1;
        return 2;
    };
    std::vector<int> order;
    // One pass per rank keeps the given order within a group: for "de_DE", {"en-us", "de",
    // "de-de"} gives 2, 1, 0.
    for (int group = 0; group < 3; ++group)
        for (size_t i = 0; i < languages.size(); ++i)
            if (rank(languages[i]) == group) order.push_back(static_cast<int>(i));
    return order;
}
