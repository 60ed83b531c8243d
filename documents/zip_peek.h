#pragma once

#include <cstddef>
#include <cstdint>
#include <map>
#include <string>

/// The member names of a ZIP container and the start of a small member, read straight from the
/// file: enough to tell an EPUB, ODT or DOCX by its contents without loading the ZIP library,
/// which only the document reader child needs.
class ZipPeek {
  public:
    /// False when the file cannot be read or holds no ZIP central directory.
    bool Open(const std::string& path);
    bool Has(const std::string& name) const { return members_.count(name) != 0; }
    /// Up to `limit` unpacked bytes of a stored or deflated member that is not encrypted; false
    /// when there is no such member or it cannot be read.
    bool ReadSmall(const std::string& name, size_t limit, std::string* bytes) const;

  private:
    struct Member {
        uint64_t local_offset = 0;
        uint64_t packed = 0;
        int method = 0;
        bool encrypted = false;
    };
    std::string path_;
    std::map<std::string, Member> members_;
};
