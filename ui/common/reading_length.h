#pragma once

#include <cstdint>

#include <wx/string.h>

/// How long `text` takes to read at speed `speed` (-10 ... 10), from its words: what a media
/// player shows as the length of the track.
int64_t ReadingMicroseconds(const wxString& text, int speed);
