#pragma once

#include <string>
#include <utility>
#include <vector>

#include "settings/document_key.h"

/// A named place in a document, in characters from its start.
struct Bookmark {
    long pos = 0;
    std::string name;  ///< UTF-8, one line

    bool operator==(const Bookmark& other) const { return pos == other.pos && name == other.name; }
};

/// Where a document was left: the place reading goes on from, the first line in view (a line
/// of the text, not of its wrapped display) and the user's bookmarks.
struct ReadingPlace {
    long pos = 0;
    long topLine = 0;
    std::vector<Bookmark> bookmarks;

    bool operator==(const ReadingPlace& other) const {
        return pos == other.pos && topLine == other.topLine && bookmarks == other.bookmarks;
    }
};

/// The reading places of the documents opened last, newest first, in one small file that is
/// rewritten whole through AtomicWriteFile, so a crash or a kill leaves the old or the new
/// list, never a mix. A damaged or foreign file counts as empty and is replaced at the next
/// Keep; a place whose key no longer matches its file is not given out.
class ReadingPlaces {
  public:
    static constexpr size_t kMostDocuments = 300;
    static constexpr size_t kMostBookmarks = 100;
    /// Longer names are cut (at a character boundary).
    static constexpr size_t kMostNameBytes = 200;
    /// A larger file is not read: even full lists stay well under it.
    static constexpr size_t kMostFileBytes = 16 * 1024 * 1024;

    /// `file` is where the list lives; see DefaultFile.
    explicit ReadingPlaces(std::string file) : m_file(std::move(file)) {}
    /// "reading-places" in the user's state folder; empty when there is no private one.
    static std::string DefaultFile();

    /// The place kept for the document, when one was kept under this very key.
    bool Find(const DocumentKey& key, ReadingPlace* place) const;
    /// Keeps the place first in the list (an entry of the same path, of any key, goes; the
    /// oldest past kMostDocuments fall off). False when the file could not be written.
    bool Keep(const DocumentKey& key, const ReadingPlace& place) const;

    struct Entry {
        DocumentKey key;
        ReadingPlace place;
    };
    /// Every entry the file holds, newest first; empty for a missing or damaged file.
    std::vector<Entry> Load() const;

    /// The text form of the list (used by Keep; apart for tests of damaged files).
    static std::string Format(const std::vector<Entry>& entries);
    /// Parses Format's output; false (and nothing) for anything else.
    static bool Parse(const std::string& bytes, std::vector<Entry>* entries);

  private:
    std::string m_file;
};
