#pragma once

#include <cstddef>
#include <functional>
#include <string>
#include <string_view>
#include <vector>

class TextBuilder;

/// Adds the readable text of an HTML or XHTML page: paragraphs, headings and list items on
/// lines of their own, table cells apart, entities decoded; scripts, styles and the head left
/// out. `utf8` is the page decoded to UTF-8. Read in pieces (HtmlPieceReader), so that memory
/// does not grow with the page's tree.
void AppendHtmlText(std::string_view utf8, TextBuilder& out);

/// Parses one piece of a page and adds its text (HtmlPieceReader cuts the page). `reopened`:
/// the elements open where the piece before ended, which the piece opens again at its start
/// (they add no breaks again). With a `markerAt` other than npos, the piece ends with a comment
/// at that offset; `openAtMarker` holds the elements thought open there and gets those the parser
/// had open (they stay open, so they add no breaks for their end). False, and nothing added,
/// when the marker is not where it belongs or an element open there cannot be opened again by
/// its start tag alone.
bool AppendHtmlPiece(std::string_view page, const std::vector<std::string>& reopened,
                     size_t markerAt, std::vector<std::string>* openAtMarker, TextBuilder& out);

/// Hands a document's bytes, piece by piece, to the sink it is given; false when they cannot
/// all be read (or the sink refused them). May be called more than once.
using XhtmlSource = std::function<bool(const std::function<bool(const char*, size_t)>& sink)>;

/// The same for an XHTML document read as XML, without building its tree (memory for the open
/// elements only). False, with nothing added, when it is not well-formed XML or uses an entity
/// that XML does not define: such a page is for AppendHtmlText.
bool AppendXhtmlText(const XhtmlSource& source, TextBuilder& out);
