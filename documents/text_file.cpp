/*
 * Turns text files of several encodings into UTF-8 with line-feed ends, and writes text back
 * through the atomic file writer. Reading goes block by block: the streaming function checks the
 * file, feeds its bytes to a decoder and hands each decoded piece to a sink; the whole-file reader
 * is a sink that gathers the pieces. The decoder carries undecoded bytes, the chosen encoding and
 * the last line-end state from block to block, so it must be finished once after the last block.
 * The one-shot functions apply the same decoding and line-end rules to a string already in memory.
 */
#include "documents/text_file.h"

#include <algorithm>
#include <cerrno>
#include <initializer_list>

#include <fcntl.h>

#include <sys/stat.h>
#include <unistd.h>

#include "documents/text_limit.h"
#include "platform/utf8.h"
#include "settings/atomic_file.h"

namespace {

// Windows-1252 0x80-0x9F; the five unassigned bytes keep their C1 control code points so that
// every byte sequence decodes.
const char32_t kCp1252High[32] = {
    0x20AC, 0x0081, 0x201A, 0x0192, 0x201E, 0x2026, 0x2020, 0x2021, 0x02C6, 0x2030, 0x0160,
    0x2039, 0x0152, 0x008D, 0x017D, 0x008F, 0x0090, 0x2018, 0x2019, 0x201C, 0x201D, 0x2022,
    0x2013, 0x2014, 0x02DC, 0x2122, 0x0161, 0x203A, 0x0153, 0x009D, 0x017E, 0x0178,
};

// Takes the bytes after the mark. A surrogate without its partner is passed on as a code point of
// its own.
std::string DecodeUtf16(const unsigned char* p, size_t n, bool bigEndian) {
    std::string out;
    out.reserve(n);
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
                // The units D83D DE00 give 0x10000 + (0x3D << 10) + 0x200 = U+1F600. The second
                // unit is consumed only here; if it is no low surrogate, the next round decodes it
                // by itself.
                c = 0x10000 + ((c - 0xD800) << 10) + (low - 0xDC00);
                i += 2;
            }
        }
        AppendUtf8(out, c);
    }
    if (i < n) AppendUtf8(out, 0xFFFD);  // an odd byte at the end
    return out;
}

std::string DecodeUtf32(const unsigned char* p, size_t n, bool bigEndian) {
    std::string out;
    out.reserve(n / 2);
    size_t i = 0;
    for (; i + 3 < n; i += 4) {
        // The top byte is widened before its shift, since a value of 0x80 or more would not fit a
        // signed int.
        const char32_t c =
            bigEndian ? (char32_t(p[i]) << 24) | (p[i + 1] << 16) | (p[i + 2] << 8) | p[i + 3]
                      : (char32_t(p[i + 3]) << 24) | (p[i + 2] << 16) | (p[i + 1] << 8) | p[i];
        AppendUtf8(out, c);
    }
    // One to three bytes left over become a single replacement character.
    if (i < n) AppendUtf8(out, 0xFFFD);
    return out;
}

// The marks are given as byte lists because some contain zeros, at which a C string would end. The
// cast matters where char is signed: 0xFF would otherwise compare as -1.
bool StartsWith(const std::string& bytes, std::initializer_list<unsigned char> mark) {
    if (bytes.size() < mark.size()) return false;
    size_t i = 0;
    for (unsigned char m : mark)
        if (static_cast<unsigned char>(bytes[i++]) != m) return false;
    return true;
}

}  // namespace

wxString WithTextExtension(const wxString& path) {
    // The length test makes a bare ".txt" count as a name without extension, giving ".txt.txt";
    // "Notes.TXT" stays as it is.
    if (path.length() < 5 || path.Right(4).Lower() != ".txt") return path + ".txt";
    return path;
}

// Empty input is valid. A length of 0 from the helper means that no well-formed sequence starts at
// that place.
bool IsValidUtf8(const std::string& bytes) {
    const auto* s = reinterpret_cast<const unsigned char*>(bytes.data());
    const size_t n = bytes.size();
    for (size_t i = 0; i < n;) {
        const size_t len = Utf8SequenceAt(s, n, i);
        if (len == 0) return false;
        i += len;
    }
    return true;
}

