#pragma once

#include <optional>
#include <string>

#include <wx/string.h>

/// Decodes the bytes of a text file: a Unicode byte-order mark (UTF-8, UTF-16 or UTF-32, either
/// byte order) names the encoding; without one the bytes are UTF-8, or Windows-1252 when they are
/// not valid UTF-8. The mark itself is not part of the text.
wxString DecodeTextBytes(const std::string& bytes);

/// Splits the text into lines (ended by LF, CR LF or CR; a last line may lack its end) and joins
/// them again, each followed by a line feed.
wxString JoinLinesWithLineFeeds(const wxString& text);

/// The text a batch row speaks: the file decoded and its lines joined with line feeds; nothing
/// when the file cannot be read (missing, a folder, no permission).
std::optional<wxString> ReadBatchText(const wxString& path);
