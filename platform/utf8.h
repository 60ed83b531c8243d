#pragma once

#include <string>

/// Appends one code point in UTF-8; a surrogate or a value past U+10FFFF, which UTF-8 cannot
/// carry, becomes U+FFFD.
inline void AppendUtf8(std::string& out, char32_t c) {
    if (c > 0x10FFFF || (c >= 0xD800 && c <= 0xDFFF)) c = 0xFFFD;
    if (c < 0x80) {
        out += static_cast<char>(c);
    } else if (c < 0x800) {
        out += static_cast<char>(0xC0 | (c >> 6));
        out += static_cast<char>(0x80 | (c & 0x3F));
    } else if (c < 0x10000) {
        out += static_cast<char>(0xE0 | (c >> 12));
        out += static_cast<char>(0x80 | ((c >> 6) & 0x3F));
        out += static_cast<char>(0x80 | (c & 0x3F));
    } else {
        out += static_cast<char>(0xF0 | (c >> 18));
        out += static_cast<char>(0x80 | ((c >> 12) & 0x3F));
        out += static_cast<char>(0x80 | ((c >> 6) & 0x3F));
        out += static_cast<char>(0x80 | (c & 0x3F));
    }
}

/// A whole text of code points in UTF-8.
inline std::string ToUtf8(const std::u32string& text) {
    std::string out;
    out.reserve(text.size() + text.size() / 8);
    for (char32_t c : text) AppendUtf8(out, c);
    return out;
}
