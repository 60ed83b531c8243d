#include "settings/xml_guard.h"

#include <wx/mstream.h>
#include <wx/log.h>
#include <wx/xml/xml.h>

#include "settings/atomic_file.h"

namespace {

constexpr int kMaxDepth = 2000;

// A cheap upper bound on element depth: counts open and close tags, skipping comments,
// CDATA, declarations and processing instructions. Malformed input only needs to not fool it
// into a low count, and every start tag raises the count.
bool DeeperThan(const std::string& s, int limit) {
    int depth = 0;
    size_t i = 0;
    const size_t n = s.size();
    while ((i = s.find('<', i)) != std::string::npos) {
        if (s.compare(i, 4, "<!--") == 0) {
            size_t e = s.find("-->", i + 4);
            if (e == std::string::npos) return false;
            i = e + 3;
        } else if (s.compare(i, 9, "<![CDATA[") == 0) {
            size_t e = s.find("]]>", i + 9);
            if (e == std::string::npos) return false;
            i = e + 3;
        } else if (i + 1 < n && (s[i + 1] == '?' || s[i + 1] == '!')) {
            size_t e = s.find('>', i + 1);
            if (e == std::string::npos) return false;
            i = e + 1;
        } else if (i + 1 < n && s[i + 1] == '/') {
            --depth;
            i += 2;
        } else {
            size_t e = s.find('>', i + 1);
            if (e == std::string::npos) return false;
            if (s[e - 1] != '/' && ++depth > limit) return true;
            i = e + 1;
        }
    }
    return false;
}

}  // namespace

std::unique_ptr<wxXmlDocument> ParseXmlBytes(const std::string& bytes) {
    if (bytes.empty() || DeeperThan(bytes, kMaxDepth)) return nullptr;
    wxMemoryInputStream in(bytes.data(), bytes.size());
    auto doc = std::make_unique<wxXmlDocument>();
    {
        wxLogNull quiet;  // a malformed file is an ordinary case, not an error to pop up
        if (!doc->Load(in, "UTF-8") || !doc->IsOk() || !doc->GetRoot()) return nullptr;
    }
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
