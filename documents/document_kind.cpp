/*
 * Works out what kind of document a file is and supplies the names, dialog filters and messages
 * that go with it. One table links kinds to extensions and serves both the lookup by name and the
 * Open dialog. Detection takes the kind from the name first, then lets the first kilobyte, or the
 * members of a zip archive, overrule it. The name decides when the content tells nothing or the
 * file cannot be opened.
 */
#include "documents/document_import.h"

#include <algorithm>
#include <cctype>
#include <fstream>
#include <string>
#include <vector>

#include "documents/text_limit.h"
#include "documents/zip_peek.h"

// What the program knows of documents without reading them: their kinds, names and messages.
// The readers themselves run in the document reader child (document_import.cpp).

namespace {

struct KindInfo {
    DocumentKind kind;
    const char* filter;  // in the Open dialog
    // Lower case and without the dot, since KindForExtension compares them with a lowered
    // extension.
    std::vector<std::string> extensions;
};

// The order here is the order of the filters in the Open dialog. The table is built on first use
// and then shared.
const std::vector<KindInfo>& Kinds() {
    static const std::vector<KindInfo> kinds = {
        {DocumentKind::Pdf, "PDF Document", {"pdf"}},
        {DocumentKind::Epub, "EPUB Book", {"epub"}},
        {DocumentKind::Html, "Web Page", {"html", "htm", "xhtml"}},
        {DocumentKind::Odt, "OpenDocument Text", {"odt"}},
        {DocumentKind::Docx, "Word Document", {"docx"}},
        {DocumentKind::Markdown, "Markdown Text", {"md", "markdown"}},
        {DocumentKind::Text, "Text File", {"txt"}},
    };
    return kinds;
}

std::string Lower(std::string s) {
    // The character goes through unsigned char because tolower is undefined for negative values
    // other than EOF.
    std::transform(s.begin(), s.end(), s.begin(),
                   [](unsigned char c) { return static_cast<char>(std::tolower(c)); });
    return s;
}

std::string BaseName(const std::string& path) {
    const size_t slash = path.rfind('/');
    return slash == std::string::npos ? path : path.substr(slash + 1);
}

// "*.pdf" becomes "*.[pP][dD][fF]": the desktop's file chooser compares patterns case by case.
std::string AnyCasePattern(const std::string& extension) {
    std::string out = "*.";
    for (char c : extension) {
        if (std::isalpha(static_cast<unsigned char>(c))) {
            out += '[';
            out += static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
            out += static_cast<char>(std::toupper(static_cast<unsigned char>(c)));
            out += ']';
        } else {
            // Characters that are not letters stand as they are: "mp3" would give "*.[mM][pP]3".
            out += c;
        }
    }
    return out;
}

std::string Patterns(const KindInfo& k) {
    std::string out;
    for (const std::string& e : k.extensions) out += (out.empty() ? "" : ";") + AnyCasePattern(e);
    return out;
}

// The prefix must be lower case: only the characters of `s` are lowered before comparing.
bool StartsWithNoCase(const std::string& s, size_t at, const char* prefix) {
    const size_t n = std::char_traits<char>::length(prefix);
    if (s.size() < at + n) return false;
    for (size_t i = 0; i < n; ++i)
        if (std::tolower(static_cast<unsigned char>(s[at + i])) != prefix[i]) return false;
    return true;
}

bool LooksLikeHtml(const std::string& head) {
    // Skips a UTF-8 byte order mark, then white space, so that the tests below see the first real
    // characters.
    size_t i = head.compare(0, 3, "\xEF\xBB\xBF") == 0 ? 3 : 0;
    while (i < head.size() && std::isspace(static_cast<unsigned char>(head[i]))) ++i;
    if (StartsWithNoCase(head, i, "<!doctype html") || StartsWithNoCase(head, i, "<html"))
        return true;
    // An XHTML page begins with an XML declaration and names its html element soon after.
    return StartsWithNoCase(head, i, "<?xml") && Lower(head).find("<html") != std::string::npos;
}

// The declared mimetype is asked first and settles the kind if it names EPUB or OpenDocument text.
// Otherwise telltale members decide, and an archive with none of them keeps the kind of its name.
DocumentKind ZipKind(const std::string& path, DocumentKind byName) {
    ZipPeek zip;
    if (!zip.Open(path)) return byName;
    std::string mimetype;
    if (zip.ReadSmall("mimetype", 256, &mimetype)) {
        // Trailing white space, such as a final line feed, would make the exact comparisons below
        // fail.
        while (!mimetype.empty() && std::isspace(static_cast<unsigned char>(mimetype.back())))
            mimetype.pop_back();
        if (mimetype == "application/epub+zip") return DocumentKind::Epub;
        if (mimetype == "application/vnd.oasis.opendocument.text") return DocumentKind::Odt;
    }
    if (zip.Has("word/document.xml")) return DocumentKind::Docx;
    if (zip.Has("META-INF/container.xml")) return DocumentKind::Epub;
    if (zip.Has("content.xml") && zip.Has("META-INF/manifest.xml")) return DocumentKind::Odt;
    return byName;
}

// A PDF header at the start, or after bytes that are no text: readers take a header anywhere in
// the first kilobyte, so files with a binary wrapper or leading blank lines open, but a text
// that mentions "%PDF-1.7" in its prose is still a text.
bool StartsAsPdf(const std::string& head) {
    const size_t at = head.find("%PDF-");
    // A digit must follow the five characters of the marker, so the head has to reach at least
    // index at + 5.
    if (at == std::string::npos || at + 6 > head.size() || head[at + 5] < '0' || head[at + 5] > '9')
        return false;
    size_t from = head.compare(0, 3, "\xEF\xBB\xBF") == 0 ? 3 : 0;
    bool blank = true;
    // Looks at what precedes the marker. A control byte other than tab, line feed, carriage return
    // or form feed accepts at once, even after letters. Otherwise only blanks may come before:
    // "\n\n%PDF-1.7" is accepted, "See %PDF-1.7" is not. Bytes from 0x80 up count as text.
    for (size_t i = from; i < at; ++i) {
        const auto c = static_cast<unsigned char>(head[i]);
        if (c == 0 || (c < 0x20 && c != '\t' && c != '\n' && c != '\r' && c != '\f'))
            return true;  // binary: a wrapper, not prose
        blank = blank && (c == ' ' || c == '\t' || c == '\n' || c == '\r' || c == '\f');
    }
    return blank;
}

}  // namespace

