#pragma once

#include <string>
#include <utility>
#include <vector>

#include <wx/string.h>

#include "pronunciation/pronunciation_store.h"

/// What a save keeps of the file it replaces: the declaration and the root element.
struct PeFileHead {
    wxString version = "1.0";
    wxString encoding = "UTF-8";
    wxString rootName = "Pronunciation";
    std::vector<std::pair<wxString, wxString>> rootAttributes;
};

/// Reads the pairs of a PE.xml document by position: the k-th child node of the root is pair k,
/// the text of that child's first child node is the source word and the text of the next
/// sibling the replacement word; a child that is missing gives an empty word. Whitespace-only
/// text is dropped. False, leaving `pairs` untouched and the parser's reason in `error`, when the
/// bytes do not form a document with a root element (any single-byte encoding the system knows
/// is read, besides UTF-8 and UTF-16).
bool ReadPeFile(const std::string& bytes, std::vector<WordPair>& pairs,
                std::string* error = nullptr);

/// Reads the declaration and the root element of a document; false, with the parser's reason in
/// `error`, when it has no root (empty, malformed or not XML). Whether ReadPeFile would read the
/// bytes is the same question: the whole document is parsed either way.
bool ReadPeFileHead(const std::string& bytes, PeFileHead& head, std::string* error = nullptr);

/// The bytes of a PE.xml holding `count` pairs under the given root: entries W0, W1, ... each
/// with "FindWord" then "ReplaceWord", indent step 3, in the declared encoding (UTF-8, declared
/// so, for one that cannot be written). Characters the encoding lacks are written as character
/// references, characters XML cannot carry are left out.
std::string WritePeFile(const PeFileHead& head, const WordPair* pairs, int count);
