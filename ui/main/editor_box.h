#pragma once

#include <wx/stc/stc.h>

/// The main editor: Scintilla set up as a plain-text editor, spoken to in character offsets
/// (Scintilla itself counts UTF-8 bytes). The program's own edits pass even while the user is
/// locked out, and the modified mark is the program's own: typing, Cut and Paste set it.
class EditorBox : public wxStyledTextCtrl {
public:
    EditorBox(wxWindow* parent, wxWindowID id, const wxPoint& pos = wxDefaultPosition,
              const wxSize& size = wxDefaultSize, long style = 0);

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

    /// Text colour only; background and font stay.
    void ColourChars(long from, long to, const wxColour& colour);
    /// Whole text back to black.
    void ResetColour();
    /// The spoken word's marker: looks like the selection but never claims PRIMARY.
    void MarkWordChars(long from, long to);
    void ClearWordMark();

    bool IsDocModified() const { return m_modified; }
    void SetDocModified(bool modified) { m_modified = modified; }

    /// Locks or unlocks typing; program edits still pass.
    void SetUserEditable(bool editable);
    bool IsUserEditable() const { return m_userEditable; }

    /// Face, size, weight, style and underline of `font` for the whole text and new text.
    void ApplyEditorFont(const wxFont& font);

protected:
    int BytePos(long chars) const;
    long CharPos(int bytes) const;

private:
    void OnModified(wxStyledTextEvent& event);
    template <typename F>
    void ProgramEdit(F&& edit);

    bool m_modified = false;
    bool m_userEditable = true;
    bool m_programEdit = false;
};