// Line ends are left as they are. The UTF-16 and UTF-32 marks are skipped, not decoded.
std::string DecodeTextBytes(const std::string& bytes) {
    const auto* s = reinterpret_cast<const unsigned char*>(bytes.data());
    const size_t n = bytes.size();
    // UTF-32 LE begins like UTF-16 LE, so the longer marks are tried first.
    if (StartsWith(bytes, {0x00, 0x00, 0xFE, 0xFF})) return DecodeUtf32(s + 4, n - 4, true);
    if (StartsWith(bytes, {0xFF, 0xFE, 0x00, 0x00})) return DecodeUtf32(s + 4, n - 4, false);
    if (StartsWith(bytes, {0xFE, 0xFF})) return DecodeUtf16(s + 2, n - 2, true);
    if (StartsWith(bytes, {0xFF, 0xFE})) return DecodeUtf16(s + 2, n - 2, false);
    if (IsValidUtf8(bytes)) return bytes;
    // One stray byte must not turn every accented letter of a UTF-8 file into two: only the
    // bytes that are not part of a well-formed sequence are read as Windows-1252.
    std::string out;
    // Room for some growth, as a replaced byte becomes two or three bytes of UTF-8.
    out.reserve(bytes.size() + bytes.size() / 4);
    for (size_t i = 0; i < n;) {
        const size_t len = Utf8SequenceAt(s, n, i);
        if (len > 0) {
            out.append(bytes, i, len);
            i += len;
        } else {
            const unsigned char b = s[i++];
            // A lone 0x80 takes table entry 0, U+20AC; from 0xA0 up the byte equals its code
            // point, so a lone 0xE9 becomes U+00E9.
            AppendUtf8(out, b >= 0x80 && b < 0xA0 ? kCp1252High[b - 0x80] : char32_t(b));
        }
    }
    return out;
}

// "a\r\nb\rc" becomes "a\nb\nc\n". Empty text stays empty and gets no line feed.
std::string NormalizeLineEnds(const std::string& text) {
    std::string out;
    out.reserve(text.size() + 1);
    const size_t n = text.size();
    for (size_t i = 0; i < n; ++i) {
        const char c = text[i];
        if (c == '\r') {
            out += '\n';
            if (i + 1 < n && text[i + 1] == '\n') ++i;
        } else {
            out += c;
        }
    }
    if (!out.empty() && out.back() != '\n') out += '\n';
    return out;
}

std::string NativePath(const wxString& path) {
    const wxCharBuffer native = path.fn_str();
    // An empty result for a path that is not empty means the conversion failed.
    if (native.data() && (native.length() > 0 || path.empty()))
        return std::string(native.data(), native.length());
    // The locale cannot spell the name: desktop file names are UTF-8.
    return path.utf8_string();
}

// Appends to the output without clearing it. Bytes that cannot be decided yet stay pending, so a
// call may add nothing.
void TextBlockDecoder::Add(const char* bytes, size_t length, std::string& out) {
    pending_.append(bytes, length);
    Decode(false, out);
}

void TextBlockDecoder::Finish(std::string& out) {
    Decode(true, out);
    // The last character is remembered by the decoder, not read from the output, because the
    // caller may have emptied that between blocks. A file without text gets no line feed.
    if (any_ && last_ != '\n') {
        out += '\n';
        last_ = '\n';
    }
}

