#include "ui/main/editor_box.h"

#include <algorithm>
#include <cstdlib>

#include <wx/menu.h>
#include <wx/settings.h>

#include "ui/logic/rtl_words.h"
#include "ui/common/theme_colours.h"

namespace {
// Indicators 0-7 belong to lexers; containers start at 8. Of two text-colour indicators on the
// same character the higher number wins, so the word's colour is drawn over the read colour,
// and both over the right-to-left words' own (plain) colour.
// The null lexer uses none of its indicators: the sentence tint takes the last of them, so
// that the word's box is drawn over it.
constexpr int kTintIndicator = 7;
constexpr int kRightToLeftIndicator = 8;
constexpr int kReadIndicator = 9;
constexpr int kWordBoxIndicator = 10;
constexpr int kWordTextIndicator = 11;

bool IsBlankByte(char c) {
    return c == ' ' || c == '\t' || c == '\n' || c == '\r' || c == '\f' || c == '\v';
}

}  // namespace

EditorBox::EditorBox(wxWindow* parent, wxWindowID id, const wxPoint& pos, const wxSize& size,
                     long style)
    : wxStyledTextCtrl(parent, id, pos, size, style) {
    SetCodePage(wxSTC_CP_UTF8);
    SetWrapMode(wxSTC_WRAP_WORD);
    for (int m = 0; m < 5; ++m) SetMarginWidth(m, 0);
    SetUseHorizontalScrollBar(false);
    // Only the visible lines keep their layout: a long paragraph is not laid out again per tick.
    SetLayoutCache(wxSTC_CACHE_PAGE);
    // Plain text styled once by the null lexer: left to the container, the text would count as
    // unstyled at every paint, and each paint would check a long paragraph's layout again.
    SetLexer(wxSTC_LEX_NULL);
    // The theme's text and page colours; read text and the word mark stay legible on both.
    m_colours = CurrentReadingColours();
    StyleSetForeground(wxSTC_STYLE_DEFAULT, m_colours.text);
    StyleSetBackground(wxSTC_STYLE_DEFAULT, m_colours.back);
    StyleClearAll();
    SetCaretForeground(m_colours.text);

    // The real selection and the word marker look the same.
    SetSelBackground(true, m_colours.markBack);
    SetSelForeground(true, m_colours.markText);
    IndicatorSetStyle(kReadIndicator, wxSTC_INDIC_TEXTFORE);
    IndicatorSetForeground(kReadIndicator, m_colours.read);
    IndicatorSetStyle(kWordBoxIndicator, wxSTC_INDIC_STRAIGHTBOX);
    IndicatorSetForeground(kWordBoxIndicator, m_colours.markBack);
    IndicatorSetAlpha(kWordBoxIndicator, 255);
    IndicatorSetOutlineAlpha(kWordBoxIndicator, 255);
    IndicatorSetUnder(kWordBoxIndicator, true);
    IndicatorSetStyle(kWordTextIndicator, wxSTC_INDIC_TEXTFORE);
    IndicatorSetForeground(kWordTextIndicator, m_colours.markText);
    // The selection colour, faint: on a light page a pale wash, on a dark one a dim one, and
    // the text's own colours stay legible on either.
    IndicatorSetStyle(kTintIndicator, wxSTC_INDIC_STRAIGHTBOX);
    IndicatorSetForeground(kTintIndicator, m_colours.markBack);
    IndicatorSetAlpha(kTintIndicator, 80);
    IndicatorSetOutlineAlpha(kTintIndicator, 0);
    IndicatorSetUnder(kTintIndicator, true);
    // Scintilla draws a run of text in one piece, and Pango lays a piece holding right-to-left
    // words out right to left, while Scintilla places every character from the left. A
    // text-colour indicator in the text's own colour makes each such word a piece of its own:
    // each word is then drawn where it is measured, marked and coloured, and stays there while
    // the read colour moves through the line.
    IndicatorSetStyle(kRightToLeftIndicator, wxSTC_INDIC_TEXTFORE);
    IndicatorSetForeground(kRightToLeftIndicator, m_colours.text);

    RemoveExtraKeys();
    UsePopUp(wxSTC_POPUP_NEVER);
    Bind(wxEVT_STC_MODIFIED, &EditorBox::OnModified, this);
    Bind(wxEVT_CONTEXT_MENU, &EditorBox::OnContextMenu, this);
    Bind(wxEVT_MOUSEWHEEL, &EditorBox::OnMouseWheel, this);
    Bind(wxEVT_KEY_DOWN, &EditorBox::OnKeyDown, this);
}

