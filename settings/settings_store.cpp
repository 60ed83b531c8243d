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
    wxXmlNode* root = doc->GetRoot();
    wxXmlNode* g = FirstChildNamed(root, group);
    if (!g) {
        g = new wxXmlNode(wxXML_ELEMENT_NODE, group);
        g->AddChild(NewElementWithText(key, value));
        root->AddChild(g);
    } else if (wxXmlNode* k = FirstChildNamed(g, key)) {
        if (k->GetChildren())
            k->GetChildren()->SetContent(value);
        else
            k->AddChild(new wxXmlNode(wxXML_TEXT_NODE, wxString(), value));
    } else {
        g->AddChild(NewElementWithText(key, value));
    }
    std::string bytes = SerializeXml(*doc, 3);
    if (bytes.empty()) return false;
    return AtomicWriteFile(file, bytes);
}
