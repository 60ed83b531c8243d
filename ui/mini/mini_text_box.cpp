/*
 * Shows text in a styled control that counts in UTF-8 bytes, while callers count in characters.
 * ShowText builds the table m_bytes that links the two, and the painting, marking and query
 * methods turn their positions into bytes through it. Spoken text is shown by style numbers and
 * the current word by a separate indicator, so either can change without disturbing the other.
 * Because the table is built only in ShowText, the text must not be replaced by another route.
 */
#include "ui/mini/mini_text_box.h"

#include <algorithm>

#include "ui/logic/rtl_words.h"

namespace {

constexpr int kWhiteStyle = 0;
constexpr int kSpokenStyle = 1;
// The same colours on the words of right-to-left scripts: a change of style makes the control
// draw each such word on its own, where it measures it, instead of reordering it among its
// neighbours.
constexpr int kWhiteRightToLeftStyle = 2;
constexpr int kSpokenRightToLeftStyle = 3;
constexpr int kWordIndicator = 8;

// Bytes the character takes in UTF-8: "a" 1, "é" 2, "€" 3, and an emoji above U+FFFF 4.
int Utf8Length(wxUniChar c) {
    const wxUint32 v = c.GetValue();
    if (v < 0x80) return 1;
    if (v < 0x800) return 2;
    if (v < 0x10000) return 3;
    return 4;
}

}  // namespace

const wxColour MiniTextBox::kTextColour(255, 255, 255);
const wxColour MiniTextBox::kBackColour(14, 31, 66);
const wxColour MiniTextBox::kSpokenColour(0, 255, 255);

MiniTextBox::MiniTextBox(wxWindow* parent, wxWindowID id, const wxPoint& pos, const wxSize& size)
    : wxStyledTextCtrl(parent, id, pos, size, wxBORDER_NONE) {
    // Styles are set by hand only; a lexer would repaint them.
    SetLexer(wxSTC_LEX_CONTAINER);
    StyleSetForeground(wxSTC_STYLE_DEFAULT, kTextColour);
    StyleSetBackground(wxSTC_STYLE_DEFAULT, kBackColour);
    // Copies the default style to all the others, which is how the two white styles get their
    // colours. It must follow the default colours and precede the spoken ones, which it would
    // overwrite.
    StyleClearAll();
    StyleSetForeground(kSpokenStyle, kSpokenColour);
    StyleSetBackground(kSpokenStyle, kBackColour);
    StyleSetForeground(kSpokenRightToLeftStyle, kSpokenColour);
    StyleSetBackground(kSpokenRightToLeftStyle, kBackColour);
    SetBackgroundColour(kBackColour);
    SetForegroundColour(kTextColour);
    for (int m = 0; m < 5; ++m) SetMarginWidth(m, 0);
    SetMarginLeft(0);
    SetMarginRight(0);
    SetWrapMode(wxSTC_WRAP_WORD);
    SetUseHorizontalScrollBar(false);
    SetCaretWidth(0);
    SetCaretLineVisible(false);
    SetSelBackground(true, wxColour(51, 102, 170));
    SetSelForeground(true, kTextColour);
    IndicatorSetStyle(kWordIndicator, wxSTC_INDIC_STRAIGHTBOX);
    IndicatorSetForeground(kWordIndicator, wxColour(51, 153, 255));
    IndicatorSetAlpha(kWordIndicator, 150);
    IndicatorSetOutlineAlpha(kWordIndicator, 255);
    IndicatorSetUnder(kWordIndicator, true);
    UsePopUp(wxSTC_POPUP_NEVER);
    SetReadOnly(true);
}

int MiniTextBox::BytePos(long chars) const {
    return m_bytes[Clamp(chars)];
}

long MiniTextBox::Clamp(long chars) const {
    // Positions outside the text are pulled to its nearest end, so the table is never read out of
    // bounds.
    return std::clamp(chars, 0L, CharCount());
}

void MiniTextBox::ShowText(const wxString& text) {
    // The table starts with 0 and gains the end of each character: "aé" gives 0, 1, 3, so its size
    // is one more than the character count.
    m_bytes.assign(1, 0);
    m_bytes.reserve(text.length() + 1);
    for (wxUniChar c : text) m_bytes.push_back(m_bytes.back() + Utf8Length(c));
    m_markFrom = m_markTo = 0;
    // The control ignores SetText while it is read-only, so the lock is lifted just for the
    // change.
    SetReadOnly(false);
    SetText(text);
    EmptyUndoBuffer();
    SetReadOnly(true);
    // Reads the control's own buffer, so it must come after SetText; the runs it returns are used
    // by the painting below.
    m_rightToLeft = RightToLeftWords(GetCharacterPointer(), static_cast<size_t>(GetLength()));
    PaintAllWhite();
}

wxString MiniTextBox::CharRange(long from, long to) const {
    return const_cast<MiniTextBox*>(this)->GetTextRange(BytePos(from), BytePos(to));
}

void MiniTextBox::PaintSpoken(long from, long to) {
    const int a = BytePos(from), b = BytePos(to);
    StyleBytes(a, b, true);
}

void MiniTextBox::PaintAllWhite() {
    StyleBytes(0, GetLength(), false);
}

void MiniTextBox::StyleBytes(int from, int to, bool spoken) {
    if (to <= from) return;
    StartStyling(from);
    // The whole range gets the plain style first, then the parts inside right-to-left words are
    // styled again. For range 0 to 10 and a word at 6 to 14, bytes 6 to 10 are redone.
    SetStyling(to - from, spoken ? kSpokenStyle : kWhiteStyle);
    for (const ByteRun& word : m_rightToLeft) {
        const int a = std::max(word.from, from), b = std::min(word.to, to);
        if (b <= a) continue;
        StartStyling(a);
        SetStyling(b - a, spoken ? kSpokenRightToLeftStyle : kWhiteRightToLeftStyle);
    }
}

void MiniTextBox::MarkWord(long from, long to) {
    ClearWordMark();
    m_markFrom = Clamp(from);
    m_markTo = Clamp(to);
    SetIndicatorCurrent(kWordIndicator);
    IndicatorFillRange(BytePos(m_markFrom), BytePos(m_markTo) - BytePos(m_markFrom));
    // The second argument has priority: if the word does not fit in view, its start is what stays
    // visible.
    ScrollRange(BytePos(m_markTo), BytePos(m_markFrom));
}

void MiniTextBox::ClearWordMark() {
    SetIndicatorCurrent(kWordIndicator);
    IndicatorClearRange(0, GetLength());
    m_markFrom = m_markTo = 0;
}

bool MiniTextBox::IsSpokenAt(long pos) const {
    // CharCount() itself is the end of the text, where there is no character to ask about.
    if (pos < 0 || pos >= CharCount()) return false;
    const int style = GetStyleAt(BytePos(pos));
    return style == kSpokenStyle || style == kSpokenRightToLeftStyle;
}

bool MiniTextBox::IsMarkedAt(long pos) const {
    if (pos < 0 || pos >= CharCount()) return false;
    return const_cast<MiniTextBox*>(this)->IndicatorValueAt(kWordIndicator, BytePos(pos)) != 0;
}
