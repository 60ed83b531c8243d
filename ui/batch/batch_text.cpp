#include "ui/batch/batch_text.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>

namespace {

const wxUniChar kReplacement(0xFFFD);

// Bytes 0x80-0x9F of Windows-1252; the five it leaves undefined keep their C1 code points.
constexpr char32_t kCp1252High[32] = {
    0x20AC, 0x0081, 0x201A, 0x0192, 0x201E, 0x2026, 0x2020, 0x2021, 0x02C6, 0x2030, 0x0160,
    0x2039, 0x0152, 0x008D, 0x017D, 0x008F, 0x0090, 0x2018, 0x2019, 0x201C, 0x201D, 0x2022,
    0x2013, 0x2014, 0x02DC, 0x2122, 0x0161, 0x203A, 0x0153, 0x009D, 0x017E, 0x0178};

void Append(wxString& out, char32_t c) {
    if (c > 0x10FFFF || (c >= 0xD800 && c <= 0xDFFF)) c = 0xFFFD;
    out += wxUniChar(static_cast<wxUint32>(c));
}

// Decodes UTF-8 into `out`. Strict: returns false at the first malformed sequence (overlong
// forms, surrogates and code points above U+10FFFF included) unless `lenient`, which puts
// U+FFFD in its place and goes on.
bool DecodeUtf8(const unsigned char* p, size_t n, wxString& out, bool lenient) {
    size_t i = 0;
    while (i < n) {
        const unsigned char b = p[i];
        if (b < 0x80) {
            out += wxUniChar(static_cast<wxUint32>(b));
            ++i;
            continue;
        }
        int more = 0;
        char32_t c = 0, min = 0;
        if ((b & 0xE0) == 0xC0) {
            more = 1, c = b & 0x1F, min = 0x80;
        } else if ((b & 0xF0) == 0xE0) {
            more = 2, c = b & 0x0F, min = 0x800;
        } else if ((b & 0xF8) == 0xF0) {
            more = 3, c = b & 0x07, min = 0x10000;
        } else {
            more = -1;
        }
        bool ok = more > 0;
        for (int k = 1; ok && k <= more; ++k) {
            if (i + k >= n || (p[i + k] & 0xC0) != 0x80) {
                ok = false;
            } else {
                c = (c << 6) | (p[i + k] & 0x3F);
            }
        }
        if (ok && (c < min || c > 0x10FFFF || (c >= 0xD800 && c <= 0xDFFF))) ok = false;
        if (!ok) {
            if (!lenient) return false;
            out += kReplacement;
            ++i;
            continue;
        }
        Append(out, c);
        i += static_cast<size_t>(more) + 1;
    }
    return true;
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

wxString DecodeCp1252(const unsigned char* p, size_t n) {
    wxString out;
    out.reserve(n);
    for (size_t i = 0; i < n; ++i) {
        const unsigned char b = p[i];
        out += wxUniChar(static_cast<wxUint32>(b >= 0x80 && b < 0xA0 ? kCp1252High[b - 0x80] : b));
    }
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

wxString DecodeTextBytes(const std::string& bytes) {
    const auto* p = reinterpret_cast<const unsigned char*>(bytes.data());
    const size_t n = bytes.size();
    // UTF-32 LE begins like UTF-16 LE, so the longer marks are tried first.
    if (StartsWith(bytes, {0x00, 0x00, 0xFE, 0xFF})) return DecodeUtf32(p + 4, n - 4, true);
    if (StartsWith(bytes, {0xFF, 0xFE, 0x00, 0x00})) return DecodeUtf32(p + 4, n - 4, false);
    if (StartsWith(bytes, {0xEF, 0xBB, 0xBF})) {
        wxString out;
        DecodeUtf8(p + 3, n - 3, out, true);
        return out;
    }
    if (StartsWith(bytes, {0xFE, 0xFF})) return DecodeUtf16(p + 2, n - 2, true);
    if (StartsWith(bytes, {0xFF, 0xFE})) return DecodeUtf16(p + 2, n - 2, false);
    wxString out;
    if (DecodeUtf8(p, n, out, false)) return out;
    return DecodeCp1252(p, n);
}

wxString JoinLinesWithLineFeeds(const wxString& text) {
    wxString out;
    out.reserve(text.length() + 1);
    bool open = false;  // a line has begun and has not been ended yet
    for (auto it = text.begin(); it != text.end(); ++it) {
        const wxUniChar c = *it;
        if (c == '\r') {
            auto next = it;
            if (++next != text.end() && *next == '\n') it = next;
            out += '\n';
            open = false;
        } else if (c == '\n') {
            out += '\n';
            open = false;
        } else {
            out += c;
            open = true;
        }
    }
    if (open) out += '\n';
    return out;
}

std::optional<wxString> ReadBatchText(const wxString& path) {
    const int fd = open(path.fn_str(), O_RDONLY | O_CLOEXEC);
    if (fd < 0) return std::nullopt;
    struct stat st;
    if (fstat(fd, &st) != 0 || S_ISDIR(st.st_mode)) {
        close(fd);
        return std::nullopt;
    }
    std::string bytes;
    char buf[65536];
    for (;;) {
        const ssize_t n = read(fd, buf, sizeof buf);
        if (n > 0) {
            bytes.append(buf, static_cast<size_t>(n));
        } else if (n < 0 && errno == EINTR) {
            continue;
        } else if (n < 0) {
            close(fd);
            return std::nullopt;
        } else {
            break;
        }
    }
    close(fd);
    return JoinLinesWithLineFeeds(DecodeTextBytes(bytes));
}
