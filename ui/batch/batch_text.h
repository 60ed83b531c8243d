#pragma once

#include <optional>
#include <string>

#include <wx/string.h>

#include "documents/document_import.h"

/// Decodes the bytes of a text file: a Unicode byte-order mark (UTF-8, UTF-16 or UTF-32, either
/// byte order) names the encoding; without one the bytes are read as the editor reads them
/// (UTF-8, any byte outside a UTF-8 sequence as Windows-1252). The mark is not part of the text.
wxString DecodeBatchText(const std::string& bytes);

/// The text a batch row speaks: a document of another kind (PDF, EPUB ...) through its
/// importer, a text file decoded and each of its lines followed by a line feed (the editor's
/// line-end rule); nothing when the file cannot be read (missing, a folder, no permission,
/// a damaged or protected document, a text over kMaxDocumentText, or `progress` returned false
/// to cancel). Only regular files are looked into: a named pipe would hang the reader.
std::optional<wxString> ReadBatchText(const wxString& path, const ImportProgress& progress = {});
