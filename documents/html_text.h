#pragma once

#include <string>

class TextBuilder;

/// Adds the readable text of an HTML or XHTML page: paragraphs, headings and list items on
/// lines of their own, table cells apart, entities decoded; scripts, styles and the head left
/// out. `utf8` is the page decoded to UTF-8.
void AppendHtmlText(const std::string& utf8, TextBuilder& out);
