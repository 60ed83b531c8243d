/*
 * Turns a row's file into text by one of two routes, chosen by the detected kind: the document
 * importer, or a whole-file read followed by decoding and line-end normalisation. Both yield UTF-8
 * that is converted to wxString last.
 */
#include "ui/batch/batch_text.h"

#include "documents/document_import.h"
#include "settings/atomic_file.h"
#include "ui/main/text_file.h"

wxString DecodeBatchText(const std::string& bytes) {
    // The editor keeps a UTF-8 mark as a character; spoken text has no use for it.
    const bool utf8Mark = bytes.compare(0, 3, "\xEF\xBB\xBF") == 0;
    const std::string text = DecodeTextBytes(utf8Mark ? bytes.substr(3) : bytes);
    // The explicit size keeps text after an embedded zero byte.
    return wxString::FromUTF8(text.data(), text.size());
}

std::optional<wxString> ReadBatchText(const wxString& path) {
    if (path.empty()) return std::nullopt;
    const DocumentKind kind = DetectDocumentKind(NativePath(path));
    if (kind != DocumentKind::Text) {
        ImportOptions options;
        // Gives the importer the same byte decoder that text files go through.
        options.decode = DecodeTextBytes;
        const ImportResult imported = ImportDocument(NativePath(path), kind, options);
        if (imported.status != ImportStatus::Ok) return std::nullopt;
        return wxString::FromUTF8(imported.text);
    }
    std::string bytes;
    if (path.empty() || !ReadWholeFile(NativePath(path), bytes)) return std::nullopt;
    return wxString::FromUTF8(NormalizeLineEnds(DecodeBatchText(bytes).utf8_string()));
}
