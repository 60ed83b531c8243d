#pragma once

#include <functional>
#include <optional>

#include <wx/string.h>

#include "documents/document_import.h"

class wxWindow;

/// How a batch row's file is read, with progress reports that return false to cancel.
using BatchDocumentReader =
    std::function<std::optional<wxString>(const wxString& path, const ImportProgress& progress)>;

/// Reads a batch row's file on a worker thread. When that takes longer than `showAfterMs`, a
/// progress dialog over `parent` shows how far a document has come, with Cancel, and the windows
/// keep running. Nothing when the file cannot be read or the user cancelled.
std::optional<wxString> ReadBatchTextWithProgress(wxWindow* parent, const wxString& path,
                                                  const BatchDocumentReader& read,
                                                  int showAfterMs = 300);
