#pragma once

#include <wx/string.h>

/// "\Vce=Speaker=" + name + "\".
wxString SpeakerTag(const wxString& name);
/// "\Pau=" + milliseconds + "\".
wxString SilenceTag(long milliseconds);
/// "\RSpd=" + percent + "\".
wxString SpeedTag(long percent);

/// Percent of the normal speed for a speed entry of -10 ... 10.
long SpeedPercent(int entry);

/// What the silence box holds.
enum class SilenceInput { NotANumber, OutOfRange, Valid };

/// Checks the silence box (whole text a base-10 integer, 1 ... 99999 seconds); when valid,
/// `milliseconds` receives the pause.
SilenceInput CheckSilence(const wxString& text, long& milliseconds);
