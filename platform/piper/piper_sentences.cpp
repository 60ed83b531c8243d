#include "platform/piper/piper_sentences.h"

namespace {

// Longer sentences are cut at a blank: Piper's memory and first-sample wait grow with them.
constexpr size_t kLongestPiece = 400;
// Piper takes about 60 ms on two cores for each second of audio, and a second is about 16
// characters: a first piece of this many code points is heard in about 100 ms, and plays for
// longer than the next piece takes. A first sentence this short is made whole; a longer one
// ends at its first comma when that comes this soon.
constexpr size_t kQuickFirst = 40;
// Without a comma that soon, the first piece ends at the last blank before this.
constexpr size_t kQuickCut = 32;
constexpr size_t kShortestQuick = 12;

bool IsBlank(char32_t c) {
    return c == U' ' || c == U'\t' || c == U'\n' || c == U'\r' || c == 0xa0;
}

bool ClosesSentence(char32_t c) {
    return c == U'.' || c == U'!' || c == U'?' || c == U';' || c == U':' || c == 0x2026 ||
           c == 0x3002;
}

// Where a first piece ending at `end` is cut for a quick start: after its first comma that
// comes soon, else after the last blank before kQuickCut; `end` when it is short already.
size_t QuickEnd(const std::u32string& text, size_t end) {
    if (end <= kQuickFirst) return end;
    size_t blank = 0;
    for (size_t i = kShortestQuick; i < kQuickFirst && i + 1 < end; ++i) {
        if (!IsBlank(text[i])) continue;
        if (text[i - 1] == U',') return i + 1;
        if (i <= kQuickCut) blank = i + 1;
    }
    return blank ? blank : end;
}

}  // namespace

std::vector<size_t> PiperPieceEnds(const std::u32string& text, bool quick_start) {
    std::vector<size_t> ends;
    size_t from = 0;
    size_t last_blank = 0;
    for (size_t i = 0; i < text.size(); ++i) {
        const char32_t c = text[i];
        size_t end = 0;
        if (c == U'\n') {
            end = i + 1;
        } else if (IsBlank(c) && i > from) {
            if (ClosesSentence(text[i - 1])) end = i + 1;
            last_blank = i + 1;
        }
        if (!end && i + 1 - from > kLongestPiece && last_blank > from) end = last_blank;
        if (!end) continue;
        ends.push_back(end);
        from = end;
        last_blank = from;
        i = end - 1;
    }
    if (from < text.size()) ends.push_back(text.size());
    if (quick_start && !ends.empty()) {
        const size_t quick = QuickEnd(text, ends.front());
        if (quick < ends.front()) ends.insert(ends.begin(), quick);
    }
    return ends;
}
