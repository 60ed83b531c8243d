/*
 * Extracts the text of an OpenDocument file from its content.xml. ImportOdt checks the manifest
 * for encryption, then streams the content through ContentHandler, which writes to a TextBuilder
 * as elements open and close. Counters for skipped elements, list items and cells tell the handler
 * where it is, and Block uses them to choose the break around each paragraph or heading. Start and
 * End must therefore stay in step: whatever one counts up the other counts down.
 */
#include <algorithm>
#include <cstdlib>

#include "documents/importers.h"
#include "documents/text_builder.h"
#include "documents/xml_reader.h"
#include "documents/zip_archive.h"

namespace {

// Prefixes for comparing full names, made of namespace URI, "|" and local name; attribute names
// are looked up in the same form.
const std::string kText = "urn:oasis:names:tc:opendocument:xmlns:text:1.0|";
const std::string kTable = "urn:oasis:names:tc:opendocument:xmlns:table:1.0|";
const std::string kOffice = "urn:oasis:names:tc:opendocument:xmlns:office:1.0|";

// content.xml: paragraphs and headings apart, list items on lines, a table row a line with
// its cells separated by tabs; notes, annotations and tracked deletions left out.
class ContentHandler : public XmlHandler {
  public:
    TextBuilder out;

    void Start(std::string_view name, const char** attributes) override {
        if (skip_ > 0 || IsSkipped(name)) {
            // Children of a skipped element count as well, whatever their names. A note with a
            // body and a paragraph goes 1, 2, 3 and back to 0, and only then does text count
            // again.
            ++skip_;
            return;
        }
        if (name == kText + "p" || name == kText + "h") {
            Block();
        } else if (name == kText + "list-item") {
            out.LineBreak();
            ++list_;
        } else if (name == kTable + "table-row") {
            out.LineBreak();
            // No separator goes before a row's first cell, so separators stand only between cells.
            first_cell_ = true;
        } else if (name == kTable + "table-cell" || name == kTable + "covered-table-cell") {
            // Covered cells, hidden under a merged neighbour, get their separator too, so later
            // columns keep their place.
            if (!first_cell_) out.CellSeparator();
            first_cell_ = false;
            ++cell_;
        } else if (name == kText + "s") {
            const std::string count = XmlAttribute(attributes, kText + "c");
            // One element can stand for a run of spaces. A missing count means 1, "5" gives 5, "0"
            // or a word gives 1, and "5000" is held to 1000, so a bad count can't demand a huge
            // string.
            const int n = count.empty() ? 1 : std::max(1, std::min(1000, std::atoi(count.c_str())));
            out.Literal(std::string(static_cast<size_t>(n), ' '));
        } else if (name == kText + "tab") {
            out.Literal("\t");
        } else if (name == kText + "line-break") {
            out.LineBreak();
        }
    }

    void End(std::string_view name) override {
        if (skip_ > 0) {
            --skip_;
            return;
        }
        if (name == kText + "p" || name == kText + "h") {
            Block();
        } else if (name == kText + "list-item") {
            --list_;
            out.LineBreak();
        } else if (name == kTable + "table-row") {
            out.LineBreak();
        } else if (name == kTable + "table-cell" || name == kTable + "covered-table-cell") {
            // Only the outermost list ends a paragraph. A nested list closes while its parent item
            // is still open, so list_ is at least 1 there.
            --cell_;
        } else if (name == kTable + "table" || (name == kText + "list" && list_ == 0)) {
            out.ParagraphBreak();
        }
    }

    void Text(std::string_view utf8) override {
        // Takes character data from any element that isn't skipped, without asking which one
        // encloses it.
        if (skip_ == 0) out.Flow(utf8);
    }

  private:
    static bool IsSkipped(std::string_view name) {
        return name == kText + "note" || name == kOffice + "annotation" ||
               name == kText + "tracked-changes" || name == kText + "sequence-decls" ||
               name == kOffice + "forms" || name == kOffice + "automatic-styles";
    }
    // Paragraphs in a cell run on within the cell; in a list they keep to their lines.
    void Block() {
        // Cells are tested before lists, so a list inside a cell stays on the row's line.
        if (cell_ > 0)
            out.Space();
        else if (list_ > 0)
            out.LineBreak();
        else
            out.ParagraphBreak();
    }

    int skip_ = 0;
    // Counts open list items, not lists.
    int list_ = 0;
    int cell_ = 0;
    bool first_cell_ = true;
};

ImportResult Failed(ImportStatus status) {
    ImportResult r;
    r.status = status;
    return r;
}

}  // namespace

ImportResult ImportOdt(const std::string& path, const ImportProgress& progress) {
    std::unique_ptr<ZipArchive> zip;
    if (const ImportStatus s = ZipArchive::Open(path, zip); s != ImportStatus::Ok) return Failed(s);
    std::string bytes;
    // A password-protected document lists how each member is encrypted in its manifest.
    if (zip->Read("META-INF/manifest.xml", bytes) == ImportStatus::Ok &&
        bytes.find("encryption-data") != std::string::npos)
        return Failed(ImportStatus::Encrypted);
    // The one point where the caller can cancel; the answer to the final report is ignored because
    // the work is done.
    if (progress && !progress(0, 1)) return Failed(ImportStatus::Cancelled);
    if (const ImportStatus s = zip->Read("content.xml", bytes); s != ImportStatus::Ok)
        return Failed(s);
    ContentHandler content;
    if (!ParseXml(bytes, content)) return Failed(ImportStatus::Damaged);
    if (progress) progress(1, 1);
    ImportResult result;
    result.text = content.out.Finish();
    // The limit applies to the finished text, so the XML itself may be larger.
    if (result.text.size() > kMaxDocumentText) return Failed(ImportStatus::TooLarge);
    return result;
}
