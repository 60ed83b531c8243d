/*
 * Builds the backslash-delimited tags for speaker, pause and speed, and turns a speed entry or the
 * silence box into a percentage or milliseconds.
 */
#include "ui/main/tag_text.h"

#include "settings/number_text.h"

wxString SpeakerTag(const wxString& name) {
    return "\\Vce=Speaker=" + name + "\\";
}

wxString SilenceTag(long milliseconds) {
    return wxString::Format("\\Pau=%ld\\", milliseconds);
}

wxString SpeedTag(long percent) {
    return wxString::Format("\\RSpd=%ld\\", percent);
}

long SpeedPercent(int entry) {
    // The two directions have different steps: 10 gives 300, 0 gives 100 and -10 gives 30.
    return entry >= 0 ? 100 + 20 * entry : 100 + 7 * entry;
}

SilenceInput CheckSilence(const wxString& text, long& milliseconds) {
    long seconds = 0;
    if (!ParseWholeInt(text, seconds)) return SilenceInput::NotANumber;
    if (seconds < 1 || seconds > 99999) return SilenceInput::OutOfRange;
    milliseconds = seconds * 1000;
    return SilenceInput::Valid;
}
