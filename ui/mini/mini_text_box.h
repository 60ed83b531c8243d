#pragma once

#include <vector>

#include <wx/stc/stc.h>

#include "ui/logic/rtl_words.h"

/// The MiniBoard's text: read-only, white on dark blue, spoken to in character offsets.
/// The current word is shown by a marker, never by a selection: on X11 a selection of ours
/// would claim PRIMARY and the selection watcher would read our own word back.
class MiniTextBox : public wxStyledTextCtrl {
  public:
    MiniTextBox(wxWindow* parent, wxWindowID id, const wxPoint& pos, const wxSize& size);

    /// Replaces the text (the program's edit passes the read-only lock) and paints it white.
    void ShowText(const wxString& text);
    /// Number of characters in the text.
    long CharCount() const { return static_cast<long>(m_bytes.size()) - 1; }
    wxString CharRange(long from, long to) const;

    /// Paints characters from..to in the spoken colour; background and font stay.
    void PaintSpoken(long from, long to);
    /// Whole text back to white.
    void PaintAllWhite();
    /// Marks the current word (from..to), moving the mark from the previous word.
    void MarkWord(long from, long to);
    void ClearWordMark();

    /// What a user sees, for the window's own checks and its tests.
    bool IsSpokenAt(long pos) const;
    bool IsMarkedAt(long pos) const;
    long MarkStart() const { return m_markFrom; }
    long MarkEnd() const { return m_markTo; }

    static const wxColour kTextColour;
    static const wxColour kBackColour;
    static const wxColour kSpokenColour;

  private:
    int BytePos(long chars) const;
    void StyleBytes(int from, int to, bool spoken);
    long Clamp(long chars) const;

    std::vector<int> m_bytes{0};         // UTF-8 byte offset of every character, and of the end
    std::vector<ByteRun> m_rightToLeft;  // words of right-to-left scripts, in bytes
    long m_markFrom = 0;
    long m_markTo = 0;
};
