#include "app/shell/stored_voice.h"

#include "speech/clsmactts.h"

int FindVoiceByName(const VoiceList& voices, const wxString& name) {
    if (name.empty()) return -1;
    for (const VoiceInfo& v : voices.entries)
        if (v.name == name) return v.index;
    for (const VoiceInfo& v : voices.entries)
        if (v.name.CmpNoCase(name) == 0) return v.index;
    return -1;
}

int ResolveStoredVoice(const VoiceList& voices, const wxString& storedName, int storedIndex) {
    const int byName = FindVoiceByName(voices, storedName);
    return byName >= 0 ? byName : storedIndex;
}

wxString StoredVoiceName(const VoiceList& voices, int index) {
    if (index < 0 || index >= static_cast<int>(voices.entries.size())) return wxString();
    return voices.entries[static_cast<size_t>(index)].name;
}
