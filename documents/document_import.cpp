/*
 * Turns a document of a known kind into UTF-8 text, or into a status that says why not. PDF, EPUB,
 * ODT and DOCX go straight to their readers by path. Markdown, and web pages in another encoding,
 * are loaded whole, decoded and passed on through ImportDocumentBytes. A web page that is already
 * UTF-8 skips the decoder: the file is read once to check it and again to stream it.
 */
#include "documents/document_import.h"

// The document readers, chosen by kind; they run in the document reader child.

#include <cstdint>
#include <cstdio>
#include <fstream>
#include <iterator>
#include <string_view>
#include <vector>

#include "documents/html_pieces.h"
#include "documents/importers.h"
#include "documents/text_builder.h"
#include "documents/text_limit.h"
#include "documents/utf8_check.h"

namespace {

ImportResult Failed(ImportStatus status) {
    ImportResult r;
    r.status = status;
    return r;
}

// Hands the file to `sink` a block at a time; false when it cannot be read.
bool ReadBlocks(const std::string& path, const std::function<void(std::string_view)>& sink) {
    // The view given to the sink points into one reused 1 MiB block, so it holds only until the
    // sink returns.
    std::FILE* f = std::fopen(path.c_str(), "rb");
    if (!f) return false;
    std::string block(size_t(1) << 20, '\0');
    size_t got;
    while ((got = std::fread(&block[0], 1, block.size(), f)) > 0)
        sink(std::string_view(block.data(), got));
    // fread gives 0 both at the end and on an error; ferror tells them apart and must be asked
    // before fclose.
    const bool ok = !std::ferror(f);
    std::fclose(f);
    return ok;
}

// Whether a file's bytes are UTF-8 throughout (then a decoder leaves them as they are).
bool FileIsUtf8(const std::string& path) {
    // A failed read also gives false; the caller then takes the whole-file path, which opens the
    // file again.
    Utf8Check check;
    return ReadBlocks(path, [&](std::string_view b) { check.Add(b.data(), b.size()); }) &&
           check.Valid();
}

// A web page in UTF-8 streams from the file into the reader, never held whole.
ImportResult StreamHtml(const std::string& path) {
    TextBuilder out;
    HtmlPieceReader reader(out);
    if (!ReadBlocks(path, [&](std::string_view block) { reader.Add(block); }))
        return Failed(ImportStatus::Unreadable);
    // The reader is finished before the builder it writes to, so that what it still holds can
    // reach the text.
    reader.Finish();
    ImportResult result;
    result.text = out.Finish();
    return result;
}

}  // namespace

ImportResult ImportDocument(const std::string& path, DocumentKind kind,
                            const ImportOptions& options) {
    switch (kind) {
        case DocumentKind::Pdf:
            return ImportPdf(path, options.progress);
        case DocumentKind::Epub:
            return ImportEpub(path, options);
        case DocumentKind::Odt:
            return ImportOdt(path, options.progress);
        case DocumentKind::Docx:
            return ImportDocx(path, options.progress);
        case DocumentKind::Html:
        case DocumentKind::Markdown: {
            if (kind == DocumentKind::Html) {
                // Opened at the end, so tellg gives the size without reading. A page of exactly
                // kMaxDocumentText bytes still passes.
                std::ifstream size(path, std::ios::binary | std::ios::ate);
                if (!size) return Failed(ImportStatus::Unreadable);
                if (static_cast<uint64_t>(size.tellg()) > kMaxDocumentText)
                    return Failed(ImportStatus::TooLarge);
                if (FileIsUtf8(path)) return StreamHtml(path);
            }
            std::ifstream in(path, std::ios::binary);
            if (!in) return Failed(ImportStatus::Unreadable);
            const std::string bytes((std::istreambuf_iterator<char>(in)),
                                    std::istreambuf_iterator<char>());
            if (in.bad()) return Failed(ImportStatus::Unreadable);
            return ImportDocumentBytes(bytes, kind, options);
        }
        case DocumentKind::Text:
            break;
    }
    return Failed(ImportStatus::Unreadable);
}

ImportResult ImportDocumentBytes(const std::string& bytes, DocumentKind kind,
                                 const ImportOptions& options) {
    // Counts the bytes before decoding. For Markdown from a file this is the first size check,
    // made after loading.
    if (bytes.size() > kMaxDocumentText) return Failed(ImportStatus::TooLarge);
    const std::string utf8 = options.decode ? options.decode(bytes) : bytes;
    if (kind == DocumentKind::Html) return ImportHtml(utf8);
    if (kind == DocumentKind::Markdown) return ImportMarkdown(utf8);
    return Failed(ImportStatus::Unreadable);
}
