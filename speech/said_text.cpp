/*
 * Rewrites the text of a Say step while its spans keep pointing at the original characters. Both
 * passes walk the old spans in order, hand stretches to a NormalStep as kept or replaced, and move
 * its text and spans back into the step once the walk is over. A span that is already a
 * replacement goes through whole, with its source range unchanged. The pause pass counts on the
 * NFKC pass having run before it: that turns a no-break space into a plain one and a fullwidth
 * comma into an ASCII one.
 */
#include "speech/said_text.h"

#include <unicode/errorcode.h>
#include <unicode/normalizer2.h>
#include <unicode/unistr.h>

#include <utility>

namespace {

// Below this nothing has a compatibility form or combines with what precedes it.
constexpr char32_t kFirstChanging = 0xa0;

// A char32_t can hold surrogates and values past U+10FFFF, which would not come back unchanged
// from the UTF-16 that ICU works in.
bool IsCodePoint(char32_t c) {
    return c <= 0x10ffff && !(c >= 0xd800 && c <= 0xdfff);
}

const icu::Normalizer2* Nfkc() {
    // Looked up once for the process; ICU owns the instance, so it is not deleted. A failed lookup
    // is remembered as null, and normalisation then stays off.
    static const icu::Normalizer2* nfkc = [] {
        UErrorCode status = U_ZERO_ERROR;
        const icu::Normalizer2* n = icu::Normalizer2::getNFKCInstance(status);
        return U_SUCCESS(status) ? n : nullptr;
    }();
    return nfkc;
}

bool NeedsLook(const std::u32string& text) {
    for (char32_t c : text)
        if (c >= kFirstChanging) return true;
    return false;
}

// The NFKC form of `part`; false when it cannot be normalised (not Unicode) and stays as it is.
bool Normalized(const icu::Normalizer2& nfkc, const char32_t* part, size_t length,
                std::u32string* out) {
    for (size_t i = 0; i < length; ++i)
        if (!IsCodePoint(part[i])) return false;
    const icu::UnicodeString in = icu::UnicodeString::fromUTF32(
        reinterpret_cast<const UChar32*>(part), static_cast<int32_t>(length));
    UErrorCode status = U_ZERO_ERROR;
    const icu::UnicodeString normal = nfkc.normalize(in, status);
    if (U_FAILURE(status)) return false;
    // Sized in code points, not UTF-16 units: a character past U+FFFF is two units in `normal` but
    // one here. There is no room for a terminator, which ICU reports as a warning, and U_SUCCESS
    // accepts warnings.
    out->assign(static_cast<size_t>(normal.countChar32()), U'\0');
    status = U_ZERO_ERROR;
    normal.toUTF32(reinterpret_cast<UChar32*>(&(*out)[0]), static_cast<int32_t>(out->size()),
                   status);
    return U_SUCCESS(status);
}

class NormalStep {
  public:
    void Keep(const char32_t* said, int length, int source) {
        if (length <= 0) return;
        if (!spans_.empty()) {
            SourceSpan& last = spans_.back();
            // Kept text that carries on where the last kept span ended in the source widens that
            // span: {0, 3, 10, 3} followed by 2 characters from source 13 becomes {0, 5, 10, 5}.
            if (!last.replaced && last.source + last.source_length == source) {
                text_.append(said, static_cast<size_t>(length));
                last.said_length += length;
                last.source_length += length;
                return;
            }
        }
        spans_.push_back({static_cast<int>(text_.size()), length, source, length, false});
        text_.append(said, static_cast<size_t>(length));
    }
    void Replace(const std::u32string& said, int source, int source_length) {
        if (said.empty()) return;
        spans_.push_back({static_cast<int>(text_.size()), static_cast<int>(said.size()), source,
                          source_length, true});
        text_ += said;
    }
    /// The said text so far.
    const std::u32string& Text() const { return text_; }
    void Into(SpeechStep& step) {
        step.text = std::move(text_);
        step.spans = std::move(spans_);
    }

  private:
    std::u32string text_;
    std::vector<SourceSpan> spans_;
};

// A stretch said as written: each piece that normalises on its own (from one boundary to the
// next) is kept where NFKC leaves it alone and stands for its own characters where it does not.
void NormalizeWritten(const icu::Normalizer2& nfkc, const char32_t* said, int length, int source,
                      NormalStep* out) {
    int kept_from = 0;
    int i = 0;
    std::u32string normal;
    while (i < length) {
        // Follows a piece to its end. In "cafe" + U+0301 + "s" the accent has no boundary before
        // it, so the piece at 3 is two characters long and becomes one; the calls are Keep of 3,
        // Replace of source 3 to 5, Keep of 1.
        int j = i + 1;
        bool plain = said[i] < kFirstChanging;
        while (j < length && said[j] >= kFirstChanging && IsCodePoint(said[j]) &&
               !nfkc.hasBoundaryBefore(static_cast<UChar32>(said[j]))) {
            plain = false;
            ++j;
        }
        if (!plain && Normalized(nfkc, said + i, static_cast<size_t>(j - i), &normal) &&
            normal.compare(0, normal.size(), said + i, static_cast<size_t>(j - i)) != 0) {
            out->Keep(said + kept_from, i - kept_from, source + kept_from);
            out->Replace(normal, source + i, j - i);
            kept_from = j;
        }
        i = j;
    }
    out->Keep(said + kept_from, length - kept_from, source + kept_from);
}

}  // namespace

