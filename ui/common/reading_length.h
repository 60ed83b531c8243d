#pragma once

#include <cstddef>
#include <cstdint>

#include <wx/string.h>

/// Seconds to say `words` words at `wordsPerMinute`.
double SecondsForWords(double words, int wordsPerMinute);

/// Words of a text, runs of characters between blanks (space, tab, line ends).
long CountWords(const wxString& text);
/// The same over UTF-8 bytes, which the editor holds: no copy of a large document is made.
long CountWords(const char* utf8, size_t size);

/// How long `words` words take to read at speed `speed` (-10 ... 10): what a media player
/// shows as the length of the track.
int64_t ReadingMicroseconds(long words, int speed);
