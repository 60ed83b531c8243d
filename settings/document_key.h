#pragma once

#include <cstdint>
#include <string>

/// What tells one version of a file from another without reading all of it: its path, its
/// size and a hash of its first and last 64 KB. An edited, replaced or truncated file almost
/// always gets another key; a file of hundreds of megabytes costs two reads of 64 KB.
struct DocumentKey {
    std::string path;  ///< absolute, as the file system spells it
    uint64_t size = 0;
    uint64_t hash = 0;

    bool operator==(const DocumentKey& other) const {
        return path == other.path && size == other.size && hash == other.hash;
    }
    bool operator!=(const DocumentKey& other) const { return !(*this == other); }
};

/// Bytes hashed at each end of the file.
constexpr size_t kKeyEdgeBytes = 64 * 1024;

/// The key of the regular file at `path` (made absolute); false when it cannot be read.
bool DocumentKeyOf(const std::string& path, DocumentKey* key);
