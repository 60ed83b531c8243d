/*
 * Judges lines of page text by their bytes alone and joins them into paragraphs. The page layout
 * code trims its runs here, uses the margin key and the page-number test to drop headers and
 * footers, and asks the start and end tests whether one line runs on into the next. The functions
 * share no state and need no order of calls. Non-ASCII text is handled through byte ranges,
 * without decoding characters.
 */
#include "documents/pdf/pdf_line_text.h"

#include <algorithm>
#include <cctype>

namespace {

std::string Lower(std::string s) {
    for (char& c : s) c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
    return s;
}

// False for an empty string, so callers need no separate check that something is left to test.
bool AllOf(const std::string& s, const char* set) {
    return !s.empty() && s.find_first_not_of(set) == std::string::npos;
}

}  // namespace

std::string Trimmed(const std::string& s) {
    size_t from = 0, to = s.size();
    while (from < to && std::isspace(static_cast<unsigned char>(s[from]))) ++from;
    while (to > from && std::isspace(static_cast<unsigned char>(s[to - 1]))) --to;
    return s.substr(from, to - from);
}

// Each run of digits becomes one "#" and white space vanishes, so "Page 9 of 340" and "page 10 of
// 340" both give "page#of#".
std::string MarginKey(const std::string& text) {
    std::string key;
    for (char c : Lower(text)) {
        if (std::isdigit(static_cast<unsigned char>(c))) {
            if (key.empty() || key.back() != '#') key += '#';
        } else if (!std::isspace(static_cast<unsigned char>(c))) {
            key += c;
        }
    }
    return key;
}

// Strips spaces, hyphens and brackets first, so "- Page 7 of 12 -" is tested as "7of12". The word
// "page" with nothing after it is not a number.
bool IsPageNumber(const std::string& text) {
    std::string s;
    for (char c : Lower(text))
        if (!std::isspace(static_cast<unsigned char>(c)) && c != '-' && c != '[' && c != ']' &&
            c != '(' && c != ')')
            s += c;
    if (s.rfind("page", 0) == 0) s = s.substr(4);
    // Only the letters and the length are tested; the numeral is not parsed.
    if (AllOf(s, "ivxlcdm")) return s.size() <= 7;
    size_t i = 0;
    while (i < s.size() && std::isdigit(static_cast<unsigned char>(s[i]))) ++i;
    if (i == 0 || i > 5) return false;
    if (i == s.size()) return true;
    std::string rest = s.substr(i);
    if (rest.rfind("of", 0) == 0)
        rest = rest.substr(2);
    else if (rest[0] == '/')
        rest = rest.substr(1);
    else
        return false;
    // A total must follow the separator: "7/" leaves an empty string and fails.
    return AllOf(rest, "0123456789") && rest.size() <= 5;
}

size_t TrailingHyphen(const std::string& line) {
    size_t len = 0;
    if (!line.empty() && line.back() == '-')
        len = 1;
    else if (line.size() >= 2 && line.compare(line.size() - 2, 2, "\xC2\xAD") == 0)
        len = 2;
    else if (line.size() >= 3 && line.compare(line.size() - 3, 3, "\xE2\x80\x90") == 0)
        len = 3;
    // A line that is nothing but a hyphen has no letter before it; returning here also keeps the
    // index below in range.
    if (len == 0 || line.size() == len) return 0;
    // Bytes of a multi-byte UTF-8 character are taken as letters: accented words hyphenate too.
    const auto c = static_cast<unsigned char>(line[line.size() - len - 1]);
    return ((c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') || c >= 0x80) ? len : 0;
}

bool StartsLowercase(const std::string& s) {
    if (s.empty()) return false;
    const auto c = static_cast<unsigned char>(s[0]);
    // Bytes from 0xC0 up begin a multi-byte character, whose case is not looked up: it counts as
    // lowercase.
    return (c >= 'a' && c <= 'z') || c >= 0xC0;
}

bool StartsListItem(const std::string& s) {
    static const char* const bullets[] = {"\xE2\x80\xA2",
                                          "\xE2\x97\xA6",
                                          "\xE2\x96\xAA",
                                          "\xE2\x80\xA3",
                                          "\xE2\x97\x8F",
                                          "\xE2\x96\xA0",
                                          "\xE2\x80\x93",
                                          "\xE2\x80\x94",
                                          "-",
                                          "*"};
    for (const char* b : bullets) {
        const size_t n = std::char_traits<char>::length(b);
        // The space is required, so "-5" or "*note" is no list item.
        if (s.compare(0, n, b) == 0 && s.size() > n && s[n] == ' ') return true;
    }
    // Stops after three characters: "12. " is a marker, but "2024. " is not, because a digit
    // stands where the dot should be.
    size_t i = 0;
    while (i < s.size() && i < 3 && std::isalnum(static_cast<unsigned char>(s[i]))) ++i;
    const bool numbered = i > 0 && std::all_of(s.begin(), s.begin() + static_cast<long>(i),
                                               [](char c) { return std::isdigit(c) != 0; });
    const bool lettered = i == 1;
    return (numbered || lettered) && i + 1 < s.size() && (s[i] == '.' || s[i] == ')') &&
           s[i + 1] == ' ';
}

bool EndsClosed(const std::string& s) {
    // Nothing can run on from no text, so the next line starts afresh.
    if (s.empty()) return true;
    const char c = s.back();
    return !(std::isalnum(static_cast<unsigned char>(c)) || c == ',' ||
             static_cast<unsigned char>(c) >= 0x80);
}

void AppendLine(std::string& paragraph, const std::string& line) {
    if (paragraph.empty()) {
        paragraph = line;
        return;
    }
    const size_t hyphen = TrailingHyphen(paragraph);
    // "exam-" and "ple" become "example", while "Anglo-" and "Saxon" keep the hyphen and get a
    // space.
    if (hyphen > 0 && StartsLowercase(line)) {
        paragraph.resize(paragraph.size() - hyphen);
        paragraph += line;
        return;
    }
    paragraph += ' ';
    paragraph += line;
}
