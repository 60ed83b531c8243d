#pragma once

#include <vector>

#include <wx/string.h>

struct VoiceList;

/// Voices of one engine in one language, by their list positions in list order.
struct VoiceGroup {
    wxString engine;
    wxString language;  ///< the language's name ("English"), or the engine's code when unknown
    std::vector<int> voices;
};

/// The voice list arranged for choosing among hundreds: grouped by engine (in list order)
/// and language (alphabetically), and narrowed by the words typed in a search box.
class VoiceCatalog {
  public:
    explicit VoiceCatalog(const VoiceList& voices);

    /// The groups holding a voice whose name, engine, language name or language code contains
    /// every word of `search`, letter case aside; every voice for an empty search. A group
    /// keeps only the voices that match.
    std::vector<VoiceGroup> Groups(const wxString& search) const;
    /// The language of the voice at `index` as a reader sees it: "English (en-us)".
    wxString LanguageOf(int index) const;
    /// The name of a language code ("en-us", "de", "cmn"): "English", "German"; the code
    /// itself when it is unknown, empty for none.
    static wxString LanguageName(const wxString& code);

  private:
    struct Entry {
        int index;
        wxString engine;
        wxString language;
        wxString code;
        wxString haystack;  ///< everything a search looks in, in lower case
    };
    std::vector<Entry> m_entries;
};