void EditorBox::RemoveExtraKeys() {
    const int ctrl = wxSTC_KEYMOD_CTRL;
    const int ctrlShift = wxSTC_KEYMOD_CTRL | wxSTC_KEYMOD_SHIFT;
    // Line duplicate/cut/delete/copy/transpose, case changes, overtype and zoom: a plain-text
    // editor has none of them.
    for (const int key : {int{'D'}, int{'L'}, int{'T'}, int{'U'}}) {
        CmdKeyClear(key, ctrl);
        CmdKeyClear(key, ctrlShift);
    }
    CmdKeyClear(wxSTC_KEY_INSERT, 0);
    for (int key : {wxSTC_KEY_ADD, wxSTC_KEY_SUBTRACT, wxSTC_KEY_DIVIDE}) CmdKeyClear(key, ctrl);
}

void EditorBox::OnKeyDown(wxKeyEvent& event) {
    // The edit keys run the Edit menu's commands (which keep the modified mark). GTK does not
    // hand Ctrl+C and its kind to the menu while a text widget has the focus, so send them here.
    int command = wxID_NONE;
    if (event.GetModifiers() == wxMOD_CONTROL) {
        switch (event.GetKeyCode()) {
            case 'C':
                command = wxID_COPY;
                break;
            case 'X':
                command = wxID_CUT;
                break;
            case 'V':
                command = wxID_PASTE;
                break;
            case 'Z':
                command = wxID_UNDO;
                break;
            case 'Y':
                command = wxID_REDO;
                break;
        }
    } else if (event.GetModifiers() == (wxMOD_CONTROL | wxMOD_SHIFT) && event.GetKeyCode() == 'Z') {
        command = wxID_REDO;
    }
    if (command == wxID_NONE) {
        event.Skip();
        return;
    }
    wxCommandEvent menu(wxEVT_MENU, command);
    menu.SetEventObject(this);
    if (ProcessWindowEvent(menu)) return;
    // No window with an Edit menu above us: the plain editor action.
    switch (command) {
        case wxID_COPY:
            Copy();
            break;
        case wxID_CUT:
            Cut();
            break;
        case wxID_PASTE:
            Paste();
            break;
        case wxID_UNDO:
            Undo();
            break;
        case wxID_REDO:
            Redo();
            break;
    }
}

int EditorBox::BytePos(long chars) const {
    if (chars <= 0) return 0;
    auto* self = const_cast<EditorBox*>(this);
    int fromByte = 0;
    long fromChar = 0;
    if (std::labs(chars - m_cacheChar) < chars) {
        fromByte = m_cacheByte;
        fromChar = m_cacheChar;
    }
    if (chars == fromChar) return fromByte;
    const int bytes = self->PositionRelative(fromByte, static_cast<int>(chars - fromChar));
    if (bytes == 0) return chars > fromChar ? self->GetLength() : 0;  // past either end
    m_cacheByte = bytes;
    m_cacheChar = chars;
    return bytes;
}

long EditorBox::CharPos(int bytes) const {
    auto* self = const_cast<EditorBox*>(this);
    if (bytes <= 0) return 0;
    bytes = std::min(bytes, self->GetLength());
    long chars;
    if (std::abs(bytes - m_cacheByte) >= bytes)
        chars = self->CountCharacters(0, bytes);
    else if (bytes >= m_cacheByte)
        chars = m_cacheChar + self->CountCharacters(m_cacheByte, bytes);
    else
        chars = m_cacheChar - self->CountCharacters(bytes, m_cacheByte);
    m_cacheByte = bytes;
    m_cacheChar = chars;
    return chars;
}

long EditorBox::CharCount() const {
    if (m_charCount < 0) m_charCount = CharPos(const_cast<EditorBox*>(this)->GetLength());
    return m_charCount;
}

