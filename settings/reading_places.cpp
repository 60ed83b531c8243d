#include "settings/reading_places.h"

#include <algorithm>
#include <cerrno>
#include <cstdint>
#include <cinttypes>
#include <cstdio>
#include <cstdlib>
#include <sys/stat.h>

#include "settings/atomic_file.h"

namespace {

const char kHeader[] = "parlance reading places 1";
// The last line: a file that lacks it was cut short and is not trusted.
const char kEnd[] = "end";

std::string Escape(const std::string& text) {
    std::string out;
    out.reserve(text.size());
    for (char c : text) {
        switch (c) {
            case '\\':
                out += "\\\\";
                break;
            case '\t':
                out += "\\t";
                break;
            case '\n':
                out += "\\n";
                break;
            case '\r':
                out += "\\r";
                break;
            default:
                out += c;
        }
    }
    return out;
}

bool Unescape(const std::string& text, std::string* out) {
    out->clear();
    for (size_t i = 0; i < text.size(); ++i) {
        if (text[i] != '\\') {
            *out += text[i];
            continue;
        }
        if (++i == text.size()) return false;
        switch (text[i]) {
            case '\\':
                *out += '\\';
                break;
            case 't':
                *out += '\t';
                break;
            case 'n':
                *out += '\n';
                break;
            case 'r':
                *out += '\r';
                break;
            default:
                return false;
        }
    }
    return true;
}

std::vector<std::string> Fields(const std::string& line) {
    std::vector<std::string> fields;
    size_t start = 0;
    for (;;) {
        const size_t tab = line.find('\t', start);
        fields.push_back(line.substr(start, tab == std::string::npos ? tab : tab - start));
        if (tab == std::string::npos) return fields;
        start = tab + 1;
    }
}

// Whole field, digits only (with `hex`, hexadecimal digits), no sign, no overflow.
bool Number(const std::string& field, bool hex, uint64_t* value) {
    if (field.empty() || field.size() > 20) return false;
    for (char c : field)
        if (!(c >= '0' && c <= '9') && !(hex && ((c >= 'a' && c <= 'f')))) return false;
    errno = 0;
    char* end = nullptr;
    *value = std::strtoull(field.c_str(), &end, hex ? 16 : 10);
    return errno == 0 && end && *end == '\0';
}

bool Position(const std::string& field, long* value) {
    uint64_t n = 0;
    if (!Number(field, false, &n) || n > static_cast<uint64_t>(INT32_MAX)) return false;
    *value = static_cast<long>(n);
    return true;
}

// At most `most` bytes, never splitting a UTF-8 character.
std::string CutName(const std::string& name, size_t most) {
    std::string out;
    for (char c : name) out += (c == '\n' || c == '\r' || c == '\t') ? ' ' : c;
    if (out.size() <= most) return out;
    size_t end = most;
    while (end > 0 && (static_cast<unsigned char>(out[end]) & 0xC0) == 0x80) --end;
    return out.substr(0, end);
}

}  // namespace

std::string ReadingPlaces::DefaultFile() {
    const std::string folder = UserStateFolder();
    return folder.empty() ? std::string() : folder + "/reading-places";
}

std::string ReadingPlaces::Format(const std::vector<Entry>& entries) {
    std::string out = std::string(kHeader) + "\n";
    char number[64];
    for (const Entry& e : entries) {
        std::snprintf(number, sizeof number, "\t%" PRIu64 "\t%016" PRIx64 "\t%ld\t%ld\n",
                      e.key.size, e.key.hash, e.place.pos, e.place.topLine);
        out += "D\t" + Escape(e.key.path) + number;
        for (const Bookmark& b : e.place.bookmarks) {
            std::snprintf(number, sizeof number, "B\t%ld\t", b.pos);
            out += number + Escape(b.name) + "\n";
        }
    }
    out += std::string(kEnd) + "\n";
    return out;
}

bool ReadingPlaces::Parse(const std::string& bytes, std::vector<Entry>* entries) {
    entries->clear();
    std::vector<Entry> read;
    size_t start = 0;
    bool header = false, ended = false;
    while (start < bytes.size()) {
        const size_t end = bytes.find('\n', start);
        if (end == std::string::npos || ended) return false;
        const std::string line = bytes.substr(start, end - start);
        start = end + 1;
        if (!header) {
            if (line != kHeader) return false;
            header = true;
            continue;
        }
        if (line == kEnd) {
            ended = true;
            continue;
        }
        const std::vector<std::string> f = Fields(line);
        if (f[0] == "D" && f.size() == 6) {
            Entry e;
            if (!Unescape(f[1], &e.key.path) || e.key.path.empty() ||
                !Number(f[2], false, &e.key.size) || f[3].size() != 16 ||
                !Number(f[3], true, &e.key.hash) || !Position(f[4], &e.place.pos) ||
                !Position(f[5], &e.place.topLine))
                return false;
            read.push_back(std::move(e));
        } else if (f[0] == "B" && f.size() == 3 && !read.empty()) {
            Bookmark b;
            if (!Position(f[1], &b.pos) || !Unescape(f[2], &b.name)) return false;
            read.back().place.bookmarks.push_back(std::move(b));
        } else {
            return false;
        }
    }
    if (!ended) return false;
    *entries = std::move(read);
    return true;
}

std::vector<ReadingPlaces::Entry> ReadingPlaces::Load() const {
    std::vector<Entry> entries;
    if (m_file.empty()) return entries;
    struct stat st;
    if (::stat(m_file.c_str(), &st) != 0 || !S_ISREG(st.st_mode) ||
        static_cast<uint64_t>(st.st_size) > kMostFileBytes)
        return entries;
    std::string bytes;
    if (!ReadWholeFile(m_file, bytes) || bytes.size() > kMostFileBytes) return entries;
    if (!Parse(bytes, &entries)) entries.clear();
    return entries;
}

bool ReadingPlaces::Find(const DocumentKey& key, ReadingPlace* place) const {
    for (Entry& e : Load()) {
        if (e.key.path != key.path) continue;
        if (e.key != key) return false;
        *place = std::move(e.place);
        return true;
    }
    return false;
}

bool ReadingPlaces::Keep(const DocumentKey& key, const ReadingPlace& place) const {
    if (m_file.empty() || key.path.empty()) return false;
    std::vector<Entry> entries = Load();
    Entry first{key, place};
    if (first.place.bookmarks.size() > kMostBookmarks) first.place.bookmarks.resize(kMostBookmarks);
    for (Bookmark& b : first.place.bookmarks) b.name = CutName(b.name, kMostNameBytes);
    std::vector<Entry> kept;
    kept.reserve(std::min(entries.size() + 1, kMostDocuments));
    kept.push_back(std::move(first));
    for (Entry& e : entries) {
        if (kept.size() >= kMostDocuments) break;
        if (e.key.path != key.path) kept.push_back(std::move(e));
    }
    return AtomicWriteFile(m_file, Format(kept));
}
