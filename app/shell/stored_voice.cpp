/*
 * Turns a voice name, stored or typed, into a position in the voice list, and a position back into
 * a name. Lookup goes from the strictest match to the loosest over the whole list, so an exact
 * name late in the list wins over a looser one earlier.
 */
#include "app/shell/stored_voice.h"

#include "speech/clsmactts.h"
#include "speech/multi_engine.h"

namespace {

std::vector<int> VoicesWithShortName(const VoiceList& voices, const wxString& name) {
    std::vector<int> fits;
    for (const VoiceInfo& v : voices.entries) {
        const wxString bare =
            wxString::FromUTF8(VoiceNameWithoutEngine(std::string(v.name.utf8_str())));
        // BeforeFirst gives the whole string when there is no parenthesis, and Trim drops the
        // space left before one: "English (America)" is compared as "English".
        if (bare.BeforeFirst('(').Trim().CmpNoCase(name) == 0) fits.push_back(v.index);
    }
    return fits;
}

}  // namespace

int FindVoiceByName(const VoiceList& voices, const wxString& name) {
    if (name.empty()) return -1;
    for (const VoiceInfo& v : voices.entries)
        if (v.name == name) return v.index;
    for (const VoiceInfo& v : voices.entries)
        if (v.name.CmpNoCase(name) == 0) return v.index;
    // A name stored or typed without its engine, as names were before there were several.
    for (const VoiceInfo& v : voices.entries)
        if (wxString::FromUTF8(VoiceNameWithoutEngine(std::string(v.name.utf8_str())))
                .CmpNoCase(name) == 0)
            return v.index;
    // The short name of a voice ("slt"), when it names only one.
    const std::vector<int> fits = VoicesWithShortName(voices, name);
    // Two or more fits give -1 rather than a guess; VoicesSharingName then tells an ambiguous name
    // from an unknown one.
    return fits.size() == 1 ? fits[0] : -1;
}

std::vector<int> VoicesSharingName(const VoiceList& voices, const wxString& name) {
    if (FindVoiceByName(voices, name) >= 0) return {};
    std::vector<int> fits = VoicesWithShortName(voices, name);
    if (fits.size() < 2) fits.clear();
    return fits;
}

int ResolveStoredVoice(const VoiceList& voices, const wxString& storedName, int storedIndex) {
    const int byName = FindVoiceByName(voices, storedName);
    // storedIndex is passed on unchecked, so it may lie outside the list.
    return byName >= 0 ? byName : storedIndex;
}

wxString StoredVoiceName(const VoiceList& voices, int index) {
    if (index < 0 || index >= static_cast<int>(voices.entries.size())) return wxString();
    return voices.entries[static_cast<size_t>(index)].name;
}
