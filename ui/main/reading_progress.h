#pragma once

#include <wx/string.h>

#include "ui/common/reading_length.h"  // SecondsForWords

/// Texts from this many characters on show their progress in the footer while read.
constexpr long kLongReading = 2000;

/// The footer's words for a reading `fraction` (0 ... 1) of the way through, with `secondsLeft`
/// still to say: "32 % · 1 h 12 min left". Whole percents, rounded down; minutes rounded up.
wxString ReadingProgressCaption(double fraction, double secondsLeft);
