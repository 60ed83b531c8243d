#include "settings/settings_store.h"

#include <wx/xml/xml.h>

#include "settings/atomic_file.h"
#include "settings/xml_guard.h"

namespace {

wxXmlNode* FirstChildNamed(wxXmlNode* parent, const wxString& name) {
    for (wxXmlNode* n = parent->GetChildren(); n; n = n->GetNext())
        if (n->GetType() == wxXML_ELEMENT_NODE && n->GetName() == name) return n;
    return nullptr;
}

wxXmlNode* NewElementWithText(const wxString& name, const wxString& text) {
    auto* element = new wxXmlNode(wxXML_ELEMENT_NODE, name);
    element->AddChild(new wxXmlNode(wxXML_TEXT_NODE, wxString(), text));
    return element;
}

// XML 1.0 cannot carry NUL, most control characters or U+FFFE/U+FFFF; written raw they would make
// the whole file unreadable, so every setting would be lost at the next start.
wxString XmlCharactersOnly(const wxString& text) {
    wxString out;
    out.reserve(text.length());
    for (wxUniChar c : text) {
        const wxUint32 v = c.GetValue();
        const bool allowed = v == 0x9 || v == 0xA || v == 0xD || (v >= 0x20 && v <= 0xD7FF) ||
                             (v >= 0xE000 && v <= 0xFFFD) || (v >= 0x10000 && v <= 0x10FFFF);
        if (allowed) out += c;
    }
    return out;
}

// The key's value is its first child's content. Text and CDATA take the value as it is, except
// that a CDATA section cannot hold "]]>" and becomes text; any other first child (a comment, an
// element) cannot carry it, so a text node goes before it.
void SetKeyText(wxXmlNode* key, const wxString& value) {
    wxXmlNode* first = key->GetChildren();
    if (first && (first->GetType() == wxXML_TEXT_NODE ||
                  (first->GetType() == wxXML_CDATA_SECTION_NODE && !value.Contains("]]>")))) {
        first->SetContent(value);
        return;
    }
    auto* text = new wxXmlNode(wxXML_TEXT_NODE, wxString(), value);
    if (first && first->GetType() == wxXML_CDATA_SECTION_NODE) {
        key->InsertChild(text, first);
        key->RemoveChild(first);
        delete first;
    } else if (first) {
        key->InsertChild(text, first);
    } else {
        key->AddChild(text);
    }
}

}  // namespace

wxString ReadIniFile(wxString path, wxString group, wxString key, wxString def) {
    auto doc = LoadXmlFile(path.utf8_string());
    if (!doc) return def;
    wxXmlNode* g = FirstChildNamed(doc->GetRoot(), group);
    if (!g) return def;
    wxXmlNode* k = FirstChildNamed(g, key);
    if (!k || !k->GetChildren()) return def;
    return k->GetChildren()->GetContent();
}

bool WriteIniFile(wxString path, wxString group, wxString key, wxString value) {
    const std::string file = path.utf8_string();
    auto doc = LoadXmlFile(file);
    if (!doc) return false;
    value = XmlCharactersOnly(value);
    wxXmlNode* root = doc->GetRoot();
    wxXmlNode* g = FirstChildNamed(root, group);
    if (!g) {
        g = new wxXmlNode(wxXML_ELEMENT_NODE, group);
        g->AddChild(NewElementWithText(key, value));
        root->AddChild(g);
    } else if (wxXmlNode* k = FirstChildNamed(g, key)) {
        SetKeyText(k, value);
    } else {
        g->AddChild(NewElementWithText(key, value));
    }
    // Whatever the file was read in, it is written back in UTF-8: the toolkit would write UTF-16
    // without a byte-order mark, which nothing can read again.
    doc->SetFileEncoding("UTF-8");
    std::string bytes = SerializeXml(*doc, 3);
    if (bytes.empty()) return false;
    return AtomicWriteFile(file, bytes);
}
