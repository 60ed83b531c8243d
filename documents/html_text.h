#pragma once

#include <string>

class TextBuilder;

/// Adds the readable text of an HTML or XHTML page: paragraphs, headings and list items on
/// lines of their own, table cells apart, entities decoded; scripts, styles and the head left
/// out. `utf8` is the page decoded to UTF-8.
void AppendHtmlText(const std::string& utf8, TextBuilder& out);

/// The same for an XHTML document read as XML, without building its tree (memory for the open
/// elements only). False, with nothing added, when it is not well-formed XML or uses an entity
/// that XML does not define: such a page is for AppendHtmlText.
bool AppendXhtmlText(const std::string& bytes, TextBuilder& out);
