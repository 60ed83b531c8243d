#include "ui/batch/batch_text.h"

#include "documents/document_import.h"
#include "settings/atomic_file.h"
#include "ui/main/text_file.h"

namespace {

const wxUniChar kReplacement(0xFFFD);

void Append(wxString& out, char32_t c) {
    if (c > 0x10FFFF || (c >= 0xD800 && c <= 0xDFFF)) c = 0xFFFD;
    out += wxUniChar(static_cast<wxUint32>(c));
}

wxString DecodeUtf16(const unsigned char* p, size_t n, bool bigEndian) {
    wxString out;
    auto unit = [&](size_t i) -> char32_t {
        return bigEndian ? (p[i] << 8) | p[i + 1] : (p[i + 1] << 8) | p[i];
    };
    size_t i = 0;
    while (i + 1 < n) {
        char32_t c = unit(i);
        i += 2;
        if (c >= 0xD800 && c <= 0xDBFF && i + 1 < n) {
            const char32_t low = unit(i);
            if (low >= 0xDC00 && low <= 0xDFFF) {
                c = 0x10000 + ((c - 0xD800) << 10) + (low - 0xDC00);
                i += 2;
            }
        }
        Append(out, c);
    }
    if (i < n) out += kReplacement;  // an odd byte at the end
    return out;
}

wxString DecodeUtf32(const unsigned char* p, size_t n, bool bigEndian) {
    wxString out;
    size_t i = 0;
    for (; i + 3 < n; i += 4) {
        const char32_t c =
            bigEndian ? (char32_t(p[i]) << 24) | (p[i + 1] << 16) | (p[i + 2] << 8) | p[i + 3]
                      : (char32_t(p[i + 3]) << 24) | (p[i + 2] << 16) | (p[i + 1] << 8) | p[i];
        Append(out, c);
    }
    if (i < n) out += kReplacement;
    return out;
}

bool StartsWith(const std::string& bytes, std::initializer_list<unsigned char> mark) {
    if (bytes.size() < mark.size()) return false;
    size_t i = 0;
    for (unsigned char m : mark)
        if (static_cast<unsigned char>(bytes[i++]) != m) return false;
    return true;
}

}  // namespace

wxString DecodeBatchText(const std::string& bytes) {
    const auto* p = reinterpret_cast<const unsigned char*>(bytes.data());
    const size_t n = bytes.size();
    // UTF-32 LE begins like UTF-16 LE, so the longer marks are tried first.
    if (StartsWith(bytes, {0x00, 0x00, 0xFE, 0xFF})) return DecodeUtf32(p + 4, n - 4, true);
    if (StartsWith(bytes, {0xFF, 0xFE, 0x00, 0x00})) return DecodeUtf32(p + 4, n - 4, false);
    if (StartsWith(bytes, {0xFE, 0xFF})) return DecodeUtf16(p + 2, n - 2, true);
    if (StartsWith(bytes, {0xFF, 0xFE})) return DecodeUtf16(p + 2, n - 2, false);
    const size_t skip = StartsWith(bytes, {0xEF, 0xBB, 0xBF}) ? 3 : 0;
    return wxString::FromUTF8(DecodeTextBytes(bytes.substr(skip)));
}

std::optional<wxString> ReadBatchText(const wxString& path) {
    if (path.empty()) return std::nullopt;
    const DocumentKind kind = DetectDocumentKind(NativePath(path));
    if (kind != DocumentKind::Text) {
        ImportOptions options;
        options.decode = DecodeTextBytes;
        const ImportResult imported = ImportDocument(NativePath(path), kind, options);
        if (imported.status != ImportStatus::Ok) return std::nullopt;
        return wxString::FromUTF8(imported.text);
    }
    std::string bytes;
    if (path.empty() || !ReadWholeFile(NativePath(path), bytes)) return std::nullopt;
    return wxString::FromUTF8(NormalizeLineEnds(DecodeBatchText(bytes).utf8_string()));
}
