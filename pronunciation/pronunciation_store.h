#pragma once

#include <string>

#include <wx/string.h>

/// A word as written and the text the synthesiser should say in its place.
struct WordPair {
    wxString find;
    wxString replace;
};

/// The pronunciation list: exactly WordReplaceLen pairs, in file order.
extern WordPair* WordReplace;
extern int WordReplaceLen;

/// What SaveWordXml did with the list.
struct PeSaveOutcome {
    enum class Kind {
        Saved,          ///< the file holds the list
        LeftAlone,      ///< nothing was edited and the file could not be read or written: untouched
        KeptBeside,     ///< the file could not be read: the list went to `keptPath` instead
        KeptElsewhere,  ///< the file could not be written: the list went to `keptPath`
        Failed,         ///< nothing could be written
    };
    Kind kind = Kind::Saved;
    std::string reason;    ///< why the file could not be read or written
    std::string keptPath;  ///< KeptBeside: the new file
};

/// Replaces the list with the pairs of the file; leaves it as it was when the file has no root.
void LoadWordXml(wxString path);
/// Writes the whole list to the file. A file that is there but could not be read (now or at
/// its load) is never replaced: the list goes to a new file beside it ("PE.edited.xml", or in
/// the state folder), and only when it was edited since the load.
PeSaveOutcome SaveWordXml(wxString path);
/// Index -1 appends a pair; any other index overwrites that pair.
void ModifyWordPE(int index, wxString find, wxString replace);
/// Removes the pair at an index; the pairs behind it move up.
void DeleteWordPE(int index);
