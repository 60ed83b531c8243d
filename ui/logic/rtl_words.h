#pragma once

#include <cstddef>
#include <vector>

/// A stretch of a UTF-8 text, in bytes.
struct ByteRun {
    int from = 0;
    int to = 0;
    bool operator==(const ByteRun& o) const { return from == o.from && to == o.to; }
};

/// Whether a UTF-8 character starting at `bytes` (with `length` bytes left) is a letter of a
/// right-to-left script: Hebrew, Arabic, Syriac, Thaana, N'Ko and their presentation forms.
bool IsRightToLeftAt(const unsigned char* bytes, size_t length);

/// The words (runs between blanks) of a UTF-8 text that hold a right-to-left letter. The editor
/// draws each of them on its own, so that its measured place is where it is drawn: laid out
/// together with their neighbours they would be reordered.
std::vector<ByteRun> RightToLeftWords(const char* utf8, size_t length);
