#pragma once

#include <functional>
#include <memory>
#include <string>

#include "documents/document_import.h"

struct zip;

/// A read-only view of a ZIP container (EPUB, ODT, DOCX) through libzip.
class ZipArchive {
  public:
    /// Ok, Unreadable (no such file), Damaged (not a ZIP archive) or Encrypted.
    static ImportStatus Open(const std::string& path, std::unique_ptr<ZipArchive>& archive);
    ~ZipArchive();
    ZipArchive(const ZipArchive&) = delete;
    ZipArchive& operator=(const ZipArchive&) = delete;

    bool Has(const std::string& name) const;
    /// Reads a member whole: Damaged when missing or corrupt, Encrypted when it needs a
    /// password, TooLarge past `limit` bytes unpacked (a ZIP bomb stops there).
    ImportStatus Read(const std::string& name, std::string& bytes,
                      size_t limit = size_t(256) << 20) const;
    /// The same, handing the member to `sink` piece by piece instead of holding it; a sink that
    /// returns false stops the reading (Cancelled).
    ImportStatus ReadPieces(const std::string& name,
                            const std::function<bool(const char* data, size_t size)>& sink,
                            size_t limit = size_t(256) << 20) const;

  private:
    explicit ZipArchive(zip* archive) : archive_(archive) {}
    zip* archive_;
};

/// A member name from a reference relative to `base` (a member's folder, ending in '/' or
/// empty): percent escapes decoded, a fragment dropped, "." and ".." resolved.
std::string ResolveMemberName(const std::string& base, const std::string& reference);
