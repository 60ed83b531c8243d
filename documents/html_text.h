#pragma once

#include <cstddef>
#include <functional>
#include <string>

class TextBuilder;

/// Adds the readable text of an HTML or XHTML page: paragraphs, headings and list items on
/// lines of their own, table cells apart, entities decoded; scripts, styles and the head left
/// out. `utf8` is the page decoded to UTF-8.
void AppendHtmlText(const std::string& utf8, TextBuilder& out);

/// Hands a document's bytes, piece by piece, to the sink it is given; false when they cannot
/// all be read (or the sink refused them). May be called more than once.
using XhtmlSource = std::function<bool(const std::function<bool(const char*, size_t)>& sink)>;

/// The same for an XHTML document read as XML, without building its tree (memory for the open
/// elements only). False, with nothing added, when it is not well-formed XML or uses an entity
/// that XML does not define: such a page is for AppendHtmlText.
bool AppendXhtmlText(const XhtmlSource& source, TextBuilder& out);