wxString EditorBox::CharRange(long from, long to) const {
    const int a = BytePos(from);
    const int b = BytePos(to);
    if (b <= a) return wxString();
    const wxCharBuffer bytes = const_cast<EditorBox*>(this)->GetTextRangeRaw(a, b);
    return wxString::FromUTF8(bytes.data(), bytes.length());
}

wxString EditorBox::GetText() const {
    const wxCharBuffer bytes = const_cast<EditorBox*>(this)->GetTextRaw();
    return wxString::FromUTF8(bytes.data(), bytes.length());
}

void EditorBox::CharSelection(long* from, long* to) const {
    auto* self = const_cast<EditorBox*>(this);
    const long start = CharPos(self->GetSelectionStart());
    if (from) *from = start;
    if (to) *to = CharPos(self->GetSelectionEnd());
}

void EditorBox::SetSelection(long from, long to) {
    if (from == -1 && to == -1) {
        SelectAll();
        return;
    }
    constexpr int kSciSetSel = 2160;  // SCI_SETSEL: anchor and caret together
    SendMsg(kSciSetSel, static_cast<wxUIntPtr>(from), static_cast<wxIntPtr>(to));
}

void EditorBox::SelectChars(long from, long to) {
    const int a = BytePos(from);
    SetSelection(a, BytePos(to));
}

long EditorBox::CharInsertionPoint() const {
    return CharPos(const_cast<EditorBox*>(this)->GetCurrentPos());
}

void EditorBox::SetCharInsertionPoint(long pos) {
    SetEmptySelection(BytePos(pos));
}

template <typename F>
void EditorBox::ProgramEdit(F&& edit) {
    const bool wasReadOnly = GetReadOnly();
    if (wasReadOnly) SetReadOnly(false);
    m_programEdit = true;
    edit();
    m_programEdit = false;
    if (wasReadOnly) SetReadOnly(true);
}

void EditorBox::InsertAtCaret(const wxString& text) {
    ProgramEdit([&] { ReplaceSelection(text); });
}

void EditorBox::RemoveChars(long from, long to) {
    const int a = BytePos(from);
    const int b = BytePos(to);
    ProgramEdit([&] { DeleteRange(a, b - a); });
}

void EditorBox::ProgramSetText(const wxString& text, bool forgetUndo) {
    // The toolkit's SetText ends the text at its first NUL character.
    const wxScopedCharBuffer utf8 = text.utf8_str();
    ProgramEdit([&] {
        SetTargetRange(0, GetLength());
        ReplaceTargetRaw(utf8.data(), static_cast<int>(utf8.length()));
    });
    ShowStart();
    if (forgetUndo) EmptyUndoBuffer();
}

void EditorBox::AdoptDocument(void* document, const std::vector<ByteRun>& rtl) {
    SetDocPointer(document);
    ReleaseDocument(document);  // the view holds it now
    // Code page, lexer, read-only and undo belong to the document, not to the view.
    SetCodePage(wxSTC_CP_UTF8);
    SetLexer(wxSTC_LEX_NULL);
    SetReadOnly(!m_userEditable);
    SetUndoCollection(true);
    EmptyUndoBuffer();
    m_charCount = -1;
    m_cacheByte = 0;
    m_cacheChar = 0;
    m_markFrom = m_markTo = 0;
    m_markMoved = false;
    SetIndicatorCurrent(kRightToLeftIndicator);
    for (const ByteRun& word : rtl) IndicatorFillRange(word.from, word.to - word.from);
    ShowStart();
    if (m_watcher) m_watcher();
}

void EditorBox::ShowStart() {
    SetEmptySelection(0);
    // The view keeps its scroll position across a new text: the old one's, or the end of
    // appended text.
    SetFirstVisibleLine(0);
    SetXOffset(0);
}

void EditorBox::ProgramAppendText(const wxString& text) {
    ProgramEdit([&] { AppendText(text); });
    GotoPos(GetLength());
}

void EditorBox::ColourChars(long from, long to, const wxColour& colour) {
    if (to <= from) return;
    if (IndicatorGetForeground(kReadIndicator) != colour)
        IndicatorSetForeground(kReadIndicator, colour);
    const int a = BytePos(from);
    const int b = BytePos(to);
    SetIndicatorCurrent(kReadIndicator);
    IndicatorFillRange(a, b - a);
}

