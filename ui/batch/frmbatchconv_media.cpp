// The batch converter under media keys: Play starts the run, and the player shows its progress.
#include <wx/grid.h>

#include "base/globals.h"
#include "speech/clsmactts.h"
#include "ui/batch/frmbatchconv.h"

MediaState frmbatchconv::CurrentMediaState() {
    MediaState state;
    state.status = m_running ? MediaState::Status::Playing : MediaState::Status::Stopped;
    const int rows = gridFiles ? gridFiles->GetNumberRows() : 0;
    state.title = wxString::Format(_("Batch Converter: %d of %d files"),
                                   m_running ? m_run.DoneRows() : 0, rows)
                      .utf8_string();
    if (clsvoice().voices && g_readerindex >= 0 && g_readerindex < clsvoice().voices->count)
        state.artist = clsvoice().voices->entries[g_readerindex].name.utf8_string();
    // A run goes to its end or is ended by closing the window, as with the mouse.
    state.canPause = false;
    state.canPlay = !m_running && rows > 0;
    return state;
}

void frmbatchconv::MediaPlay() {
    if (m_running) return;
    wxCommandEvent start;
    OnBtnStartClick(start);
}

void frmbatchconv::MediaPause() {}

void frmbatchconv::MediaStop() {}
