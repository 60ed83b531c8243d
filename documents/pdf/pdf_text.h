#pragma once

#include <string>

/// Adds one page's text as poppler gives it: line ends made line feeds, a word hyphenated at
/// the end of a line joined with its rest, and an empty line before the page when text is
/// already there.
void AppendPdfPageText(const std::string& page, std::string& text);
