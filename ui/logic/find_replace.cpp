/*
 * Finds and replaces plain text by character position, without touching an editor: the single-step
 * functions report ranges and where to go on, while ReplaceEvery builds a new string.
 */
#include "ui/logic/find_replace.h"

FindOutcome FindFrom(const wxString& text, long start, const wxString& what) {
    FindOutcome out;
    const long end = static_cast<long>(text.length());
    // Past the end the rest is empty, where only an empty search text is found.
    const size_t at = start >= 0 && start < end ? text.find(what, static_cast<size_t>(start))
                      : what.empty()            ? 0
                                                : wxString::npos;
    if (at == wxString::npos) {
        // A miss sends the next search back to the beginning; ReplaceFrom instead keeps its start.
        out.nextStart = 0;
        return out;
    }
    out.found = true;
    // For an empty search at the end, at is only a marker: length 3 and start 3 select 3 to 3.
    out.selectFrom = start >= 0 && start < end ? static_cast<long>(at) : start;
    out.selectTo = out.selectFrom + static_cast<long>(what.length());
    out.nextStart = out.selectTo;
    return out;
}

ReplaceOutcome ReplaceFrom(const wxString& text, long start, const wxString& what,
                           const wxString& with) {
    ReplaceOutcome out;
    out.nextStart = start;
    const long end = static_cast<long>(text.length());
    if (what.empty() || start < 0 || start >= end) return out;
    const size_t at = text.find(what, static_cast<size_t>(start));
    if (at == wxString::npos) return out;
    out.replaced = true;
    out.from = static_cast<long>(at);
    out.to = out.from + static_cast<long>(what.length());
    // Counted in the text after the replacement: "a" at 4 replaced by "xyz" gives 7, past the
    // inserted text.
    out.nextStart = out.from + static_cast<long>(with.length());
    return out;
}

wxString ReplaceEvery(const wxString& text, const wxString& what, const wxString& with,
                      size_t* count) {
    size_t replaced = 0;
    wxString out;
    // An empty search text would match without moving from forward, and the loop would never end.
    if (what.empty()) {
        out = text;
    } else {
        size_t from = 0;
        // Searches the original text only, so inserted text is not matched again: "aa" to "b"
        // turns "aaa" into "ba", count 1.
        for (size_t at; (at = text.find(what, from)) != wxString::npos; from = at + what.length()) {
            out.append(text, from, at - from);
            out += with;
            ++replaced;
        }
        out.append(text, from, wxString::npos);
    }
    if (count) *count = replaced;
    return out;
}