void EditorBox::UncolourChars(long from, long to) {
    if (to <= from) return;
    const int a = BytePos(from);
    SetIndicatorCurrent(kReadIndicator);
    IndicatorClearRange(a, BytePos(to) - a);
}

void EditorBox::TintChars(long from, long to) {
    ClearTint();
    if (to <= from) return;
    m_tintFrom = BytePos(from);
    m_tintTo = BytePos(to);
    SetIndicatorCurrent(kTintIndicator);
    IndicatorFillRange(m_tintFrom, m_tintTo - m_tintFrom);
}

void EditorBox::ClearTint() {
    // After an edit the old bytes may be elsewhere: the whole text then.
    SetIndicatorCurrent(kTintIndicator);
    if (m_tintTo > m_tintFrom && m_tintTo <= GetLength())
        IndicatorClearRange(m_tintFrom, m_tintTo - m_tintFrom);
    else
        IndicatorClearRange(0, GetLength());
    m_tintFrom = m_tintTo = 0;
}

void EditorBox::Tint(long* from, long* to) const {
    if (from) *from = CharPos(m_tintFrom);
    if (to) *to = CharPos(m_tintTo);
}

void EditorBox::ResetColour() {
    SetIndicatorCurrent(kReadIndicator);
    IndicatorClearRange(0, GetLength());
}

void EditorBox::MarkWordChars(long from, long to) {
    ClearWordMark();
    if (to <= from) return;
    m_markFrom = BytePos(from);
    m_markTo = BytePos(to);
    for (int indicator : {kWordBoxIndicator, kWordTextIndicator}) {
        SetIndicatorCurrent(indicator);
        IndicatorFillRange(m_markFrom, m_markTo - m_markFrom);
    }
}

void EditorBox::ClearWordMark() {
    int from = m_markFrom;
    int to = m_markTo;
    if (m_markMoved) {
        from = 0;
        to = GetLength();
    }
    if (to > from) {
        for (int indicator : {kWordBoxIndicator, kWordTextIndicator}) {
            SetIndicatorCurrent(indicator);
            IndicatorClearRange(from, to - from);
        }
    }
    m_markFrom = m_markTo = 0;
    m_markMoved = false;
}

void EditorBox::WordMark(long* from, long* to) const {
    const long a = CharPos(m_markFrom);
    if (from) *from = a;
    if (to) *to = CharPos(m_markTo);
}

wxColour EditorBox::TextColourAt(long pos) const {
    auto* self = const_cast<EditorBox*>(this);
    const int b = BytePos(pos);
    for (int indicator : {kWordTextIndicator, kReadIndicator})
        if (self->IndicatorValueAt(indicator, b)) return self->IndicatorGetForeground(indicator);
    return self->StyleGetForeground(self->GetStyleAt(b));
}

void EditorBox::ShowChars(long from, long to) {
    const int a = BytePos(from);
    const int b = BytePos(to);
    // A large document is wrapped only where it is shown: lines wrapped as they come into view
    // push the range down again, so the view is checked once more after they are laid out.
    for (int tries = 0; tries < 4; ++tries) {
        const int top = PointFromPosition(a).y;
        const int bottom = PointFromPosition(b).y + TextHeight(0);
        if (top >= 0 && bottom <= GetClientSize().y) return;
        ScrollRange(b, a);
        if (GetLength() <= kEagerWrapBytes) return;
        wxStyledTextCtrl::Refresh(false);
        Update();
    }
}

wxRect EditorBox::RowsOf(int fromByte, int toByte) {
    const wxSize client = GetClientSize();
    const int top = PointFromPosition(fromByte).y;
    const int bottom = PointFromPosition(toByte).y + TextHeight(LineFromPosition(toByte));
    return wxRect(0, top, client.x, bottom - top).Intersect(wxRect(client));
}

void EditorBox::BeginLocalRepaint(long from, long to) {
    m_localRect = RowsOf(BytePos(from), BytePos(to));
    if (m_markTo > m_markFrom && !m_markMoved) m_localRect.Union(RowsOf(m_markFrom, m_markTo));
    m_localRepaint = true;
}

void EditorBox::EndLocalRepaint() {
    m_localRepaint = false;
}

