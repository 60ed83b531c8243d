#pragma once

#include <string>
#include <string_view>

/// Receives the parts of an XML document as expat reports them. Element names are
/// "namespace-uri|local-name" (just the local name outside any namespace).
class XmlHandler {
  public:
    virtual ~XmlHandler() = default;
    virtual void Start(std::string_view name, const char** attributes) = 0;
    virtual void End(std::string_view name) = 0;
    virtual void Text(std::string_view utf8) = 0;
};

/// Parses a whole document; false when it is not well-formed.
bool ParseXml(const std::string& xml, XmlHandler& handler);

/// The value of an attribute ("namespace-uri|local-name" or a plain name) in expat's list;
/// empty when missing.
std::string XmlAttribute(const char** attributes, std::string_view name);

/// The local part of a name as ParseXml reports it.
std::string_view LocalName(std::string_view name);
