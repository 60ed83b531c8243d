/*
 * Extracts the text of a Word document from a single archive member, word/document.xml. ImportDocx
 * rules out the encrypted form, opens the archive and streams the XML through BodyHandler, which
 * writes to its TextBuilder as elements open and close. The handler remembers its place in depth
 * counters and flags, so what Start counts up End has to count down. Finish is called once, after
 * the whole member has parsed.
 */
#include <cstring>
#include <fstream>

#include "documents/importers.h"
#include "documents/text_builder.h"
#include "documents/xml_reader.h"
#include "documents/zip_archive.h"

namespace {

// Names are compared as namespace URI, "|" and local name, so the prefix a file chooses for the
// namespace doesn't matter.
const std::string kWord = "http://schemas.openxmlformats.org/wordprocessingml/2006/main|";
const std::string kCompat = "http://schemas.openxmlformats.org/markup-compatibility/2006|";

// word/document.xml: each paragraph apart, a table row a line with its cells separated by
// tabs. Only w:t holds visible text (deletions are w:delText, field codes w:instrText).
class BodyHandler : public XmlHandler {
  public:
    TextBuilder out;

    void Start(std::string_view name, const char**) override {
        // Alternate content repeats what its chosen branch holds.
        if (skip_ > 0 || name == kCompat + "Fallback" || name == kWord + "del") {
            // Nested elements are counted too, so that skipping ends exactly where it began: a
            // w:del around w:r and w:delText counts 1, 2, 3 and back to 0.
            ++skip_;
            return;
        }
        if (name == kWord + "t") {
            in_text_ = true;
        } else if (name == kWord + "tab") {
            out.Literal("\t");
        } else if (name == kWord + "br" || name == kWord + "cr") {
            out.LineBreak();
        } else if (name == kWord + "tr") {
            out.LineBreak();
            // Each row starts afresh, so a row of three cells gets two separators.
            first_cell_ = true;
        } else if (name == kWord + "tc") {
            if (!first_cell_) out.CellSeparator();
            first_cell_ = false;
            // A depth rather than a flag, because a cell can hold another table.
            ++cell_;
        } else if (name == kWord + "numPr") {
            // Comes with the paragraph's properties, and is remembered until the paragraph ends
            // and its break is chosen.
            list_item_ = true;
        }
    }

    void End(std::string_view name) override {
        if (skip_ > 0) {
            --skip_;
            return;
        }
        if (name == kWord + "t") {
            in_text_ = false;
        } else if (name == kWord + "p") {
            // The cell test comes first, so a list paragraph inside a cell doesn't break the row's
            // line.
            if (cell_ > 0)
                out.Space();
            else if (list_item_)
                out.LineBreak();
            else
                out.ParagraphBreak();
            list_item_ = false;
        } else if (name == kWord + "tr") {
            out.LineBreak();
        } else if (name == kWord + "tc") {
            --cell_;
        } else if (name == kWord + "tbl") {
            out.ParagraphBreak();
        }
    }

    void Text(std::string_view utf8) override {
        if (skip_ == 0 && in_text_) out.Literal(utf8);
    }

  private:
    int skip_ = 0;
    int cell_ = 0;
    bool in_text_ = false;
    bool first_cell_ = true;
    bool list_item_ = false;
};

ImportResult Failed(ImportStatus status) {
    ImportResult r;
    r.status = status;
    return r;
}

// A password-protected Office document is an OLE compound file holding the encrypted package.
bool IsCompoundFile(const std::string& path) {
    std::ifstream in(path, std::ios::binary);
    char head[8] = {};
    // A file shorter than eight bytes fails the read and counts as not encrypted.
    return in.read(head, sizeof head) &&
           std::memcmp(head, "\xD0\xCF\x11\xE0\xA1\xB1\x1A\xE1", 8) == 0;
}

}  // namespace

ImportResult ImportDocx(const std::string& path, const ImportProgress& progress) {
    // Must precede Open: a compound file is no ZIP archive, and Open could not report it as
    // encrypted.
    if (IsCompoundFile(path)) return Failed(ImportStatus::Encrypted);
    std::unique_ptr<ZipArchive> zip;
    if (const ImportStatus s = ZipArchive::Open(path, zip); s != ImportStatus::Ok) return Failed(s);
    if (progress && !progress(0, 1)) return Failed(ImportStatus::Cancelled);
    std::string bytes;
    if (const ImportStatus s = zip->Read("word/document.xml", bytes); s != ImportStatus::Ok)
        return Failed(s);
    BodyHandler body;
    if (!ParseXml(bytes, body)) return Failed(ImportStatus::Damaged);
    if (progress) progress(1, 1);
    ImportResult result;
    result.text = body.out.Finish();
    // Measures the extracted text, not the XML it came from.
    if (result.text.size() > kMaxDocumentText) return Failed(ImportStatus::TooLarge);
    return result;
}
