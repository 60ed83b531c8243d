/*
 * Runs expat over a document held in memory and forwards its callbacks to the XmlHandler passed as
 * user data. The handler is called while parsing proceeds, so it may already hold part of a
 * document when ParseXml returns false.
 */
#include "documents/xml_reader.h"

#include <expat.h>

#include <climits>

namespace {

void XMLCALL OnStart(void* data, const XML_Char* name, const XML_Char** attributes) {
    static_cast<XmlHandler*>(data)->Start(name, attributes);
}

void XMLCALL OnEnd(void* data, const XML_Char* name) {
    static_cast<XmlHandler*>(data)->End(name);
}

// Expat may split one run of text over several calls, so a handler has to join them.
void XMLCALL OnText(void* data, const XML_Char* s, int len) {
    static_cast<XmlHandler*>(data)->Text(std::string_view(s, static_cast<size_t>(len)));
}

}  // namespace

bool ParseXml(const std::string& xml, XmlHandler& handler) {
    // XML_Parse takes the length as an int.
    if (xml.size() > static_cast<size_t>(INT_MAX)) return false;
    XML_Parser parser = XML_ParserCreateNS(nullptr, '|');
    if (!parser) return false;
    XML_SetUserData(parser, &handler);
    XML_SetElementHandler(parser, OnStart, OnEnd);
    XML_SetCharacterDataHandler(parser, OnText);
    const bool ok =
        XML_Parse(parser, xml.data(), static_cast<int>(xml.size()), 1) != XML_STATUS_ERROR;
    XML_ParserFree(parser);
    return ok;
}

std::string XmlAttribute(const char** attributes, std::string_view name) {
    for (const char** a = attributes; a && a[0]; a += 2)
        if (name == a[0]) return a[1];
    return std::string();
}

std::string_view LocalName(std::string_view name) {
    // The last bar is the separator, even if the namespace URI contains one.
    const size_t bar = name.rfind('|');
    return bar == std::string_view::npos ? name : name.substr(bar + 1);
}
