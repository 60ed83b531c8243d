#pragma once

#include <vector>

#include <wx/string.h>

#include "settings/document_key.h"
#include "settings/reading_places.h"

class EditorBox;

/// The reading place and bookmarks of the document in the editor, when it came from a file:
/// shown again when the same file (by its DocumentKey) is opened, kept in the ReadingPlaces
/// file whenever reading stops, the document goes and the program ends. The place is the last
/// word heard, unless the user has moved the caret since: then the caret.
class DocumentPlace {
  public:
    /// `storeFile` as ReadingPlaces takes it; empty keeps nothing.
    DocumentPlace(EditorBox* editor, std::string storeFile);

    /// The editor now holds the document read from `path`: its kept place, if the file is
    /// unchanged, becomes the caret and the view. Returns the footer's word on it; empty when
    /// the document starts at the top.
    wxString Opened(const wxString& path);
    /// The editor now holds text of no file (New).
    void Forget();
    /// The editor's text was written to `path`: the place now belongs to that file as it is.
    void Saved(const wxString& path);
    bool HasDocument() const { return !m_key.path.empty(); }

    /// The program put the caret at `pos` as the place to go on from (a reading starts there,
    /// a bookmark was chosen).
    void PlacedAt(long pos);
    /// The word starting at `pos` is being spoken.
    void Heard(long pos);
    /// Reading ended (or Stop was pressed) and the program moved the caret to the start;
    /// `placeBefore` is CurrentPlace from before that move. The place is kept now.
    void ReadingStopped(long placeBefore);
    /// Writes the place and bookmarks of the document now.
    void Keep();
    /// Where reading goes on from, as Keep would store it.
    long CurrentPlace() const;

    /// By position in the text.
    const std::vector<Bookmark>& Bookmarks() const { return m_marks; }
    /// False when the document has no file, or holds the most bookmarks already.
    bool AddBookmark(long pos, const wxString& name);
    void RemoveBookmark(size_t index);

  private:
    EditorBox* m_editor;
    ReadingPlaces m_store;
    DocumentKey m_key;
    std::vector<Bookmark> m_marks;
    // The last word heard (or the start of the reading), -1 for none since the document came.
    long m_heard = -1;
    // Where the program last put the caret; a caret elsewhere was moved by the user.
    long m_caretLeft = -1;
};
