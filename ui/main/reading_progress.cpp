/*
 * Builds the caption shown beside a reading from its fraction done and the seconds left.
 */
#include "ui/main/reading_progress.h"

#include <algorithm>
#include <cmath>

#include <wx/intl.h>

wxString ReadingProgressCaption(double fraction, double secondsLeft) {
    const int percent = static_cast<int>(std::floor(std::clamp(fraction, 0.0, 1.0) * 100));
    // 4321 seconds make 72.02 minutes, hence 73, shown as "1 h 13 min left"; a negative time
    // counts as zero.
    const long minutes = static_cast<long>(std::ceil(std::max(secondsLeft, 0.0) / 60));
    wxString left;
    if (minutes >= 60 && minutes % 60 != 0)
        left = wxString::Format(_("%ld h %ld min left"), minutes / 60, minutes % 60);
    else if (minutes >= 60)
        left = wxString::Format(_("%ld h left"), minutes / 60);
    else
        // Less than a minute still shows as one: "0 min" would read as done.
        left = wxString::Format(_("%ld min left"), std::max(minutes, 1L));
    return wxString::Format("%d %%", percent) + wxString::FromUTF8(" \u00b7 ") + left;
}
