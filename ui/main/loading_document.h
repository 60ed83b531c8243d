#pragma once

#include <cstddef>
#include <string>
#include <vector>

#include "ui/logic/rtl_words.h"

class EditorBox;
class ILoader;  // Scintilla's, declared in loading_document.cpp

/// A new editor document filled away from the window, on any one thread at a time, while the
/// editor keeps showing its own text; EditorBox::AdoptDocument shows it once it is complete.
/// Dropped unadopted, it is freed.
class LoadingDocument {
  public:
    /// Made on the GUI thread, room reserved for about `bytes` bytes of text.
    LoadingDocument(EditorBox* editor, size_t bytes);
    ~LoadingDocument();
    LoadingDocument(const LoadingDocument&) = delete;
    LoadingDocument& operator=(const LoadingDocument&) = delete;

    /// Appends UTF-8 text; false when the document cannot take it (memory, or past the 2 GB
    /// the editor addresses), and the document is then of no further use.
    bool Add(const std::string& text);
    /// After the last Add: the finished document for EditorBox::AdoptDocument, which takes it
    /// over; null when an Add failed.
    void* Finish();
    /// The words holding right-to-left letters, found along the way (see RightToLeftWords).
    const std::vector<ByteRun>& RightToLeftRuns() const { return m_runs; }
    size_t Size() const { return m_size; }
    /// An Add failed because the text went past what the editor addresses.
    bool TooLarge() const { return m_tooLarge; }

  private:
    void FindRightToLeft(const char* text, size_t length, bool last);

    ::ILoader* m_loader = nullptr;
    size_t m_size = 0;
    bool m_failed = false;
    bool m_tooLarge = false;
    // The bytes after the last blank seen: a word that may go on in the next block.
    std::string m_wordTail;
    std::vector<ByteRun> m_runs;
};