// Decodes as much of the pending bytes as is certain; with `last` set nothing more can come, so
// everything is used up.
void TextBlockDecoder::Decode(bool last, std::string& out) {
    const auto* s = reinterpret_cast<const unsigned char*>(pending_.data());
    const size_t n = pending_.size();
    size_t used = 0;
    // Decided once, at the start of the file; later blocks keep the encoding, and bytes that look
    // like a mark there are plain data.
    if (encoding_ == Encoding::Unknown) {
        // The longest mark has four bytes; fewer may still grow into one.
        if (n < 4 && !last) return;
        if (StartsWith(pending_, {0x00, 0x00, 0xFE, 0xFF})) {
            encoding_ = Encoding::Utf32Be;
            used = 4;
        } else if (StartsWith(pending_, {0xFF, 0xFE, 0x00, 0x00})) {
            encoding_ = Encoding::Utf32Le;
            used = 4;
        } else if (StartsWith(pending_, {0xFE, 0xFF})) {
            encoding_ = Encoding::Utf16Be;
            used = 2;
        } else if (StartsWith(pending_, {0xFF, 0xFE})) {
            encoding_ = Encoding::Utf16Le;
            used = 2;
        } else {
            encoding_ = Encoding::Utf8;
        }
    }
    decoded_.clear();
    switch (encoding_) {
        case Encoding::Utf16Le:
        case Encoding::Utf16Be: {
            const bool big = encoding_ == Encoding::Utf16Be;
            // Rounds down to whole units: with 7 bytes and a mark of 2, decoding ends at 6 and one
            // byte waits.
            size_t end = used + (n - used) / 2 * 2;
            // A leading surrogate waits for the unit after it, unless no unit can follow.
            if (!last && end - used >= 2) {
                const size_t i = end - 2;
                const char32_t unit = big ? (s[i] << 8) | s[i + 1] : (s[i + 1] << 8) | s[i];
                if (unit >= 0xD800 && unit <= 0xDBFF) end -= 2;
            }
            // At the end the odd byte goes along too, so that it shows up as a replacement
            // character.
            if (last) end = n;
            decoded_ = DecodeUtf16(s + used, end - used, big);
            used = end;
            break;
        }
        case Encoding::Utf32Le:
        case Encoding::Utf32Be: {
            // Whole units of four only, until the last call: with 11 bytes and a mark of 4,
            // decoding ends at 8 and three bytes wait.
            const size_t end = last ? n : used + (n - used) / 4 * 4;
            decoded_ = DecodeUtf32(s + used, end - used, encoding_ == Encoding::Utf32Be);
            used = end;
            break;
        }
        default: {
            decoded_.reserve(n - used);
            size_t i = used;
            while (i < n) {
                // Well-formed runs go over in one piece.
                size_t j = i;
                while (j < n) {
                    if (s[j] < 0x80) {
                        ++j;
                        continue;
                    }
                    const size_t len = Utf8SequenceAt(s, n, j);
                    if (len == 0) break;
                    j += len;
                }
                if (j > i) {
                    decoded_.append(pending_, i, j - i);
                    i = j;
                    continue;
                }
                const unsigned char b = s[i];
                // A sequence cut by the end of the block is decided once its bytes are in.
                const size_t want = b >= 0xF0 ? 4 : b >= 0xE0 ? 3 : 2;
                // Only bytes that can begin a sequence wait. If a block ends in E2 82, both bytes
                // stay until the next block brings AC, completing U+20AC. At the end of the file
                // they are read as Windows-1252 instead.
                if (!last && b >= 0xC2 && b <= 0xF4 && n - i < want) break;
                AppendUtf8(decoded_, b >= 0x80 && b < 0xA0 ? kCp1252High[b - 0x80] : char32_t(b));
                ++i;
            }
            used = i;
        }
    }
    // Must come after decoding, which reads straight from this buffer. What was not used moves to
    // the front for the next block.
    pending_.erase(0, used);
    AppendNormalized(decoded_, out);
}

// A CR is written as a line feed at once and remembered, so an LF right after it is dropped even
// when it opens the next block: "a\r" then "\nb" gives "a\nb".
void TextBlockDecoder::AppendNormalized(const std::string& decoded, std::string& out) {
    // Returning early keeps a remembered CR alive across a block that decoded to nothing.
    if (decoded.empty()) return;
    // Most text has no CR at all: it goes over in one piece.
    if (!afterCr_ && decoded.find('\r') == std::string::npos) {
        out += decoded;
        last_ = decoded.back();
        any_ = true;
        return;
    }
    out.reserve(out.size() + decoded.size());
    for (const char c : decoded) {
        if (afterCr_) {
            afterCr_ = false;
            if (c == '\n') continue;
        }
        if (c == '\r') {
            out += '\n';
            afterCr_ = true;
            last_ = '\n';
        } else {
            out += c;
            last_ = c;
        }
    }
    any_ = true;
}

