/*
 * Arranges the voice list for a picker and narrows it by search words. The constructor looks up
 * each voice's language name once and stores a lower-case search text beside it. Groups then works
 * from those entries alone, in list order, so a search repeats neither the locale lookup nor the
 * walk through the voice list.
 */
#include "speech/voice_catalog.h"

#include <algorithm>

#include <wx/intl.h>
#include <wx/tokenzr.h>

#include "speech/clsmactts.h"

VoiceCatalog::VoiceCatalog(const VoiceList& voices) {
    for (const VoiceInfo& v : voices.entries) {
        Entry e{v.index, v.engine, LanguageName(v.languageCode), v.languageCode, wxString()};
        // The line feeds keep a typed word from matching across the end of one field and the start
        // of the next.
        e.haystack = (v.name + "\n" + v.engine + "\n" + e.language + "\n" + e.code).Lower();
        m_entries.push_back(e);
    }
}

wxString VoiceCatalog::LanguageName(const wxString& code) {
    if (code.empty()) return wxString();
    // Engines write "en-us", "en-US" or "en_US"; the name of the main language is enough to
    // group by, and the region stays in each voice's own name.
    const wxString primary = code.BeforeFirst('-').BeforeFirst('_').Lower();
    const wxLanguageInfo* info = wxLocale::FindLanguageInfo(primary);
    // LanguageOf relies on this fallback: a name equal to its code is shown once, without the code
    // in brackets.
    if (!info || info->Description.empty()) return code;
    return info->Description;
}

wxString VoiceCatalog::LanguageOf(int index) const {
    for (const Entry& e : m_entries)
        if (e.index == index)
            return e.code.empty() || e.language == e.code ? e.language
                                                          : e.language + " (" + e.code + ")";
    return wxString();
}

std::vector<VoiceGroup> VoiceCatalog::Groups(const wxString& search) const {
    wxArrayString words = wxStringTokenize(search.Lower(), " \t");
    std::vector<VoiceGroup> groups;
    std::vector<wxString> engines;
    for (const Entry& e : m_entries) {
        bool fits = true;
        for (const wxString& w : words)
            if (!e.haystack.Contains(w)) fits = false;
        if (!fits) continue;
        if (std::find(engines.begin(), engines.end(), e.engine) == engines.end())
            engines.push_back(e.engine);
        auto group = std::find_if(groups.begin(), groups.end(), [&](const VoiceGroup& g) {
            return g.engine == e.engine && g.language == e.language;
        });
        if (group == groups.end()) {
            groups.push_back({e.engine, e.language, {}});
            // The insertion may move the vector's storage, which would leave the old iterator
            // dangling.
            group = groups.end() - 1;
        }
        group->voices.push_back(e.index);
    }
    // An engine ranks by its first matching voice, so "engines" must be complete before the sort.
    auto rank = [&](const wxString& engine) {
        return std::find(engines.begin(), engines.end(), engine) - engines.begin();
    };
    std::stable_sort(groups.begin(), groups.end(), [&](const VoiceGroup& a, const VoiceGroup& b) {
        if (a.engine != b.engine) return rank(a.engine) < rank(b.engine);
        return a.language.CmpNoCase(b.language) < 0;
    });
    return groups;
}
