/*
 * Converts between files on disk and the editor's text. Reading takes the raw bytes, makes them
 * UTF-8, then unifies the line ends; the decoding comes first, so the line-end step sees UTF-8
 * only. Writing passes the text through unchanged. Both spell the path through NativePath, and
 * both refuse an empty one.
 */
#include "ui/main/text_file.h"

#include "settings/atomic_file.h"

namespace {

// Windows-1252 0x80-0x9F; the five unassigned bytes keep their C1 control code points so that
// every byte sequence decodes.
const char32_t kCp1252High[32] = {
    0x20AC, 0x0081, 0x201A, 0x0192, 0x201E, 0x2026, 0x2020, 0x2021, 0x02C6, 0x2030, 0x0160,
    0x2039, 0x0152, 0x008D, 0x017D, 0x008F, 0x0090, 0x2018, 0x2019, 0x201C, 0x201D, 0x2022,
    0x2013, 0x2014, 0x02DC, 0x2122, 0x0161, 0x203A, 0x0153, 0x009D, 0x017E, 0x0178,
};

// Three bytes are enough here: the highest code point passed in is 0x2122, from the table. 0x20AC
// comes out as E2 82 AC.
void AppendUtf8(std::string& out, char32_t c) {
    if (c < 0x80) {
        out += static_cast<char>(c);
    } else if (c < 0x800) {
        out += static_cast<char>(0xC0 | (c >> 6));
        out += static_cast<char>(0x80 | (c & 0x3F));
    } else {
        out += static_cast<char>(0xE0 | (c >> 12));
        out += static_cast<char>(0x80 | ((c >> 6) & 0x3F));
        out += static_cast<char>(0x80 | (c & 0x3F));
    }
}

}  // namespace

wxString WithTextExtension(const wxString& path) {
    // Under five characters there is no name before the dot, so a bare ".txt" becomes ".txt.txt".
    if (path.length() < 5 || path.Right(4).Lower() != ".txt") return path + ".txt";
    return path;
}

bool IsValidUtf8(const std::string& bytes) {
    const auto* s = reinterpret_cast<const unsigned char*>(bytes.data());
    const size_t n = bytes.size();
    size_t i = 0;
    while (i < n) {
        const unsigned char c = s[i];
        if (c < 0x80) {
            ++i;
            continue;
        }
        size_t len;
        unsigned char lo = 0x80, hi = 0xBF;  // allowed range of the second byte
        // C0 and C1 could only start overlong forms of ASCII, and 80 to BF only continue a
        // character, so none of them may lead.
        if (c >= 0xC2 && c <= 0xDF) {
            len = 2;
        } else if (c >= 0xE0 && c <= 0xEF) {
            len = 3;
            // After E0, a second byte below A0 would be overlong; after ED, one above 9F would be
            // a surrogate, as ED A0 80 is U+D800.
            if (c == 0xE0) lo = 0xA0;
            if (c == 0xED) hi = 0x9F;
        } else if (c >= 0xF0 && c <= 0xF4) {
            len = 4;
            if (c == 0xF0) lo = 0x90;
            if (c == 0xF4) hi = 0x8F;
        } else {
            return false;
        }
        // Has to come before the reads below: a character cut off by the end of the data is
        // invalid.
        if (n - i < len) return false;
        if (s[i + 1] < lo || s[i + 1] > hi) return false;
        for (size_t k = 2; k < len; ++k)
            if ((s[i + k] & 0xC0) != 0x80) return false;
        i += len;
    }
    return true;
}

std::string DecodeTextBytes(const std::string& bytes) {
    if (IsValidUtf8(bytes)) return bytes;
    std::string out;
    out.reserve(bytes.size() + bytes.size() / 4);
    for (char ch : bytes) {
        const auto b = static_cast<unsigned char>(ch);
        // From A0 up, Windows-1252 bytes equal their code points, so only 80 to 9F need the table.
        AppendUtf8(out, b >= 0x80 && b < 0xA0 ? kCp1252High[b - 0x80] : char32_t(b));
    }
    return out;
}

std::string NormalizeLineEnds(const std::string& text) {
    std::string out;
    out.reserve(text.size() + 1);
    const size_t n = text.size();
    for (size_t i = 0; i < n; ++i) {
        const char c = text[i];
        if (c == '\r') {
            out += '\n';
            // Skips the line feed of a CRLF pair, so "a\r\nb" gives "a\nb\n" and no empty line
            // between.
            if (i + 1 < n && text[i + 1] == '\n') ++i;
        } else {
            out += c;
        }
    }
    // Empty text stays empty and gets no line feed.
    if (!out.empty() && out.back() != '\n') out += '\n';
    return out;
}

std::string NativePath(const wxString& path) {
    const wxCharBuffer native = path.fn_str();
    if (native.data() && (native.length() > 0 || path.empty()))
        return std::string(native.data(), native.length());
    // The locale cannot spell the name: desktop file names are UTF-8.
    return path.utf8_string();
}

bool ReadTextDocument(const wxString& path, std::string& text) {
    std::string bytes;
    if (path.empty() || !ReadWholeFile(NativePath(path), bytes)) return false;
    text = NormalizeLineEnds(DecodeTextBytes(bytes));
    return true;
}

bool WriteTextDocument(const wxString& path, const std::string& text) {
    if (path.empty()) return false;
    return AtomicWriteFile(NativePath(path), text, InPlaceFallback::WhenFolderReadOnly);
}
