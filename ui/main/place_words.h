#pragma once

#include <wx/string.h>

/// The chapter-like heading nearest before `pos` in `text` (both in characters): a line of its
/// own, short, starting with a word such as "Chapter", "Part" or "Prologue". Empty when none
/// comes before `pos`. Importers hand over plain text, so headings are recognised by their form.
wxString NearestHeading(const wxString& text, long pos);

/// The footer's word on a document opened at its kept place: "Continuing at Chapter 4 — Play
/// reads on" when `heading` names one, else how far into the text the place lies, "Continuing
/// at 37 % — Play reads on". A long heading is cut with an ellipsis.
wxString ContinuingNotice(const wxString& heading, long pos, long length);

/// The name a new bookmark at `pos` is offered: the first words of its sentence, at most about
/// 40 characters; "Bookmark" when only blanks are there.
wxString BookmarkNameAt(const wxString& text, long pos);
