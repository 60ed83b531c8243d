#pragma once

#include <functional>
#include <string>

#include <wx/string.h>
#include <wx/window.h>

#include "documents/document_import.h"

/// What opening a file for the editor gave.
struct OpenedText {
    bool ok = false;
    std::string text;  ///< UTF-8, line feeds only
    /// For a document of another kind (PDF, EPUB ...): the name Save suggests ("Report.txt");
    /// empty for a text file, which keeps its own name.
    wxString suggestedName;
};

/// Runs `import` on a worker thread. When it takes longer than `showAfterMs`, a progress
/// dialog with a Cancel button appears over `parent` and keeps the windows responsive; Cancel
/// makes the progress callback return false, and the result is then Cancelled.
ImportResult ImportWithProgress(wxWindow* parent, const wxString& name,
                                const std::function<ImportResult(const ImportProgress&)>& import,
                                int showAfterMs = 300);

/// True for a file the plain-text reader takes: not a document of another kind. A path that
/// is no regular file counts as text, so that the text reader refuses it with its message.
bool OpensAsPlainText(const wxString& path);

/// Reads any supported file for the editor: plain text through the text reader (a failure
/// stays silent, as it always has), any other kind through its importer with progress. A
/// damaged or protected document is explained in a message box; a cancelled one is not.
OpenedText ReadFileForEditor(wxWindow* parent, const wxString& path);

/// The folder and name the save dialog starts from while the document is untitled; set when
/// a document of another kind is opened, cleared by New and by a save under a chosen name.
void SetSuggestedSaveName(const wxString& folder, const wxString& name);
wxString SuggestedSaveFolder();
wxString SuggestedSaveName();
