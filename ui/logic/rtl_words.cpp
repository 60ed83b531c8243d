/*
 * Finds the words of a UTF-8 text that hold right-to-left letters and reports them as byte ranges.
 * RightToLeftWords splits at ASCII blanks and passes lead bytes to IsRightToLeftAt until one in
 * the word matches.
 */
#include "ui/logic/rtl_words.h"

namespace {

bool IsBlank(unsigned char c) {
    return c == ' ' || c == '\t' || c == '\n' || c == '\r' || c == '\f' || c == '\v';
}

}  // namespace

bool IsRightToLeftAt(const unsigned char* b, size_t length) {
    // Lead byte 0xD6 already covers U+0580, hence the lower bound below. D7 90 gives 0x17 << 6 |
    // 0x10 = U+05D0.
    if (length >= 2 && b[0] >= 0xD6 && b[0] <= 0xDF) {
        // U+0590 ... U+07FF: Hebrew, Arabic, Syriac, Arabic Supplement, Thaana, N'Ko.
        const unsigned cp = ((b[0] & 0x1Fu) << 6) | (b[1] & 0x3Fu);
        return cp >= 0x0590;
    }
    if (length >= 3 && (b[0] & 0xF0) == 0xE0) {
        const unsigned cp = ((b[0] & 0x0Fu) << 12) | ((b[1] & 0x3Fu) << 6) | (b[2] & 0x3Fu);
        return (cp >= 0x0800 && cp <= 0x08FF)      // Samaritan, Mandaic, Arabic Extended
               || (cp >= 0xFB1D && cp <= 0xFDFF)   // Hebrew and Arabic presentation forms A
               || (cp >= 0xFE70 && cp <= 0xFEFF);  // Arabic presentation forms B
    }
    if (length >= 4 && b[0] == 0xF0) {
        const unsigned cp = ((b[1] & 0x3Fu) << 12) | ((b[2] & 0x3Fu) << 6) | (b[3] & 0x3Fu);
        return (cp >= 0x10800 && cp <= 0x10FFF) || (cp >= 0x1E800 && cp <= 0x1EFFF);
    }
    return false;
}

std::vector<ByteRun> RightToLeftWords(const char* utf8, size_t length) {
    std::vector<ByteRun> words;
    const auto* b = reinterpret_cast<const unsigned char*>(utf8);
    size_t i = 0;
    while (i < length) {
        while (i < length && IsBlank(b[i])) ++i;
        const size_t start = i;
        bool rightToLeft = false;
        while (i < length && !IsBlank(b[i])) {
            // Bytes below 0xC0 are ASCII or continuation bytes; the remaining length stops a
            // cut-off character from being read past the end.
            if (!rightToLeft && b[i] >= 0xC0) rightToLeft = IsRightToLeftAt(b + i, length - i);
            ++i;
        }
        // After trailing blanks the run is empty, but the flag is still false, so nothing is
        // added.
        if (rightToLeft) words.push_back({static_cast<int>(start), static_cast<int>(i)});
    }
    return words;
}
