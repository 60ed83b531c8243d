#pragma once

#include <memory>
#include <string>

class wxXmlDocument;

/// Parses XML bytes into a document, or returns null when they do not form a document with a
/// root element. Files nested deeper than the toolkit's recursive tree code can survive are
/// refused as malformed instead of overflowing the stack.
std::unique_ptr<wxXmlDocument> ParseXmlBytes(const std::string& bytes);

/// Reads and parses the file at `path`; null when it is missing, unreadable or malformed.
std::unique_ptr<wxXmlDocument> LoadXmlFile(const std::string& path);

/// The document as the bytes of a file, indented by `indent` spaces per level.
std::string SerializeXml(const wxXmlDocument& doc, int indent);
