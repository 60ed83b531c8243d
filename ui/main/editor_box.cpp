#include "ui/main/editor_box.h"

#include <wx/settings.h>

namespace {
constexpr int kWordIndicator = 8;
}

EditorBox::EditorBox(wxWindow* parent, wxWindowID id, const wxPoint& pos, const wxSize& size,
                     long style)
    : wxStyledTextCtrl(parent, id, pos, size, style) {
    SetCodePage(wxSTC_CP_UTF8);
    SetWrapMode(wxSTC_WRAP_WORD);
    for (int m = 0; m < 5; ++m) SetMarginWidth(m, 0);
    SetUseHorizontalScrollBar(false);
    IndicatorSetStyle(kWordIndicator, wxSTC_INDIC_STRAIGHTBOX);
    IndicatorSetForeground(kWordIndicator, wxSystemSettings::GetColour(wxSYS_COLOUR_HIGHLIGHT));
    IndicatorSetAlpha(kWordIndicator, 110);
    IndicatorSetUnder(kWordIndicator, true);
    Bind(wxEVT_STC_MODIFIED, &EditorBox::OnModified, this);
}

int EditorBox::BytePos(long chars) const {
    if (chars <= 0) return 0;
    return const_cast<EditorBox*>(this)->PositionRelative(0, static_cast<int>(chars)) ?: GetLength();
}

long EditorBox::CharPos(int bytes) const {
    return const_cast<EditorBox*>(this)->CountCharacters(0, bytes);
}

long EditorBox::CharCount() const { return CharPos(GetLength()); }

wxString EditorBox::CharRange(long from, long to) const {
    return const_cast<EditorBox*>(this)->GetTextRange(BytePos(from), BytePos(to));
}

void EditorBox::CharSelection(long* from, long* to) const {
    if (from) *from = CharPos(GetSelectionStart());
    if (to) *to = CharPos(GetSelectionEnd());
}

void EditorBox::SelectChars(long from, long to) { SetSelection(BytePos(from), BytePos(to)); }

long EditorBox::CharInsertionPoint() const { return CharPos(GetCurrentPos()); }

void EditorBox::SetCharInsertionPoint(long pos) {
    int b = BytePos(pos);
    SetSelection(b, b);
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
    ProgramEdit([&] { DeleteRange(BytePos(from), BytePos(to) - BytePos(from)); });
}

void EditorBox::ProgramSetText(const wxString& text, bool forgetUndo) {
    ProgramEdit([&] { SetText(text); });
    if (forgetUndo) EmptyUndoBuffer();
}

void EditorBox::ColourChars(long from, long to, const wxColour& colour) {
    // Style 1 carries the colour; style 0 is the default black text.
    StyleSetForeground(1, colour);
    int b = BytePos(from);
    StartStyling(b);
    SetStyling(BytePos(to) - b, 1);
}

void EditorBox::ResetColour() {
    StartStyling(0);
    SetStyling(GetLength(), 0);
}

void EditorBox::MarkWordChars(long from, long to) {
    ClearWordMark();
    SetIndicatorCurrent(kWordIndicator);
    int b = BytePos(from);
    IndicatorFillRange(b, BytePos(to) - b);
}

void EditorBox::ClearWordMark() {
    SetIndicatorCurrent(kWordIndicator);
    IndicatorClearRange(0, GetLength());
}

void EditorBox::SetUserEditable(bool editable) {
    m_userEditable = editable;
    SetReadOnly(!editable);
}

void EditorBox::ApplyEditorFont(const wxFont& font) {
    for (int style : {0, 1, wxSTC_STYLE_DEFAULT}) StyleSetFont(style, const_cast<wxFont&>(font));
}

void EditorBox::OnModified(wxStyledTextEvent& event) {
    const int type = event.GetModificationType();
    if ((type & (wxSTC_MOD_INSERTTEXT | wxSTC_MOD_DELETETEXT)) && (type & wxSTC_PERFORMED_USER) &&
        !m_programEdit)
        m_modified = true;
    event.Skip();
}
