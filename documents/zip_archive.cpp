/*
 * Reads members out of a ZIP container through libzip and turns its errors into ImportStatus
 * values. Open hands out an object that owns the libzip handle, and the other methods look members
 * up through that handle by name. Read is a thin layer over ReadPieces, which does the checks on
 * encryption and size and the unpacking loop. ResolveMemberName stands apart from the handle: it
 * turns a reference found inside one member into a name that Has and Read can look up.
 */
#include "documents/zip_archive.h"

#include <zip.h>

#include <vector>

ImportStatus ZipArchive::Open(const std::string& path, std::unique_ptr<ZipArchive>& archive) {
    int error = 0;
    zip* z = zip_open(path.c_str(), ZIP_RDONLY, &error);
    // `archive` is assigned on success alone, so after a failure the caller's pointer is as it
    // was.
    if (!z) {
        switch (error) {
            case ZIP_ER_NOENT:
            case ZIP_ER_OPEN:
            case ZIP_ER_READ:
                return ImportStatus::Unreadable;
            default:
                return ImportStatus::Damaged;
        }
    }
    archive.reset(new ZipArchive(z));
    return ImportStatus::Ok;
}

ZipArchive::~ZipArchive() {
    // Closes the handle without writing anything back, unlike zip_close, which would commit
    // changes.
    zip_discard(archive_);
}

bool ZipArchive::Has(const std::string& name) const {
    return zip_name_locate(archive_, name.c_str(), 0) >= 0;
}

ImportStatus ZipArchive::Read(const std::string& name, std::string& bytes, size_t limit) const {
    bytes.clear();
    const ImportStatus status = ReadPieces(
        name,
        [&bytes](const char* data, size_t n) {
            bytes.append(data, n);
            return true;
        },
        limit);
    // A failure halfway leaves part of the member in `bytes`; it is dropped so that no caller
    // takes it for the whole.
    if (status != ImportStatus::Ok) bytes.clear();
    return status;
}

// The sink may already have received pieces when the result is not Ok, since damage can show up
// late in the data. A caller must discard them then.
ImportStatus ZipArchive::ReadPieces(const std::string& name,
                                    const std::function<bool(const char*, size_t)>& sink,
                                    size_t limit) const {
    const zip_int64_t index = zip_name_locate(archive_, name.c_str(), 0);
    if (index < 0) return ImportStatus::Damaged;
    zip_stat_t st;
    zip_stat_init(&st);
    if (zip_stat_index(archive_, zip_uint64_t(index), 0, &st) != 0) return ImportStatus::Damaged;
    if ((st.valid & ZIP_STAT_ENCRYPTION_METHOD) && st.encryption_method != ZIP_EM_NONE)
        return ImportStatus::Encrypted;
    // Refuses early when the directory already admits to too much, before anything is unpacked.
    if ((st.valid & ZIP_STAT_SIZE) && st.size > limit) return ImportStatus::TooLarge;
    zip_file_t* f = zip_fopen_index(archive_, zip_uint64_t(index), 0);
    if (!f) {
        const int code = zip_error_code_zip(zip_get_error(archive_));
        return code == ZIP_ER_NOPASSWD || code == ZIP_ER_WRONGPASSWD ? ImportStatus::Encrypted
                                                                     : ImportStatus::Damaged;
    }
    std::vector<char> buffer(64 * 1024);
    ImportStatus status = ImportStatus::Ok;
    size_t total = 0;
    for (;;) {
        // The declared size is not trusted: the count read is checked as it grows.
        const zip_int64_t n = zip_fread(f, buffer.data(), buffer.size());
        if (n < 0) {
            status = ImportStatus::Damaged;
            break;
        }
        if (n == 0) break;
        total += size_t(n);
        // Counted before the sink is called, so the sink is never given more than `limit` bytes in
        // all; exactly `limit` bytes still pass.
        if (total > limit) {
            status = ImportStatus::TooLarge;
            break;
        }
        if (!sink(buffer.data(), size_t(n))) {
            status = ImportStatus::Cancelled;
            break;
        }
    }
    zip_fclose(f);
    return status;
}

// With base "text/ch/" and reference "../img/a%20b.png#top" the fragment goes first, the escape
// becomes a space, and ".." removes "ch", giving "text/img/a b.png".
std::string ResolveMemberName(const std::string& base, const std::string& reference) {
    // Cut before decoding, so an escaped "%23" stays part of the name.
    std::string ref = reference.substr(0, reference.find('#'));
    std::string decoded;
    for (size_t i = 0; i < ref.size(); ++i) {
        auto hex = [](char c) -> int {
            if (c >= '0' && c <= '9') return c - '0';
            if (c >= 'a' && c <= 'f') return c - 'a' + 10;
            if (c >= 'A' && c <= 'F') return c - 'A' + 10;
            return -1;
        };
        // A percent sign without two hex digits after it is kept as it stands.
        if (ref[i] == '%' && i + 2 < ref.size() && hex(ref[i + 1]) >= 0 && hex(ref[i + 2]) >= 0) {
            decoded += static_cast<char>(hex(ref[i + 1]) * 16 + hex(ref[i + 2]));
            i += 2;
        } else {
            decoded += ref[i];
        }
    }
    // A leading slash means the container's root, so the base is left out.
    const std::string full =
        !decoded.empty() && decoded[0] == '/' ? decoded.substr(1) : base + decoded;
    std::vector<std::string> parts;
    size_t start = 0;
    while (start <= full.size()) {
        size_t slash = full.find('/', start);
        if (slash == std::string::npos) slash = full.size();
        const std::string part = full.substr(start, slash - start);
        if (part == "..") {
            // A ".." with nothing left to remove is ignored, so the result cannot climb above the
            // root.
            if (!parts.empty()) parts.pop_back();
        } else if (!part.empty() && part != ".") {
            parts.push_back(part);
        }
        start = slash + 1;
    }
    std::string out;
    for (const std::string& p : parts) out += (out.empty() ? "" : "/") + p;
    return out;
}
