#include "platform/piper/piper_sentences.h"

namespace {

// Longer sentences are cut at a blank: Piper's memory and first-sample wait grow with them.
constexpr size_t kLongestPiece = 400;
// A first sentence shorter than this is made whole; a comma before this many code points does
// not end it.
constexpr size_t kQuickFirst = 60;
constexpr size_t kShortestQuick = 12;

bool IsBlank(char32_t c) {
    return c == U' ' || c == U'\t' || c == U'\n' || c == U'\r' || c == 0xa0;
}

bool ClosesSentence(char32_t c) {
    return c == U'.' || c == U'!' || c == U'?' || c == U';' || c == U':' || c == 0x2026 ||
           c == 0x3002;
}

}  // namespace

std::vector<size_t> PiperPieceEnds(const std::u32string& text, bool quick_start) {
    std::vector<size_t> ends;
    size_t from = 0;
    size_t last_blank = 0;
    size_t comma = 0;  // after the first comma of the first sentence, and the blank after it
    for (size_t i = 0; i < text.size(); ++i) {
        const char32_t c = text[i];
        size_t end = 0;
        if (c == U'\n') {
            end = i + 1;
        } else if (IsBlank(c) && i > from) {
            const char32_t before = text[i - 1];
            if (ClosesSentence(before)) end = i + 1;
            if (quick_start && ends.empty() && !comma && before == U',' &&
                i - from >= kShortestQuick)
                comma = i + 1;
            last_blank = i + 1;
        }
        if (!end && i + 1 - from > kLongestPiece && last_blank > from) end = last_blank;
        if (!end) continue;
        if (comma && end - from > kQuickFirst) end = comma;
        comma = 0;
        ends.push_back(end);
        from = end;
        last_blank = from;
        i = end - 1;
    }
    if (from < text.size()) {
        if (comma && text.size() - from > kQuickFirst) ends.push_back(comma);
        ends.push_back(text.size());
    }
    return ends;
}
