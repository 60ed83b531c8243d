#pragma once

#include <vector>

#include <wx/string.h>

struct VoiceList;

/// The list position of the voice named `name` (as every speaker list shows it): an exact
/// match first, else one that differs only in letter case, else a voice of that name without
/// its engine ("English (America)"), else the one voice whose name starts with it before the
/// parenthesis ("slt"); -1 when no voice has that name.
int FindVoiceByName(const VoiceList& voices, const wxString& name);

/// The voices a short name ("kal16") fits when it fits more than one, in list order; empty
/// when FindVoiceByName finds the voice or the name fits none.
std::vector<int> VoicesSharingName(const VoiceList& voices, const wxString& name);

/// The voice to start with. A position alone means another voice once the list order changes
/// (it follows the user's language), so the stored name decides when it names an installed
/// voice, and the stored position otherwise.
int ResolveStoredVoice(const VoiceList& voices, const wxString& storedName, int storedIndex);

/// The name stored beside the position, empty when the position names no voice.
wxString StoredVoiceName(const VoiceList& voices, int index);