void NormalizeSaidText(SpeechStep& step) {
    if (step.kind != SpeechStep::Kind::Say || !NeedsLook(step.text)) return;
    const icu::Normalizer2* nfkc = Nfkc();
    if (!nfkc) return;
    NormalStep out;
    std::u32string normal;
    for (const SourceSpan& span : step.spans) {
        const char32_t* said = step.text.data() + span.said;
        if (!span.replaced) {
            NormalizeWritten(*nfkc, said, span.said_length, span.source, &out);
            continue;
        }
        // A replacement is normalised in one go, since its source range cannot be divided among
        // its characters.
        if (!Normalized(*nfkc, said, static_cast<size_t>(span.said_length), &normal))
            normal.assign(said, static_cast<size_t>(span.said_length));
        out.Replace(normal, span.source, span.source_length);
    }
    out.Into(step);
}

namespace {

bool IsGap(char32_t c) {
    return c == U' ' || c == U'\t';
}

bool IsLineEnd(char32_t c) {
    return c == U'\n' || c == U'\r' || c == 0x2028 || c == 0x2029;
}

// Said already with a pause of its own before the line end.
bool EndsWithPause(const std::u32string& text) {
    size_t i = text.size();
    while (i > 0 && IsGap(text[i - 1])) --i;
    // Nothing said yet, or only blanks, counts as paused, so no comma is put before the first
    // word.
    if (i == 0) return true;
    const char32_t c = text[i - 1];
    return c == U'.' || c == U',' || c == U';' || c == U':' || c == U'!' || c == U'?' ||
           IsLineEnd(c);
}

}  // namespace

void PauseBetweenCells(SpeechStep& step) {
    if (step.kind != SpeechStep::Kind::Say || step.text.find(U'\t') == std::u32string::npos) return;
    const std::u32string& text = step.text;
    NormalStep out;
    bool row = false;  // the line said so far parts cells
    for (const SourceSpan& span : step.spans) {
        // Not searched for tabs or line ends, but `row` carries over it, so a replaced word does
        // not end the row.
        if (span.replaced) {
            out.Replace(
                text.substr(static_cast<size_t>(span.said), static_cast<size_t>(span.said_length)),
                span.source, span.source_length);
            continue;
        }
        int kept = span.said;
        const int end = span.said + span.said_length;
        auto keepUpTo = [&](int at) {
            out.Keep(text.data() + kept, at - kept, span.source + (kept - span.said));
            kept = at;
        };
        for (int i = span.said; i < end; ++i) {
            const char32_t c = text[static_cast<size_t>(i)];
            if (IsLineEnd(c)) {
                // For "a", tab, "b", line end, "c" the tab becomes ", " and the line end gets a
                // comma before it. In a CR LF pair the CR takes the comma and clears `row`, so the
                // LF adds none.
                if (row) {
                    keepUpTo(i);
                    if (!EndsWithPause(out.Text()))
                        out.Replace(std::u32string(U",") + c, span.source + (i - span.said), 1);
                    else
                        out.Keep(text.data() + i, 1, span.source + (i - span.said));
                    kept = i + 1;
                }
                row = false;
                continue;
            }
            if (!IsGap(c)) continue;
            // A run of blanks with a tab in it, between two words of the line.
            int j = i;
            bool tab = false;
            for (; j < end && IsGap(text[static_cast<size_t>(j)]); ++j)
                if (text[static_cast<size_t>(j)] == U'\t') tab = true;
            // Looks at the neighbours in the whole step text, not just this span, as a tab may
            // stand at a span's edge beside a replaced word.
            const bool between = i > 0 && !IsLineEnd(text[static_cast<size_t>(i - 1)]) &&
                                 j < static_cast<int>(text.size()) &&
                                 !IsLineEnd(text[static_cast<size_t>(j)]);
            if (tab && between) {
                keepUpTo(i);
                // Asks what has been said so far, so "Name:", tab, "x" gets a blank instead of a
                // second pause.
                if (EndsWithPause(out.Text()))
                    out.Replace(U" ", span.source + (i - span.said), j - i);
                else
                    out.Replace(U", ", span.source + (i - span.said), j - i);
                kept = j;
                row = true;
            }
            i = j - 1;
        }
        keepUpTo(end);
    }
    // Only now, as `text` refers to the step's own string until here.
    out.Into(step);
}
