#include "ui/batch/batch_text.h"

#include <sys/stat.h>

#include "documents/child_import.h"
#include "documents/document_import.h"
#include "documents/text_file.h"

wxString DecodeBatchText(const std::string& bytes) {
    // The editor keeps a UTF-8 mark as a character; spoken text has no use for it.
    const bool utf8Mark = bytes.compare(0, 3, "\xEF\xBB\xBF") == 0;
    const std::string text = DecodeTextBytes(utf8Mark ? bytes.substr(3) : bytes);
    // The explicit size keeps text after an embedded zero byte.
    return wxString::FromUTF8(text.data(), text.size());
}

std::optional<wxString> ReadBatchText(const wxString& path, const ImportProgress& progress) {
    if (path.empty()) return std::nullopt;
    struct stat st;
    const bool regular = ::stat(NativePath(path).c_str(), &st) == 0 && S_ISREG(st.st_mode);
    const DocumentKind kind = regular ? DetectDocumentKind(NativePath(path)) : DocumentKind::Text;
    if (kind != DocumentKind::Text) {
        // In a child process, so that one document cannot end the whole batch.
        const ImportResult imported = ImportDocumentInChild(NativePath(path), kind, progress);
        if (imported.status != ImportStatus::Ok) return std::nullopt;
        return wxString::FromUTF8(imported.text);
    }
    // Block by block, as the editor reads it: a file over the text cap is refused by its size
    // before a byte is read, and the bytes and their text are never both held whole.
    std::string text;
    if (!ReadTextDocument(path, text)) return std::nullopt;
    // The editor keeps a UTF-8 mark as a character; spoken text has no use for it.
    const size_t mark = text.compare(0, 3, "\xEF\xBB\xBF") == 0 ? 3 : 0;
    return wxString::FromUTF8(text.data() + mark, text.size() - mark);
}