DocumentKind KindForExtension(const std::string& path) {
    const std::string name = BaseName(path);
    const size_t dot = name.rfind('.');
    // A leading dot marks a hidden file, not an extension: ".pdf" is Text. Only the last dot
    // counts, so "a.txt.pdf" is Pdf.
    if (dot == std::string::npos || dot == 0) return DocumentKind::Text;
    const std::string ext = Lower(name.substr(dot + 1));
    for (const KindInfo& k : Kinds())
        if (std::find(k.extensions.begin(), k.extensions.end(), ext) != k.extensions.end())
            return k.kind;
    return DocumentKind::Text;
}

DocumentKind DetectDocumentKind(const std::string& path) {
    const DocumentKind byName = KindForExtension(path);
    std::ifstream in(path, std::ios::binary);
    if (!in) return byName;
    std::string head(1024, '\0');
    in.read(&head[0], static_cast<std::streamsize>(head.size()));
    // A file shorter than 1024 bytes leaves zeros at the end of the buffer; they are cut off so
    // that the tests see only bytes of the file.
    head.resize(static_cast<size_t>(in.gcount()));
    // An archive is settled here and does not reach the PDF and HTML tests; PDF is tried before
    // HTML.
    if (head.compare(0, 4, "PK\x03\x04") == 0) return ZipKind(path, byName);
    if (StartsAsPdf(head)) return DocumentKind::Pdf;
    if (LooksLikeHtml(head)) return DocumentKind::Html;
    return byName;
}

std::string ImportFailureMessage(ImportStatus status, const std::string& name) {
    const std::string quoted = "\"" + name + "\"";
    // Ok and Cancelled give an empty message, as there is no failure to tell. With no default
    // case, a compiler can warn when a new status is left out.
    switch (status) {
        case ImportStatus::Ok:
        case ImportStatus::Cancelled:
            return std::string();
        case ImportStatus::Unreadable:
            return quoted + " cannot be read.";
        case ImportStatus::Damaged:
            return quoted +
                   " cannot be opened: the document is damaged or not of the kind its "
                   "name says.";
        case ImportStatus::Encrypted:
            return quoted +
                   " cannot be opened: the document is protected by a password or "
                   "encryption.";
        case ImportStatus::TooLarge:
            return quoted + " cannot be opened: " + TextTooLargeText() + ".";
        case ImportStatus::Failed:
            return quoted +
                   " cannot be opened: reading it failed. The document is damaged or needs "
                   "more memory than Parlance allows.";
        case ImportStatus::TimedOut:
            return quoted + " cannot be opened: reading it takes too long.";
        case ImportStatus::OutOfMemory:
            return quoted + " cannot be opened: reading it needs more memory than Parlance allows.";
    }
    return std::string();
}

// Builds pairs of description and patterns joined by "|", with ";" between the patterns of one
// filter. The first filter gathers the patterns of the whole table, "txt" included.
std::string OpenDocumentWildcard() {
    std::string all;
    for (const KindInfo& k : Kinds()) all += (all.empty() ? "" : ";") + Patterns(k);
    std::string out = "All supported documents|" + all;
    for (const KindInfo& k : Kinds())
        if (k.kind != DocumentKind::Text) out += std::string("|") + k.filter + "|" + Patterns(k);
    out += "|Text File|" + AnyCasePattern("txt");
    out += "|All files|*";
    return out;
}

std::string SuggestedTextName(const std::string& documentPath) {
    std::string name = BaseName(documentPath);
    const size_t dot = name.rfind('.');
    // Only the last extension goes: "a.tar.gz" gives "a.tar.txt". A name with no dot, or only a
    // leading one, is kept whole: ".notes" gives ".notes.txt".
    if (dot != std::string::npos && dot > 0) name.resize(dot);
    return name + ".txt";
}
