// The main window steered by media keys: the same paths as its Play, Pause and Stop pictures.
#include <wx/filename.h>

#include "base/globals.h"
#include "speech/clsmactts.h"
#include "ui/common/reading_length.h"
#include "ui/main/editor_box.h"
#include "ui/main/frmmain.h"

MediaState frmmain::CurrentMediaState() {
    MediaState state;
    if (!isidle)
        state.status = MediaState::Status::Playing;
    else if (ispause)
        state.status = MediaState::Status::Paused;
    state.title = (m_documentPath.empty() ? wxString(_("Untitled"))
                                          : wxFileName(m_documentPath).GetFullName())
                      .utf8_string();
    if (choice_speaker) state.artist = choice_speaker->GetStringSelection().utf8_string();
    if (editor) {
        const char* bytes = editor->GetCharacterPointer();
        state.lengthMicroseconds = ReadingMicroseconds(
            bytes ? CountWords(bytes, static_cast<size_t>(editor->GetLength())) : 0, g_speed);
    }
    // An export is under way: it can be stopped, not paused.
    state.canPause = !isexporting;
    state.canPlay = !isexporting;
    // A step goes on from a reading, running or paused.
    state.canGoNext = state.canGoPrevious = !isexporting && (!isidle || ispause);
    return state;
}

void frmmain::MediaPlay() {
    if (isidle && !isexporting) OnPlayClick();
}

void frmmain::MediaPause() {
    if (!isidle && !isexporting) OnPauseClick();
}

void frmmain::MediaStop() {
    if (!isidle || ispause || isexporting) OnStopClick();
}

void frmmain::MediaNext() {
    SteerReading(TextUnit::Sentence, 1);
}

void frmmain::MediaPrevious() {
    SteerReading(TextUnit::Sentence, -1);
}
