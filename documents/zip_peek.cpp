/*
 * Lists a ZIP file's members and unpacks the start of one with plain file reads and zlib. Open
 * finds the central directory from the end of the file and fills a map from member name to
 * position, packed size and method. ReadSmall then uses that map and the remembered path, so Open
 * must have succeeded first. Multi-byte fields go through Little and file reads through ReadAt,
 * which fails on a short read.
 */
#include "documents/zip_peek.h"

#include <zlib.h>

#include <cstdio>
#include <algorithm>
#include <cstring>
#include <memory>
#include <vector>

namespace {

// A central directory larger than this is not worth reading to tell a document's kind.
constexpr uint64_t kMostDirectoryBytes = uint64_t{64} << 20;
// The end record is 22 bytes plus a comment whose length field has 16 bits, which bounds how far
// from the file's end the record can start.
constexpr size_t kEndRecordSize = 22;
constexpr size_t kMostCommentSize = 0xFFFF;

struct FileCloser {
    void operator()(std::FILE* f) const { std::fclose(f); }
};
using File = std::unique_ptr<std::FILE, FileCloser>;

// Builds the value from the highest byte down, so it depends on neither the host's byte order nor
// alignment: bytes 34 12 give 0x1234. At most 8 bytes fit.
uint64_t Little(const unsigned char* p, int bytes) {
    uint64_t v = 0;
    for (int i = bytes - 1; i >= 0; --i) v = (v << 8) | p[i];
    return v;
}

// Sizes the buffer before reading, so `size` must be bounded by the caller when it comes from the
// file.
bool ReadAt(std::FILE* f, uint64_t offset, size_t size, std::vector<unsigned char>* out) {
    out->resize(size);
    if (fseeko(f, static_cast<off_t>(offset), SEEK_SET) != 0) return false;
    return std::fread(out->data(), 1, size, f) == size;
}

// The central directory's offset and size from the end-of-directory record, or from its ZIP64
// form when the record says the values did not fit.
bool FindDirectory(std::FILE* f, uint64_t* offset, uint64_t* size) {
    if (fseeko(f, 0, SEEK_END) != 0) return false;
    const uint64_t file_size = static_cast<uint64_t>(ftello(f));
    if (file_size < kEndRecordSize) return false;
    // At most 22 + 65535 = 65557 bytes are read, however large the file is.
    const uint64_t tail = std::min<uint64_t>(file_size, kEndRecordSize + kMostCommentSize);
    std::vector<unsigned char> buf;
    if (!ReadAt(f, file_size - tail, static_cast<size_t>(tail), &buf)) return false;
    // Searches backwards, so the match nearest the end wins. `at` starts one too high because the
    // condition lowers it before the body runs; the first try is the last place where a whole
    // record fits.
    for (size_t at = buf.size() - kEndRecordSize + 1; at-- > 0;) {
        const unsigned char* e = buf.data() + at;
        if (Little(e, 4) != 0x06054b50) continue;
        *size = Little(e + 12, 4);
        *offset = Little(e + 16, 4);
        if (*offset != 0xFFFFFFFF && *size != 0xFFFFFFFF) return true;
        // The ZIP64 locator stands just before the record and names the ZIP64 record.
        const uint64_t record = file_size - tail + at;
        std::vector<unsigned char> locator, end64;
        if (record < 20 || !ReadAt(f, record - 20, 20, &locator) ||
            Little(locator.data(), 4) != 0x07064b50 ||
            !ReadAt(f, Little(locator.data() + 8, 8), 56, &end64) ||
            Little(end64.data(), 4) != 0x06064b50)
            return false;
        *size = Little(end64.data() + 40, 8);
        *offset = Little(end64.data() + 48, 8);
        return true;
    }
    return false;
}

}  // namespace

