#include "settings/document_key.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <climits>
#include <cstdlib>
#include <vector>

namespace {

// FNV-1a: the same value on every machine and build, unlike std::hash.
constexpr uint64_t kFnvOffset = 1469598103934665603ULL;
constexpr uint64_t kFnvPrime = 1099511628211ULL;

uint64_t Mix(uint64_t hash, const char* bytes, size_t length) {
    for (size_t i = 0; i < length; ++i) {
        hash ^= static_cast<unsigned char>(bytes[i]);
        hash *= kFnvPrime;
    }
    return hash;
}

bool ReadAt(int fd, off_t offset, size_t length, std::vector<char>& out) {
    out.resize(length);
    size_t done = 0;
    while (done < length) {
        const ssize_t n = ::pread(fd, out.data() + done, length - done, offset + done);
        if (n < 0 && errno == EINTR) continue;
        if (n <= 0) return false;
        done += static_cast<size_t>(n);
    }
    return true;
}

std::string Absolute(const std::string& path) {
    if (!path.empty() && path[0] == '/') return path;
    char here[PATH_MAX];
    if (!::getcwd(here, sizeof here)) return path;
    return std::string(here) + "/" + path;
}

}  // namespace

bool DocumentKeyOf(const std::string& path, DocumentKey* key) {
    // O_NONBLOCK: a named pipe put where the document was must not hold the window.
    const int fd = ::open(path.c_str(), O_RDONLY | O_CLOEXEC | O_NONBLOCK);
    if (fd < 0) return false;
    struct stat st;
    bool ok = ::fstat(fd, &st) == 0 && S_ISREG(st.st_mode);
    std::vector<char> block;
    uint64_t hash = kFnvOffset;
    if (ok) {
        const uint64_t size = static_cast<uint64_t>(st.st_size);
        const size_t head = static_cast<size_t>(std::min<uint64_t>(size, kKeyEdgeBytes));
        ok = ReadAt(fd, 0, head, block);
        hash = Mix(hash, block.data(), block.size());
        // The tail, without the bytes the head already covered.
        const uint64_t tailStart =
            std::max<uint64_t>(head, size > kKeyEdgeBytes ? size - kKeyEdgeBytes : 0);
        if (ok && tailStart < size) {
            ok = ReadAt(fd, static_cast<off_t>(tailStart), static_cast<size_t>(size - tailStart),
                        block);
            hash = Mix(hash, block.data(), block.size());
        }
        key->size = size;
    }
    ::close(fd);
    if (!ok) return false;
    key->path = Absolute(path);
    key->hash = hash;
    return true;
}
