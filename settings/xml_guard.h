#pragma once

#include <memory>
#include <string>

class wxXmlDocument;

/// Parses XML bytes into a document, or returns null when they do not form a document with a
/// root element. Whitespace-only text is dropped. Files nested deeper than 2,000 elements are
/// refused as malformed: the toolkit's tree code is recursive and would overflow the stack.
std::unique_ptr<wxXmlDocument> ParseXmlBytes(const std::string& bytes);

/// Reads and parses the file at `path`; null when it is missing, unreadable or malformed.
std::unique_ptr<wxXmlDocument> LoadXmlFile(const std::string& path);

/// The document as the bytes of a file, indented by `indent` spaces per level.
std::string SerializeXml(const wxXmlDocument& doc, int indent);
