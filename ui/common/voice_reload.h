#pragma once

#include <functional>

#include <wx/event.h>

struct VoiceReload;

/// Reaches every top-level window once the voice list changed while the program runs (a voice
/// installed or removed); g_readerindex names the chosen voice's new place by then.
wxDECLARE_EVENT(EVT_VOICES_RELOADED, wxCommandEvent);

/// How the list changed, for a window that keeps positions of its own; in the handler of
/// EVT_VOICES_RELOADED only.
const VoiceReload& ReloadOf(const wxCommandEvent& event);

/// Has the speech channel look again for the installed voices; then the chosen voice stays
/// chosen wherever the list moved it (the default voice takes over, with a message, when it
/// is gone) and every window brings its speaker lists in line. `done` runs after that.
void ReloadVoicesEverywhere(const std::function<void()>& done = nullptr);

/// The chosen voice's position after a reload: where that voice is now, or -1 when it is gone
/// (a position that named no voice stays as it was).
int ChosenVoiceAfterReload(const VoiceReload& reload, int chosen);
