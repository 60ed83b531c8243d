#include "ui/main/editor_reading.h"

#include <algorithm>
#include <string>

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

// The editor's bytes as a wide string: one pass over well-formed UTF-8, several times quicker
// than the toolkit's general converter for the 400,000 characters Play may take; anything else
// goes through that converter.
wxString WideFromUtf8(const char* bytes, size_t length) {
    std::wstring wide;
    wide.reserve(length);
    const auto* s = reinterpret_cast<const unsigned char*>(bytes);
    for (size_t i = 0; i < length;) {
        const unsigned char c = s[i];
        if (c < 0x80) {
            wide += static_cast<wchar_t>(c);
            ++i;
            continue;
        }
        const size_t len = c >= 0xF0 ? 4 : c >= 0xE0 ? 3 : c >= 0xC2 ? 2 : 0;
        if (len == 0 || i + len > length) return wxString::FromUTF8(bytes, length);
        char32_t cp = c & (0x7F >> len);
        for (size_t k = 1; k < len; ++k) {
            if ((s[i + k] & 0xC0) != 0x80) return wxString::FromUTF8(bytes, length);
            cp = (cp << 6) | (s[i + k] & 0x3F);
        }
        wide += static_cast<wchar_t>(cp);
        i += len;
    }
    return wxString(wide);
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
        choice.text = WideFromUtf8(bytes.data(), bytes.length());
    }
    return choice;
}
