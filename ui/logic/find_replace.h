#pragma once

#include <wx/string.h>

/// Outcome of one Find: the range to select (when found) and where the next search starts.
struct FindOutcome {
    bool found = false;
    long selectFrom = 0;
    long selectTo = 0;
    long nextStart = 0;
};

/// First occurrence of `what` at or after `start` (exact, case-sensitive, literal). Not found
/// sends the next search back to the beginning; an empty `what` matches at `start` itself.
FindOutcome FindFrom(const wxString& text, long start, const wxString& what);

/// Outcome of one Replace: the characters [from, to) become `with`, then [from, from + length
/// of `with`) is selected and the next search starts after it.
struct ReplaceOutcome {
    bool replaced = false;
    long from = 0;
    long to = 0;
    long nextStart = 0;
};

/// Replaces the first occurrence of `what` at or after `start`. An empty `what` or no occurrence
/// changes nothing, and the start position stays where it was.
ReplaceOutcome ReplaceFrom(const wxString& text, long start, const wxString& what,
                           const wxString& with);

/// Every occurrence of `what` replaced left to right, without overlaps and without rescanning the
/// inserted text. An empty `what` replaces nothing. `count` receives the number of replacements.
wxString ReplaceEvery(const wxString& text, const wxString& what, const wxString& with,
                      size_t* count = nullptr);
