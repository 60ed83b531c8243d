// The MiniBoard steered by media keys: its Play, Pause and Stop, on the text it reads.
#include "base/globals.h"
#include "speech/clsmactts.h"
#include "ui/common/reading_length.h"
#include "ui/mini/frmmini.h"

// The flags combine as follows: an export or a cleared isidle counts as playing, ispause matters
// only while isidle is set, and with neither the status keeps its default.
MediaState frmmini::CurrentMediaState() {
    MediaState state;
    if (!isidle || m_exporting)
        state.status = MediaState::Status::Playing;
    else if (ispause)
        state.status = MediaState::Status::Paused;
    state.title = _("MiniBoard").utf8_string();
    // The index is checked against the list on each call, so with no voices or an index outside 0
    // to count - 1 the artist is left unset.
    if (clsvoice().voices && g_readerindex >= 0 && g_readerindex < clsvoice().voices->count)
        state.artist = clsvoice().voices->entries[g_readerindex].name.utf8_string();
    state.lengthMicroseconds = ReadingMicroseconds(CountWords(g_lastreadstr), g_speed);
    state.canPlay = state.canPause = !m_exporting;
    state.canGoNext = state.canGoPrevious = !m_exporting && (!isidle || ispause);
    return state;
}

void frmmini::MediaPlay() {
    if (isidle && !m_exporting) OnPlayClick(g_lastreadstr);
}

void frmmini::MediaPause() {
    if (!isidle && !m_exporting) OnPauseClick();
}

void frmmini::MediaStop() {
    // A paused reading has isidle set too, so ispause must be tested as well or Stop would be
    // ignored during a pause.
    if (m_exporting || (isidle && !ispause)) return;
    clsvoice().Stop();
    OnStopClick();
}

void frmmini::MediaNext() {
    StepReading(TextUnit::Sentence, 1);
}

void frmmini::MediaPrevious() {
    StepReading(TextUnit::Sentence, -1);
}