// Returns 1 when the whole file was read, 0 when the sink stopped it, and -1 on failure with the
// reason in `errorOut`, which may be null.
int StreamTextDocument(const std::string& nativePath, const TextBlockSink& sink, int* errorOut) {
    int ignored = 0;
    int& error = errorOut ? *errorOut : ignored;
    error = 0;
    if (nativePath.empty()) {
        error = ENOENT;
        return -1;
    }
    // Without O_NONBLOCK, opening a named pipe waits for a writer, for ever if none comes.
    const int fd = ::open(nativePath.c_str(), O_RDONLY | O_CLOEXEC | O_NONBLOCK | O_NOCTTY);
    if (fd < 0) {
        error = errno;
        return -1;
    }
    struct stat st;
    if (::fstat(fd, &st) != 0) {
        // Saved before closing, which may itself change errno.
        error = errno;
        ::close(fd);
        return -1;
    }
    if (!S_ISREG(st.st_mode)) {
        error = S_ISDIR(st.st_mode) ? EISDIR : kNotRegularFile;
        ::close(fd);
        return -1;
    }
    // Refused by its size before a byte is read, so that no allocation can fail half-way.
    if (static_cast<uint64_t>(st.st_size) > kMaxDocumentText) {
        error = kTextTooLarge;
        ::close(fd);
        return -1;
    }
    ::fcntl(fd, F_SETFL, ::fcntl(fd, F_GETFL) & ~O_NONBLOCK);
    const uint64_t total = static_cast<uint64_t>(st.st_size);
    uint64_t done = 0;
    constexpr size_t kBlock = 1 << 20;
    std::string block(kBlock, '\0');
    std::string text;
    TextBlockDecoder decoder;
    int result = 1;
    for (;;) {
        const ssize_t got = ::read(fd, &block[0], kBlock);
        if (got < 0) {
            if (errno == EINTR || errno == EAGAIN) continue;
            error = errno;
            result = -1;
            break;
        }
        text.clear();
        // The empty read at the end of the file flushes the decoder, and its text still reaches
        // the sink before the loop ends.
        if (got == 0)
            decoder.Finish(text);
        else
            decoder.Add(block.data(), static_cast<size_t>(got), text);
        done += static_cast<uint64_t>(got);
        // A file that grows while it is read.
        if (done > kMaxDocumentText) {
            error = kTextTooLarge;
            result = -1;
            break;
        }
        // The sink is not called for a block that yields no text. The total is raised along with a
        // growing file, so progress does not pass it.
        if (!text.empty() && !sink(text, done, std::max(total, done))) {
            result = 0;
            break;
        }
        if (got == 0) break;
    }
    ::close(fd);
    return result;
}

// On failure `text` keeps its old contents, as it is swapped only after a complete read. An empty
// file succeeds with empty text.
bool ReadTextDocument(const wxString& path, std::string& text, int* error) {
    if (path.empty()) {
        if (error) *error = ENOENT;
        return false;
    }
    // Block by block: the file's bytes and the text are never both held whole.
    std::string read;
    const int status = StreamTextDocument(
        NativePath(path),
        [&read](std::string& block, uint64_t, uint64_t total) {
            // Reserved once the size is known, with one byte more for a line feed added at the
            // end.
            if (read.empty()) read.reserve(static_cast<size_t>(total) + 1);
            read += block;
            return true;
        },
        error);
    // This sink does not stop the reading, so anything but 1 is an error already stored for the
    // caller.
    if (status != 1) return false;
    text.swap(read);
    return true;
}

std::string DescribeReadError(int error) {
    // The size limit has its own message; other codes go to the general file error text.
    return error == kTextTooLarge ? TextTooLargeText() : DescribeFileError(error, false);
}

// The text is written as given, with no change of encoding or line ends.
bool WriteTextDocument(const wxString& path, const std::string& text, WriteFailure* failure) {
    if (path.empty()) {
        if (failure) failure->error = ENOENT;
        return false;
    }
    return AtomicWriteFile(NativePath(path), text, InPlaceFallback::Allowed, failure);
}

bool IsReadOnlyFile(const wxString& path) {
    const std::string file = NativePath(path);
    struct stat st;
    // A path that is empty, cannot be examined or names no regular file is not reported as
    // read-only.
    if (path.empty() || ::stat(file.c_str(), &st) != 0 || !S_ISREG(st.st_mode)) return false;
    // Root may write anything, but a file without write permission was still meant to stay.
    return (st.st_mode & 0222) == 0 || ::access(file.c_str(), W_OK) != 0;
}
