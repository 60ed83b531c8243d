#include "ui/main/place_words.h"

#include <algorithm>

#include <wx/intl.h>

namespace {

constexpr size_t kMostHeadingChars = 60;
// What fits the footer beside "Continuing at" and "Play reads on".
constexpr size_t kMostShownHeading = 20;
constexpr size_t kMostNameChars = 40;

bool IsBlank(wxUniChar c) {
    return c == ' ' || c == '\t' || c == '\r' || c == '\n' || c == 0xA0;
}

wxString Collapsed(const wxString& text) {
    wxString out;
    bool space = false;
    for (wxUniChar c : text) {
        if (IsBlank(c)) {
            space = !out.empty();
            continue;
        }
        if (space) out += ' ';
        space = false;
        out += c;
    }
    return out;
}

// "4", "4.", "iv", "xii:", "one", "twenty".
bool IsNumberWord(wxString word) {
    while (!word.empty() && wxIspunct(word.Last())) word.RemoveLast();
    if (word.empty()) return false;
    if (word.find_first_not_of("0123456789") == wxString::npos) return true;
    if (word.find_first_not_of("ivxlc") == wxString::npos) return true;
    static const char* const kNumbers[] = {
        "one",       "two",      "three",    "four",   "five",     "six",      "seven",   "eight",
        "nine",      "ten",      "eleven",   "twelve", "thirteen", "fourteen", "fifteen", "sixteen",
        "seventeen", "eighteen", "nineteen", "twenty", "first",    "second",   "third",   "last"};
    for (const char* n : kNumbers)
        if (word == n) return true;
    return false;
}

bool LooksLikeHeading(const wxString& line) {
    static const char* const kWords[] = {"chapter",  "part",     "book",    "section",
                                         "prologue", "epilogue", "preface", "introduction",
                                         "appendix", "act",      "scene",   "canto"};
    if (line.empty() || line.length() > kMostHeadingChars) return false;
    const wxString lower = line.Lower();
    for (const char* word : kWords) {
        const size_t n = strlen(word);
        if (!lower.StartsWith(word)) continue;
        // The word alone or before punctuation, or followed by its number: not "Partly", not
        // "Part of it was true."
        if (lower.length() == n) return true;
        if (wxIsalpha(lower[n])) continue;
        if (lower[n] != ' ') return true;
        const wxString next = lower.Mid(n + 1).BeforeFirst(' ');
        if (IsNumberWord(next)) return true;
    }
    return false;
}

wxString Cut(const wxString& text, size_t most) {
    if (text.length() <= most) return text;
    wxString cut = text.Left(most);
    const size_t space = cut.find_last_of(' ');
    if (text[most] != ' ' && space != wxString::npos && space > most / 2) cut.Truncate(space);
    return cut + wxString::FromUTF8("\u2026");
}

}  // namespace

wxString NearestHeading(const wxString& text, long pos) {
    const long length = static_cast<long>(text.length());
    pos = std::clamp(pos, 0L, length);
    // The line the place is in counts when it starts at or before the place.
    long end = pos;
    while (end < length && text[end] != '\n') ++end;
    while (end > 0) {
        long start = end;
        while (start > 0 && text[start - 1] != '\n') --start;
        const wxString line = Collapsed(text.Mid(start, end - start));
        if (LooksLikeHeading(line)) return line;
        end = start - 1;
    }
    return wxString();
}

wxString ContinuingNotice(const wxString& heading, long pos, long length) {
    wxString where;
    if (!heading.empty()) {
        // Too long for the footer, "Chapter 3: The Journey Goes On" is named by its number.
        size_t stop = heading.length() > kMostShownHeading ? heading.find_first_of(":.") : 0;
        const size_t dash = heading.find(wxString::FromUTF8(" \u2014"));
        if (heading.length() > kMostShownHeading && dash < stop) stop = dash;
        where = stop >= 3 && stop <= kMostShownHeading ? heading.Left(stop)
                                                       : Cut(heading, kMostShownHeading);
    } else {
        const long percent = length > 0 ? static_cast<long>(100LL * pos / length) : 0;
        where = wxString::Format("%ld %%", std::clamp(percent, 0L, 100L));
    }
    // The dash is not ASCII: the message goes to the translation lookup as UTF-8.
    return wxString::Format(
        wxGetTranslation(wxString::FromUTF8("Continuing at %s \u2014 Play reads on")), where);
}

wxString BookmarkNameAt(const wxString& text, long pos) {
    const long length = static_cast<long>(text.length());
    pos = std::clamp(pos, 0L, length);
    // Back to the sentence's start: after an end mark and a blank, or after an empty line.
    long start = pos;
    while (start > 0) {
        const wxUniChar before = text[start - 1];
        if (before == '\n' && start >= 2 && text[start - 2] == '\n') break;
        if (IsBlank(before) && start >= 2 &&
            (text[start - 2] == '.' || text[start - 2] == '!' || text[start - 2] == '?'))
            break;
        --start;
    }
    // On to its end, or far enough for a name.
    long end = start;
    while (end < length && end - start < static_cast<long>(kMostNameChars) * 4) {
        const wxUniChar c = text[end++];
        if ((c == '.' || c == '!' || c == '?') && (end == length || IsBlank(text[end]))) break;
        if (c == '\n' && end < length && text[end] == '\n') break;
    }
    const wxString words = Collapsed(text.Mid(start, end - start));
    if (words.empty()) return _("Bookmark");
    return Cut(words, kMostNameChars);
}
