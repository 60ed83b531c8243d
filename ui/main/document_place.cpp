#include "ui/main/document_place.h"

#include <algorithm>
#include <utility>

#include "ui/main/editor_box.h"
#include "ui/main/place_words.h"
#include "documents/text_file.h"

namespace {
// The heading before the place is looked for this far back: a chapter is rarely longer, and a
// book of hundreds of megabytes is not copied whole.
constexpr long kHeadingReach = 400000;
}  // namespace

DocumentPlace::DocumentPlace(EditorBox* editor, std::string storeFile)
    : m_editor(editor), m_store(std::move(storeFile)) {}

wxString DocumentPlace::Opened(const wxString& path) {
    m_key = DocumentKey();
    m_marks.clear();
    m_heard = -1;
    m_caretLeft = m_editor->CharInsertionPoint();
    if (!DocumentKeyOf(NativePath(path), &m_key)) {
        m_key = DocumentKey();
        return wxString();
    }
    ReadingPlace kept;
    if (!m_store.Find(m_key, &kept)) return wxString();
    const long length = m_editor->CharCount();
    m_marks = std::move(kept.bookmarks);
    for (Bookmark& b : m_marks) b.pos = std::min(b.pos, length);
    const long pos = std::min(kept.pos, length);
    if (pos == 0) return wxString();
    // The view first, then the caret, which scrolls only when the view does not show it.
    const int lines = m_editor->GetLineCount();
    const int top = static_cast<int>(std::clamp(kept.topLine, 0L, static_cast<long>(lines - 1)));
    m_editor->SetFirstVisibleLine(m_editor->VisibleFromDocLine(top));
    m_editor->SetCharInsertionPoint(pos);
    // Reading scrolls a line at a time: the place was often on the last line of the view, and
    // a line wrapped differently would hide it. It comes a third of the way down instead.
    const int caretLine =
        m_editor->VisibleFromDocLine(m_editor->LineFromPosition(m_editor->GetCurrentPos()));
    const int first = m_editor->GetFirstVisibleLine();
    const int shown = m_editor->LinesOnScreen();
    if (shown > 4 && (caretLine < first || caretLine > first + shown - 3))
        m_editor->SetFirstVisibleLine(std::max(0, caretLine - shown / 3));
    else
        m_editor->EnsureCaretVisible();
    m_heard = pos;
    m_caretLeft = pos;
    const long from = std::max(0L, pos - kHeadingReach);
    // Up to the end of the place's line, so that a heading the place sits in is named.
    const wxString before = m_editor->CharRange(from, std::min(length, pos + 200));
    return ContinuingNotice(NearestHeading(before, pos - from), pos, length);
}

void DocumentPlace::Forget() {
    m_key = DocumentKey();
    m_marks.clear();
    m_heard = -1;
    m_caretLeft = -1;
}

void DocumentPlace::Saved(const wxString& path) {
    DocumentKey key;
    if (!DocumentKeyOf(NativePath(path), &key)) return;
    m_key = key;
    Keep();
}

void DocumentPlace::PlacedAt(long pos) {
    m_heard = pos;
    m_caretLeft = pos;
}

void DocumentPlace::Heard(long pos) {
    m_heard = pos;
}

void DocumentPlace::ReadingStopped(long placeBefore) {
    m_heard = placeBefore;
    m_caretLeft = m_editor->CharInsertionPoint();
    Keep();
}

long DocumentPlace::CurrentPlace() const {
    const long caret = m_editor->CharInsertionPoint();
    return m_heard >= 0 && caret == m_caretLeft ? m_heard : caret;
}

void DocumentPlace::Keep() {
    if (!HasDocument()) return;
    ReadingPlace place;
    place.pos = CurrentPlace();
    place.topLine = m_editor->DocLineFromVisible(m_editor->GetFirstVisibleLine());
    place.bookmarks = m_marks;
    m_store.Keep(m_key, place);
}

bool DocumentPlace::AddBookmark(long pos, const wxString& name) {
    if (!HasDocument() || m_marks.size() >= ReadingPlaces::kMostBookmarks) return false;
    Bookmark mark{pos, name.utf8_string()};
    const auto at =
        std::upper_bound(m_marks.begin(), m_marks.end(), mark,
                         [](const Bookmark& a, const Bookmark& b) { return a.pos < b.pos; });
    m_marks.insert(at, std::move(mark));
    Keep();
    return true;
}

void DocumentPlace::RemoveBookmark(size_t index) {
    if (index >= m_marks.size()) return;
    m_marks.erase(m_marks.begin() + static_cast<long>(index));
    Keep();
}
