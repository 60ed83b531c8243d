#include "ui/main/editor_reading.h"

#include <algorithm>

#include "ui/main/editor_box.h"

namespace {

// Blanks as wxString::Trim sees them: ASCII only, so every byte of a longer UTF-8 sequence
// counts as text.
bool IsBlankByte(char c) {
    return c == ' ' || c == '\t' || c == '\n' || c == '\r' || c == '\f' || c == '\v';
}

// Whether the bytes from `from` to `to` hold more than blanks; reads them in slices and stops
// at the first other byte, so a long text is seldom read far.
bool HoldsMoreThanBlanks(EditorBox* editor, int from, int to) {
    constexpr int kSlice = 64 * 1024;
    for (int at = from; at < to; at += kSlice) {
        const int end = std::min(to, at + kSlice);
        const wxCharBuffer bytes = editor->GetTextRangeRaw(at, end);
        const char* p = bytes.data();
        for (size_t i = 0; i < bytes.length(); ++i)
            if (!IsBlankByte(p[i])) return true;
    }
    return false;
}

}  // namespace

ReadingChoice ChooseFromEditor(EditorBox* editor, bool* cut) {
    const int length = editor->GetLength();
    int from = 0, to = length;
    long base = 0;
    const int selFrom = editor->GetSelectionStart();
    const int selTo = editor->GetSelectionEnd();
    if (selFrom < selTo) {
        if (HoldsMoreThanBlanks(editor, selFrom, selTo)) {
            from = selFrom;
            to = selTo;
            editor->CharSelection(&base, nullptr);
        }
    } else {
        const int caret = editor->GetCurrentPos();
        if (caret > 0 && caret < length && HoldsMoreThanBlanks(editor, caret, length)) {
            from = caret;
            base = editor->CharInsertionPoint();
        }
    }
    // Scintilla walks whole characters; 0 means the walk ran past the end of the text.
    const int limitEnd = editor->PositionRelative(from, static_cast<int>(kReadingLimit));
    const bool over = limitEnd > 0 && limitEnd < to;
    if (over) to = limitEnd;
    if (cut) *cut = over;
    ReadingChoice choice;
    choice.base = base;
    if (to > from) {
        const wxCharBuffer bytes = editor->GetTextRangeRaw(from, to);
        choice.text = wxString::FromUTF8(bytes.data(), bytes.length());
    }
    return choice;
}
