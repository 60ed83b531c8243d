#pragma once

#include <string>

#include <wx/string.h>

/// The confirmed save path with ".txt" appended unless it already ends in ".txt" in any case.
wxString WithTextExtension(const wxString& path);

/// True when the bytes are well-formed UTF-8 (no overlong forms, surrogates or values past
/// U+10FFFF).
bool IsValidUtf8(const std::string& bytes);

/// File bytes as UTF-8 text: valid UTF-8 stays as it is (a byte-order mark included), anything
/// else is read as Windows-1252, so legacy files open instead of being refused.
std::string DecodeTextBytes(const std::string& bytes);

/// Every line end (LF, CRLF, lone CR) becomes one LF, and a last line without one gets one.
std::string NormalizeLineEnds(const std::string& text);

/// Reads a text file into document text (UTF-8, line feeds only). False, leaving `text` alone,
/// when the path is not a readable regular file.
bool ReadTextDocument(const wxString& path, std::string& text);

/// Replaces the file with the document text (UTF-8, written as it is) so that a failed write
/// never leaves it truncated. An empty path writes nothing and fails.
bool WriteTextDocument(const wxString& path, const std::string& text);

/// A path as the file system spells it.
std::string NativePath(const wxString& path);
