#pragma once

#include <wx/string.h>

/// The leading decimal integer of a text, the way atoi reads it: leading white space skipped,
/// an optional sign, then digits; text without one gives 0. Saturates instead of overflowing.
int ParseLeadingInt(const wxString& text);

/// True when the whole text is a base-10 integer (optional sign, digits, nothing else);
/// `value` receives it. Out-of-range numbers are rejected.
bool ParseWholeInt(const wxString& text, long& value);
