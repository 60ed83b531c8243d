#pragma once

#include <string>
#include <vector>

/// The language and region a locale name asks for ("de_DE.UTF-8" -> "de", "de"); English
/// (America) for a locale that names no language (empty, "C", "C.UTF-8", "POSIX").
struct LocaleLanguage {
    std::string language;
    std::string region;
};
LocaleLanguage LanguageOfLocale(const std::string& locale);

/// The user's locale name from the environment (LC_ALL, then LC_MESSAGES, then LANG).
std::string UserLocale();

/// The order in which voices are offered, as positions into `languages` (each voice's main
/// language code, e.g. "en-us", "de"): first the voices of the locale's language and region,
/// then the rest of its language, then every other voice, each group in the engine's order.
std::vector<int> OrderVoices(const std::string& locale, const std::vector<std::string>& languages);