bool ZipPeek::Open(const std::string& path) {
    members_.clear();
    path_ = path;
    File f(std::fopen(path.c_str(), "rb"));
    uint64_t offset = 0, size = 0;
    // The size is checked before the directory is read, as it decides how much memory is taken.
    if (!f || !FindDirectory(f.get(), &offset, &size) || size > kMostDirectoryBytes) return false;
    std::vector<unsigned char> dir;
    if (!ReadAt(f.get(), offset, static_cast<size_t>(size), &dir)) return false;
    // Each entry is 46 fixed bytes followed by name, extra field and comment. With an 8-byte name
    // and nothing else the next entry starts 54 bytes on.
    for (size_t at = 0; at + 46 <= dir.size();) {
        const unsigned char* e = dir.data() + at;
        if (Little(e, 4) != 0x02014b50) return false;
        const size_t name_size = Little(e + 28, 2);
        const size_t extra_size = Little(e + 30, 2);
        const size_t comment_size = Little(e + 32, 2);
        // The whole entry must lie inside the buffer before its name is copied out.
        if (at + 46 + name_size + extra_size + comment_size > dir.size()) return false;
        Member m;
        m.encrypted = (Little(e + 8, 2) & 1) != 0;
        m.method = static_cast<int>(Little(e + 10, 2));
        m.packed = Little(e + 20, 4);
        m.local_offset = Little(e + 42, 4);
        // When a name occurs twice, the later entry replaces the earlier one.
        members_[std::string(reinterpret_cast<const char*>(e + 46), name_size)] = m;
        at += 46 + name_size + extra_size + comment_size;
    }
    return true;
}

bool ZipPeek::ReadSmall(const std::string& name, size_t limit, std::string* bytes) const {
    const auto it = members_.find(name);
    if (it == members_.end()) return false;
    const Member& m = it->second;
    // Sizes that did not fit stand in a ZIP64 extra field: such a member is no small one.
    if (m.encrypted || (m.method != 0 && m.method != Z_DEFLATED) || m.packed == 0xFFFFFFFF ||
        m.local_offset == 0xFFFFFFFF)
        return false;
    // The file is opened anew for each call; nothing stays open between calls.
    File f(std::fopen(path_.c_str(), "rb"));
    std::vector<unsigned char> header, packed;
    if (!f || !ReadAt(f.get(), m.local_offset, 30, &header) ||
        Little(header.data(), 4) != 0x04034b50)
        return false;
    // The local header has its own name and extra lengths, and the extra field may differ from the
    // directory's, so the data's start is computed from here.
    const uint64_t data =
        m.local_offset + 30 + Little(header.data() + 26, 2) + Little(header.data() + 28, 2);
    // Only the packed bytes likely to be needed are read: for a limit of 100 and 5000 packed
    // bytes, 1124.
    const size_t take = static_cast<size_t>(std::min<uint64_t>(m.packed, limit + 1024));
    if (!ReadAt(f.get(), data, take, &packed)) return false;
    if (m.method == 0) {
        bytes->assign(reinterpret_cast<const char*>(packed.data()), std::min(take, limit));
        return true;
    }
    z_stream z{};
    // Negative window bits select raw deflate, as ZIP members carry no zlib header or checksum.
    if (inflateInit2(&z, -MAX_WBITS) != Z_OK) return false;
    std::vector<unsigned char> out(limit);
    z.next_in = packed.data();
    z.avail_in = static_cast<uInt>(packed.size());
    z.next_out = out.data();
    z.avail_out = static_cast<uInt>(out.size());
    const int status = inflate(&z, Z_FINISH);
    const size_t got = out.size() - z.avail_out;
    inflateEnd(&z);
    // Running out of output room or of the input cut above is expected here, so Z_BUF_ERROR counts
    // as success and whatever was unpacked is returned.
    if (status != Z_STREAM_END && status != Z_BUF_ERROR && status != Z_OK) return false;
    bytes->assign(reinterpret_cast<const char*>(out.data()), got);
    return true;
}
