// Find and replace over any text, search text, replacement and start position: outcomes stay
// inside the text and agree with a plain scan.
#include <cstdint>
#include <cstring>
#include <string>

#include "tests/fuzz/fuzz_support.h"
#include "ui/logic/find_replace.h"

namespace {

// Non-overlapping occurrences, left to right, the way a reader would count them.
size_t CountOccurrences(const wxString& text, const wxString& what) {
    if (what.empty()) return 0;
    size_t count = 0;
    for (size_t at = 0; at + what.length() <= text.length();) {
        if (text.compare(at, what.length(), what) == 0) {
            ++count;
            at += what.length();
        } else {
            ++at;
        }
    }
    return count;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    // A start position, then text, search text and replacement separated by zero bytes.
    long start = 0;
    if (size >= 2) {
        int16_t raw;
        std::memcpy(&raw, data, 2);
        start = raw;
        data += 2;
        size -= 2;
    }
    std::string parts[3];
    FuzzSplit(data, size, parts, 3);
    const wxString text = FuzzText(parts[0]);
    const wxString what = FuzzText(parts[1]);
    const wxString with = FuzzText(parts[2]);
    const long length = static_cast<long>(text.length());

    const FindOutcome found = FindFrom(text, start, what);
    if (found.found) {
        FUZZ_CHECK(found.selectTo - found.selectFrom == static_cast<long>(what.length()));
        if (start >= 0 && start < length) {
            FUZZ_CHECK(found.selectFrom >= start && found.selectTo <= length);
            FUZZ_CHECK(text.Mid(found.selectFrom, what.length()) == what);
            // Nothing earlier from the start on.
            FUZZ_CHECK(text.Mid(start, found.selectTo - start - 1).Find(what) == wxNOT_FOUND ||
                       what.empty());
        } else {
            FUZZ_CHECK(what.empty());
        }
        FUZZ_CHECK(found.nextStart == found.selectTo);
    } else {
        FUZZ_CHECK(found.nextStart == 0 && !what.empty());
        if (start >= 0 && start < length) FUZZ_CHECK(text.Mid(start).Find(what) == wxNOT_FOUND);
    }

    const ReplaceOutcome replaced = ReplaceFrom(text, start, what, with);
    if (replaced.replaced) {
        FUZZ_CHECK(found.found && replaced.from == found.selectFrom &&
                   replaced.to == found.selectTo);
        FUZZ_CHECK(replaced.nextStart == replaced.from + static_cast<long>(with.length()));
    } else {
        FUZZ_CHECK(replaced.nextStart == start);
        FUZZ_CHECK(what.empty() || start < 0 || start >= length || !found.found);
    }

    size_t count = 12345;
    const wxString every = ReplaceEvery(text, what, with, &count);
    FUZZ_CHECK(count == CountOccurrences(text, what));
    FUZZ_CHECK(every.length() + count * what.length() == text.length() + count * with.length());
    if (count == 0) FUZZ_CHECK(every == text);
    // Replacing a text by itself changes nothing.
    FUZZ_CHECK(ReplaceEvery(text, what, what) == text);
    return 0;
}
