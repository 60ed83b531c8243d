#pragma once

#include <wx/string.h>

/// A word as written and the text the synthesiser should say in its place.
struct WordPair {
    wxString find;
    wxString replace;
};

/// The pronunciation list: exactly WordReplaceLen pairs, in file order.
extern WordPair* WordReplace;
extern int WordReplaceLen;

/// Replaces the list with the pairs of the file; leaves it as it was when the file has no root.
void LoadWordXml(wxString path);
/// Writes the whole list to the file.
void SaveWordXml(wxString path);
/// Index -1 appends a pair; any other index overwrites that pair.
void ModifyWordPE(int index, wxString find, wxString replace);
/// Removes the pair at an index; the pairs behind it move up.
void DeleteWordPE(int index);