void EditorBox::Refresh(bool eraseBackground, const wxRect* rect) {
    if (!m_localRepaint) {
        wxStyledTextCtrl::Refresh(eraseBackground, rect);
        return;
    }
    if (!m_localRect.IsEmpty()) wxStyledTextCtrl::Refresh(eraseBackground, &m_localRect);
}

void EditorBox::SetUserEditable(bool editable) {
    m_userEditable = editable;
    SetReadOnly(!editable);
}

void EditorBox::ApplyEditorFont(const wxFont& font) {
    for (int style : {0, wxSTC_STYLE_DEFAULT}) StyleSetFont(style, const_cast<wxFont&>(font));
    IndicatorSetForeground(kRightToLeftIndicator, StyleGetForeground(0));
}

void EditorBox::SeparateRightToLeftWords(int fromByte, int toByte) {
    const int length = GetLength();
    fromByte = std::clamp(fromByte, 0, length);
    toByte = std::clamp(toByte, fromByte, length);
    // Whole words only: widen to the blanks around the change.
    const char* text = GetCharacterPointer();
    while (fromByte > 0 && !IsBlankByte(text[fromByte - 1])) --fromByte;
    while (toByte < length && !IsBlankByte(text[toByte])) ++toByte;
    if (toByte <= fromByte) return;
    SetIndicatorCurrent(kRightToLeftIndicator);
    IndicatorClearRange(fromByte, toByte - fromByte);
    const std::vector<ByteRun> words = RightToLeftWords(text + fromByte, toByte - fromByte);
    for (const ByteRun& word : words) IndicatorFillRange(fromByte + word.from, word.to - word.from);
}

void EditorBox::OnModified(wxStyledTextEvent& event) {
    const int type = event.GetModificationType();
    if (type & (wxSTC_MOD_INSERTTEXT | wxSTC_MOD_DELETETEXT)) {
        m_charCount = -1;
        if (event.GetPosition() < m_cacheByte) m_cacheByte = m_cacheChar = 0;
        if (m_markTo > m_markFrom) m_markMoved = true;
        if ((type & wxSTC_PERFORMED_USER) && !m_programEdit) m_modified = true;
        const int at = event.GetPosition();
        SeparateRightToLeftWords(at, (type & wxSTC_MOD_INSERTTEXT) ? at + event.GetLength() : at);
        if (m_watcher) m_watcher();
    }
    event.Skip();
}

void EditorBox::SetDocModified(bool modified) {
    m_modified = modified;
    if (m_watcher) m_watcher();
}

void EditorBox::OnContextMenu(wxContextMenuEvent& event) {
    // Read from here starts at the word under the pointer, not at the caret.
    int byte = GetCurrentPos();
    const wxPoint at = event.GetPosition();
    if (at != wxDefaultPosition) {
        const wxPoint client = ScreenToClient(at);
        byte = PositionFromPoint(client);
        if (byte < 0) byte = GetCurrentPos();
    }
    m_contextChar = CharPos(WordStartPosition(byte, true));
    // The Edit menu's commands, handled by the window that owns the Edit menu.
    wxMenu menu;
    menu.Append(ID_MENU_READFROMHERE, _("&Read from here"));
    menu.AppendSeparator();
    menu.Append(wxID_COPY);
    menu.Append(wxID_CUT);
    menu.Append(wxID_PASTE);
    menu.AppendSeparator();
    menu.Append(wxID_UNDO);
    menu.Append(wxID_REDO);
    menu.AppendSeparator();
    menu.Append(wxID_FIND);
    menu.Append(wxID_REPLACE);
    PopupMenu(&menu);
}

void EditorBox::OnMouseWheel(wxMouseEvent& event) {
    if (event.ControlDown()) return;  // no zoom by wheel: zoom follows the editor font
    event.Skip();
}

bool EditorBox::TryBefore(wxEvent& event) {
    // The editor's idle work is wrapping the lines nobody looks at, a whole document's worth of
    // text layout after a large open. Shown lines are wrapped when they are drawn or scrolled
    // to, so a large document leaves the rest alone. Taken here, before the editor's own idle
    // handler, which it connects anew each time it has work.
    if (event.GetEventType() == wxEVT_IDLE && GetLength() > kEagerWrapBytes) return true;
    return wxStyledTextCtrl::TryBefore(event);
}
