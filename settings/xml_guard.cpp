#include "settings/xml_guard.h"

#include <vector>

#include <expat.h>
#include <wx/mstream.h>
#include <wx/xml/xml.h>

#include "settings/atomic_file.h"
#include "settings/xml_encoding.h"

namespace {
constexpr int kMaxDepth = 2000;
}

namespace {

// Builds the toolkit's XML tree straight from expat. The toolkit's own loader appends each piece
// of character data to a growing string (expat delivers text line by line), which takes minutes
// for a megabyte of short lines; here text is gathered once per node. Whitespace-only text is
// dropped, as the toolkit's loader does.
struct TreeBuilder {
    wxXmlDocument* doc = nullptr;
    wxXmlNode* root = nullptr;
    wxXmlNode* current = nullptr;  // element receiving children; null outside the root
    std::string text;
    std::vector<wxXmlNode*> lastChild;  // per open element, so appending never walks siblings
    bool inCdata = false;
    int depth = 0;
    bool tooDeep = false;
    XML_Parser parser = nullptr;

    // `markupFollows`: an element, comment or CDATA section comes next in the same parent.
    void Flush(bool markupFollows) {
        if (text.empty() || !current) {
            text.clear();
            return;
        }
        // The saver indents markup that follows text with a line end and spaces; read back as
        // part of the text, they would change its value and grow with every save.
        if (markupFollows && !inCdata) {
            const size_t last = text.find_last_not_of(" \t\r\n");
            const size_t lineEnd = text.rfind('\n');
            if (last != std::string::npos && lineEnd != std::string::npos && lineEnd > last)
                text.erase(lineEnd);
        }
        if (inCdata || text.find_first_not_of(" \t\r\n") != std::string::npos)
            Append(new wxXmlNode(inCdata ? wxXML_CDATA_SECTION_NODE : wxXML_TEXT_NODE,
                                 inCdata ? "cdata" : "text",
                                 wxString::FromUTF8(text.data(), text.size())));
        text.clear();
    }

    void Append(wxXmlNode* node) {
        wxXmlNode*& last = lastChild.back();
        current->InsertChildAfter(node, last);
        last = node;
    }

    static void Start(void* self, const XML_Char* name, const XML_Char** attrs) {
        auto* b = static_cast<TreeBuilder*>(self);
        b->Flush(true);
        if (++b->depth > kMaxDepth) {
            b->tooDeep = true;
            XML_StopParser(b->parser, XML_FALSE);
            return;
        }
        auto* node = new wxXmlNode(wxXML_ELEMENT_NODE, wxString::FromUTF8(name));
        for (int i = 0; attrs[i]; i += 2)
            node->AddAttribute(wxString::FromUTF8(attrs[i]), wxString::FromUTF8(attrs[i + 1]));
        if (b->current) {
            b->Append(node);
        } else if (!b->root) {
            b->root = node;
        } else {
            delete node;  // expat rejects a second root before this can matter
            return;
        }
        b->current = node;
        b->lastChild.push_back(nullptr);
    }

    static void End(void* self, const XML_Char*) {
        auto* b = static_cast<TreeBuilder*>(self);
        b->Flush(false);
        --b->depth;
        if (b->current) {
            b->current = b->current->GetParent();
            b->lastChild.pop_back();
        }
    }

    static void Chars(void* self, const XML_Char* s, int len) {
        static_cast<TreeBuilder*>(self)->text.append(s, static_cast<size_t>(len));
    }

    static void Comment(void* self, const XML_Char* data) {
        auto* b = static_cast<TreeBuilder*>(self);
        b->Flush(true);
        if (b->current)
            b->Append(new wxXmlNode(wxXML_COMMENT_NODE, "comment", wxString::FromUTF8(data)));
    }

    static void CdataStart(void* self) {
        auto* b = static_cast<TreeBuilder*>(self);
        b->Flush(true);
        b->inCdata = true;
    }

    static void CdataEnd(void* self) {
        auto* b = static_cast<TreeBuilder*>(self);
        b->Flush(false);
        b->inCdata = false;
    }

    static void Decl(void* self, const XML_Char* version, const XML_Char* encoding, int) {
        auto* b = static_cast<TreeBuilder*>(self);
        if (version) b->doc->SetVersion(wxString::FromUTF8(version));
        if (encoding) b->doc->SetFileEncoding(wxString::FromUTF8(encoding));
    }
};

}  // namespace

std::unique_ptr<wxXmlDocument> ParseXmlBytes(const std::string& bytes) {
    if (bytes.empty() || bytes.size() >= 0x7fffffff) return nullptr;
    auto doc = std::make_unique<wxXmlDocument>();
    TreeBuilder b;
    b.doc = doc.get();
    XML_Parser parser = XML_ParserCreate(nullptr);
    if (!parser) return nullptr;
    b.parser = parser;
    XML_SetUserData(parser, &b);
    XML_SetElementHandler(parser, &TreeBuilder::Start, &TreeBuilder::End);
    XML_SetCharacterDataHandler(parser, &TreeBuilder::Chars);
    XML_SetCommentHandler(parser, &TreeBuilder::Comment);
    XML_SetCdataSectionHandler(parser, &TreeBuilder::CdataStart, &TreeBuilder::CdataEnd);
    XML_SetXmlDeclHandler(parser, &TreeBuilder::Decl);
    AcceptSingleByteEncodings(parser);
    const bool ok = XML_Parse(parser, bytes.data(), static_cast<int>(bytes.size()), XML_TRUE) ==
                        XML_STATUS_OK &&
                    !b.tooDeep && b.root;
    XML_ParserFree(parser);
    if (!ok) {
        delete b.root;
        return nullptr;
    }
    doc->SetRoot(b.root);
    return doc;
}

std::unique_ptr<wxXmlDocument> LoadXmlFile(const std::string& path) {
    std::string bytes;
    if (!ReadWholeFile(path, bytes)) return nullptr;
    return ParseXmlBytes(bytes);
}

std::string SerializeXml(const wxXmlDocument& doc, int indent) {
    wxMemoryOutputStream out;
    if (!doc.Save(out, indent)) return std::string();
    std::string bytes(out.GetLength(), '\0');
    out.CopyTo(bytes.data(), bytes.size());
    return bytes;
}
