#pragma once

#include <functional>
#include <vector>

#include <wx/stc/stc.h>

#include "ui/logic/rtl_words.h"

#include "ui/common/theme_colours.h"

/// The editor's context menu item "Read from here"; handled by the window that owns the editor.
constexpr int ID_MENU_READFROMHERE = 10150;

/// The main editor: Scintilla set up as a plain-text editor, spoken to in character offsets
/// (Scintilla itself counts UTF-8 bytes). The program's own edits pass even while the user is
/// locked out, and the modified mark is the program's own: typing, Cut and Paste set it.
class EditorBox : public wxStyledTextCtrl {
  public:
    EditorBox(wxWindow* parent, wxWindowID id, const wxPoint& pos = wxDefaultPosition,
              const wxSize& size = wxDefaultSize, long style = 0);

    /// Byte positions, set in one step: the toolkit's two-step version passes through a
    /// selection from `from` to the caret, and every non-empty selection claims PRIMARY.
    void SetSelection(long from, long to) override;

    /// The whole text, NUL characters and what follows them included (the toolkit's own
    /// GetText and GetValue end at the first NUL).
    wxString GetText() const;
    /// Number of characters in the text.
    long CharCount() const;
    wxString CharRange(long from, long to) const;
    void CharSelection(long* from, long* to) const;
    void SelectChars(long from, long to);
    long CharInsertionPoint() const;
    void SetCharInsertionPoint(long pos);

    /// Program edits: pass even when the user cannot edit; they do not set the modified mark.
    void InsertAtCaret(const wxString& text);
    void RemoveChars(long from, long to);
    /// Replaces the whole text; `forgetUndo` empties the undo history (New, Open).
    void ProgramSetText(const wxString& text, bool forgetUndo);
    /// Adds text at the end and puts the insertion point after it.
    void ProgramAppendText(const wxString& text);
    /// Puts the insertion point at the start of the text and scrolls the start into view.
    void ShowStart();
    /// Shows a document filled apart (LoadingDocument::Finish) in place of the text, which is
    /// dropped: insertion point at the start, undo history empty, right-to-left words `rtl`.
    void AdoptDocument(void* document, const std::vector<ByteRun>& rtl);

    /// Text colour only; background and font stay. One colour at a time: the read text's.
    void ColourChars(long from, long to, const wxColour& colour);
    /// The colour read text is drawn in, legible on this theme's page.
    const wxColour& ReadColour() const { return m_colours.read; }
    /// Text, page, read text and word mark colours of the theme the editor was made in.
    const ReadingColours& Colours() const { return m_colours; }
    /// Whole text back to the unread colour.
    void ResetColour();
    /// The spoken word's marker: looks like the selection but never claims PRIMARY.
    void MarkWordChars(long from, long to);
    void ClearWordMark();
    /// Back to the unread colour from `from` to `to` (a reading sent back).
    void UncolourChars(long from, long to);
    /// A light tint behind the sentence being spoken, under the word's marker.
    void TintChars(long from, long to);
    void ClearTint();
    /// Start and end of the tinted sentence; equal when nothing is tinted.
    void Tint(long* from, long* to) const;
    /// Start and end of the marked word; equal when nothing is marked.
    void WordMark(long* from, long* to) const;
    /// The colour the text is drawn in at a character.
    wxColour TextColourAt(long pos) const;
    /// Scrolls so that the characters are in view, only when they are not.
    void ShowChars(long from, long to);

    /// Until EndLocalRepaint, changes repaint only the rows of the characters from `from` to
    /// `to` and of the marked word. In one long wrapped paragraph the control would otherwise
    /// repaint every visible row for a change to one word.
    void BeginLocalRepaint(long from, long to);
    void EndLocalRepaint();
    void Refresh(bool eraseBackground = true, const wxRect* rect = nullptr) override;

    bool IsDocModified() const { return m_modified; }
    void SetDocModified(bool modified);
    /// Called after every change of the text or of the modified mark.
    void SetChangeWatcher(std::function<void()> watcher) { m_watcher = std::move(watcher); }

    /// Locks or unlocks typing; program edits still pass.
    void SetUserEditable(bool editable);
    bool IsUserEditable() const { return m_userEditable; }

    /// Face, size, weight, style and underline of `font` for the whole text and new text.
    void ApplyEditorFont(const wxFont& font);

    /// Where the context menu was asked for: the start of the word under the pointer (the
    /// insertion point when the menu came from the keyboard).
    long ContextMenuChar() const { return m_contextChar; }

  protected:
    wxString DoGetValue() const override { return GetText(); }
    int BytePos(long chars) const;
    long CharPos(int bytes) const;

  private:
    /// Documents larger than this (bytes) are wrapped only where they are shown.
    static constexpr int kEagerWrapBytes = 1 << 20;
    void OnModified(wxStyledTextEvent& event);
    bool TryBefore(wxEvent& event) override;
    void OnContextMenu(wxContextMenuEvent& event);
    void OnMouseWheel(wxMouseEvent& event);
    void OnKeyDown(wxKeyEvent& event);
    void RemoveExtraKeys();
    wxRect RowsOf(int fromByte, int toByte);
    /// Gives each word holding right-to-left letters between the two byte positions (widened to
    /// whole words) a piece of its own; see the constructor.
    void SeparateRightToLeftWords(int fromByte, int toByte);
    template <typename F>
    void ProgramEdit(F&& edit);

    ReadingColours m_colours;
    bool m_modified = false;
    std::function<void()> m_watcher;
    bool m_userEditable = true;
    bool m_programEdit = false;

    // Last converted position: conversions walk from here (or from 0 when nearer), so the
    // highlight of the next word costs the same anywhere in a long paragraph.
    mutable int m_cacheByte = 0;
    mutable long m_cacheChar = 0;
    mutable long m_charCount = -1;

    // The marked word in bytes; a text change makes it unreliable, then the whole text is cleared.
    int m_markFrom = 0;
    int m_markTo = 0;
    bool m_markMoved = false;

    int m_tintFrom = 0;
    int m_tintTo = 0;
    long m_contextChar = 0;

    bool m_localRepaint = false;
    wxRect m_localRect;
};
