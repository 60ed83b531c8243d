#include <map>
#include <set>
#include <vector>

#include "documents/html_pieces.h"
#include "documents/html_text.h"
#include "documents/importers.h"
#include "documents/text_builder.h"
#include "documents/xml_reader.h"
#include "documents/utf8_check.h"
#include "documents/zip_archive.h"

namespace {

// META-INF/container.xml: the first rootfile is the package document.
class ContainerHandler : public XmlHandler {
  public:
    std::string packagePath;
    void Start(std::string_view name, const char** attributes) override {
        if (packagePath.empty() && LocalName(name) == "rootfile")
            packagePath = XmlAttribute(attributes, "full-path");
    }
    void End(std::string_view) override {}
    void Text(std::string_view) override {}
};

// The package document: manifest items by id, then the spine's order of ids.
class PackageHandler : public XmlHandler {
  public:
    // Hrefs are kept as written, relative to the package document, and a repeated id keeps its
    // last href.
    std::map<std::string, std::string> hrefs;
    // Ids are looked up only after parsing, so an itemref without a matching item shows up in
    // ImportEpub as Damaged.
    std::vector<std::string> spine;
    void Start(std::string_view name, const char** attributes) override {
        const std::string_view local = LocalName(name);
        if (local == "item")
            hrefs[XmlAttribute(attributes, "id")] = XmlAttribute(attributes, "href");
        else if (local == "itemref")
            spine.push_back(XmlAttribute(attributes, "idref"));
    }
    void End(std::string_view) override {}
    void Text(std::string_view) override {}
};

// META-INF/encryption.xml: the members encrypted with anything but font obfuscation, which
// leaves text alone.
class EncryptionHandler : public XmlHandler {
  public:
    std::set<std::string> encrypted;
    void Start(std::string_view name, const char** attributes) override {
        const std::string_view local = LocalName(name);
        if (local == "EncryptedData") {
            // Cleared for each entry, so that one font's algorithm doesn't excuse the next entry.
            // An entry that names no method therefore counts as encrypted.
            obfuscation_ = false;
        } else if (local == "EncryptionMethod") {
            const std::string algorithm = XmlAttribute(attributes, "Algorithm");
            obfuscation_ = algorithm == "http://www.idpf.org/2008/embedding" ||
                           algorithm == "http://ns.adobe.com/pdf/enc#RC";
        } else if (local == "CipherReference" && !obfuscation_) {
            // Relies on EncryptionMethod coming before CipherReference within an entry. The name
            // is resolved as chapter names are, so that the two can be compared directly.
            encrypted.insert(ResolveMemberName("", XmlAttribute(attributes, "URI")));
        }
    }
    void End(std::string_view) override {}
    void Text(std::string_view) override {}

  private:
    bool obfuscation_ = false;
};

ImportResult Failed(ImportStatus status) {
    ImportResult r;
    r.status = status;
    return r;
}

}  // namespace

ImportResult ImportEpub(const std::string& path, const ImportOptions& options) {
    std::unique_ptr<ZipArchive> zip;
    if (const ImportStatus s = ZipArchive::Open(path, zip); s != ImportStatus::Ok) return Failed(s);

    std::string bytes;
    if (const ImportStatus s = zip->Read("META-INF/container.xml", bytes); s != ImportStatus::Ok)
        return Failed(s);
    ContainerHandler container;
    if (!ParseXml(bytes, container) || container.packagePath.empty())
        return Failed(ImportStatus::Damaged);

    const std::string packagePath = ResolveMemberName("", container.packagePath);
    if (const ImportStatus s = zip->Read(packagePath, bytes); s != ImportStatus::Ok)
        return Failed(s);
    PackageHandler package;
    if (!ParseXml(bytes, package) || package.spine.empty()) return Failed(ImportStatus::Damaged);
    const std::string base = packagePath.substr(0, packagePath.rfind('/') + 1);

    EncryptionHandler encryption;
    if (zip->Has("META-INF/encryption.xml") &&
        zip->Read("META-INF/encryption.xml", bytes) == ImportStatus::Ok)
        ParseXml(bytes, encryption);

    TextBuilder out;
    const int total = static_cast<int>(package.spine.size());
    for (int i = 0; i < total; ++i) {
        if (options.progress && !options.progress(i, total)) return Failed(ImportStatus::Cancelled);
        const auto href = package.hrefs.find(package.spine[i]);
        if (href == package.hrefs.end()) return Failed(ImportStatus::Damaged);
        const std::string member = ResolveMemberName(base, href->second);
        if (encryption.encrypted.count(member)) return Failed(ImportStatus::Encrypted);
        // Chapters are XHTML: most stream past as XML, straight from the archive; the rest
        // are read whole and go through the HTML parser.
        ImportStatus read = ImportStatus::Ok;
        const XhtmlSource chapter = [&](const std::function<bool(const char*, size_t)>& sink) {
            read = zip->ReadPieces(member, sink);
            return read == ImportStatus::Ok;
        };
        if (!AppendXhtmlText(chapter, out)) {
            if (read != ImportStatus::Ok && read != ImportStatus::Cancelled) return Failed(read);
            // A chapter in UTF-8 (most are) goes to the reader as it is unpacked, never held
            // whole; any other is decoded first.
            Utf8Check check;
            if (const ImportStatus s = zip->ReadPieces(member,
                                                       [&](const char* data, size_t n) {
                                                           check.Add(data, n);
                                                           return true;
                                                       });
                s != ImportStatus::Ok)
                return Failed(s);
            if (check.Valid() || !options.decode) {
                HtmlPieceReader reader(out);
                zip->ReadPieces(member, [&](const char* data, size_t n) {
                    reader.Add(std::string_view(data, n));
                    return true;
                });
                reader.Finish();
            } else {
                if (const ImportStatus s = zip->Read(member, bytes); s != ImportStatus::Ok)
                    return Failed(s);
                bytes = options.decode(bytes);
                AppendHtmlText(bytes, out);
                bytes = std::string();
            }
        }
        out.ParagraphBreak();
        if (out.Size() > kMaxDocumentText) return Failed(ImportStatus::TooLarge);
    }
    if (options.progress) options.progress(total, total);
    ImportResult result;
    result.text = out.Finish();
    return result;
}
