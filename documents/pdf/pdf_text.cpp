#include "documents/pdf/pdf_text.h"

namespace {

bool IsLetterByte(unsigned char c) {
    // Bytes of a multi-byte UTF-8 character are taken as letters: accented words hyphenate too.
    return (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') || c >= 0x80;
}

bool StartsLowercase(const std::string& s, size_t i) {
    if (i >= s.size()) return false;
    const auto c = static_cast<unsigned char>(s[i]);
    return (c >= 'a' && c <= 'z') || c >= 0xC0;
}

// The length of a hyphen ending `line` after a letter: "-", U+00AD or U+2010; 0 when none.
size_t TrailingHyphen(const std::string& line) {
    size_t len = 0;
    if (!line.empty() && line.back() == '-')
        len = 1;
    else if (line.size() >= 2 && line.compare(line.size() - 2, 2, "\xC2\xAD") == 0)
        len = 2;
    else if (line.size() >= 3 && line.compare(line.size() - 3, 3, "\xE2\x80\x90") == 0)
        len = 3;
    if (len == 0 || line.size() == len) return 0;
    return IsLetterByte(static_cast<unsigned char>(line[line.size() - len - 1])) ? len : 0;
}

}  // namespace

void AppendPdfPageText(const std::string& page, std::string& text) {
    std::string lines;
    lines.reserve(page.size());
    size_t i = 0;
    while (i < page.size()) {
        size_t end = page.find_first_of("\r\n\f", i);
        if (end == std::string::npos) end = page.size();
        std::string line = page.substr(i, end - i);
        while (!line.empty() && (line.back() == ' ' || line.back() == '\t')) line.pop_back();
        i = end;
        while (i < page.size() && (page[i] == '\r' || page[i] == '\f')) ++i;
        const bool newline = i < page.size() && page[i] == '\n';
        if (newline) ++i;
        size_t next = i;
        while (next < page.size() && page[next] == ' ') ++next;
        const size_t hyphen = TrailingHyphen(line);
        if (hyphen > 0 && StartsLowercase(page, next)) {
            line.resize(line.size() - hyphen);
            lines += line;
            i = next;
            continue;
        }
        // Empty lines stay as paragraph breaks, but never two in a row or at the start.
        if (line.empty() && (lines.empty() || (lines.size() >= 2 && lines.back() == '\n' &&
                                               lines[lines.size() - 2] == '\n')))
            continue;
        lines += line;
        lines += '\n';
    }
    // Trailing empty lines of the page do not count.
    while (lines.size() >= 2 && lines[lines.size() - 1] == '\n' && lines[lines.size() - 2] == '\n')
        lines.pop_back();
    const bool empty = lines.find_first_not_of(" \t\n") == std::string::npos;
    if (empty) return;
    if (!text.empty()) text += '\n';
    text += lines;
}
