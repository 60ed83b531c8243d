/*
 * Turns the words reported while an engine speaks into a file into SRT or LRC text.
 * WordTimeline::Report builds a list of timed words, and BuildSubtitles cuts that list into
 * sentences by the characters between neighbouring words, then writes a cue or line for each. Word
 * positions index the text directly, so BuildSubtitles needs the same text the timeline was made
 * with. An empty word list gives an empty string.
 */
#include "speech/subtitles.h"

#include <algorithm>
#include <cstdio>
#include "platform/utf8.h"

namespace {

bool IsSpace(char32_t c) {
    return c == ' ' || c == '\t' || c == '\n' || c == '\r' || c == 0xA0 || c == 0x2028 ||
           c == 0x2029;
}

// The text from `from` to `to` on one line: every run of white space one space.
std::string OneLine(const std::u32string& text, size_t from, size_t to) {
    std::string out;
    bool space = false;
    for (size_t i = from; i < to && i < text.size(); ++i) {
        if (IsSpace(text[i])) {
            // Held back until another character follows, so white space at either end leaves
            // nothing.
            space = !out.empty();
            continue;
        }
        if (space) out += ' ';
        space = false;
        AppendUtf8(out, text[i]);
    }
    return out;
}

// Where the text after a word stops belonging to it: its closing punctuation and quotes.
size_t WordTail(const std::u32string& text, size_t end) {
    while (end < text.size() && !IsSpace(text[end])) ++end;
    return end;
}

// Whether a sentence ends between the end of one word and the start of the next.
bool EndsSentence(const std::u32string& text, size_t from, size_t to) {
    for (size_t i = from; i < to && i < text.size(); ++i) {
        const char32_t c = text[i];
        if (c == '.' || c == '!' || c == '?' || c == 0x2026 || c == '\n' || c == 0x2029)
            return true;
    }
    return false;
}

std::string SrtTime(int64_t sample, int rate) {
    // Rounded down: sample 100000 at 44100 Hz is 2267 ms, written 00:00:02,267.
    const int64_t ms = sample * 1000 / rate;
    char buf[32];
    std::snprintf(buf, sizeof buf, "%02lld:%02lld:%02lld,%03lld",
                  static_cast<long long>(ms / 3600000), static_cast<long long>(ms / 60000 % 60),
                  static_cast<long long>(ms / 1000 % 60), static_cast<long long>(ms % 1000));
    return buf;
}

std::string LrcTime(int64_t sample, int rate) {
    const int64_t cs = sample * 100 / rate;
    char buf[32];
    // Minutes have no hour field to carry into and run past 59: 65 minutes is 65:00.00.
    std::snprintf(buf, sizeof buf, "%02lld:%02lld.%02lld", static_cast<long long>(cs / 6000),
                  static_cast<long long>(cs / 100 % 60), static_cast<long long>(cs % 100));
    return buf;
}

struct Sentence {
    // `last` is inclusive, so a sentence of one word has both equal.
    size_t first = 0, last = 0;  // word indices
};

}  // namespace

void WordTimeline::Report(int position, int length, int64_t sample) {
    WordSpan span;
    std::vector<WordSpan> passed;
    if (!snapper_.Snap(position, length, &span, &passed)) return;
    // A report with an earlier sample than the one before is moved up to it, so times never run
    // backwards and the clamp below has a valid range.
    const int64_t at = std::max(last_at_, sample);
    for (const WordSpan& p : passed) {
        // Interpolated by position: with the last word at 0 and sample 1000, and this one at 10
        // and sample 3000, a passed word at 4 gets 1000 + 2000 * 4 / 10 = 1800. The lower bound of
        // 1 avoids dividing by zero when the position has not moved on.
        const int64_t share = last_at_ + (at - last_at_) * std::max(0, p.start - last_pos_) /
                                             std::max(1, span.start - last_pos_);
        words_.push_back({p.start, p.length, std::clamp(share, last_at_, at)});
    }
    words_.push_back({span.start, span.length, at});
    last_at_ = at;
    last_pos_ = span.start;
}

std::string BuildSubtitles(SubtitleKind kind, const std::u32string& text,
                           const std::vector<TimedWord>& words, int64_t totalSamples,
                           int sampleRate) {
    std::vector<Sentence> sentences;
    for (size_t i = 0; i < words.size(); ++i) {
        // The empty test comes first, so words[i - 1] is not read for the first word.
        if (sentences.empty() ||
            EndsSentence(text, size_t(words[i - 1].start) + size_t(words[i - 1].length),
                         size_t(words[i].start)))
            sentences.push_back({i, i});
        else
            sentences.back().last = i;
    }
    std::string out;
    for (size_t s = 0; s < sentences.size(); ++s) {
        const TimedWord& first = words[sentences[s].first];
        const TimedWord& last = words[sentences[s].last];
        const int64_t begin = first.sample;
        const int64_t end = s + 1 < sentences.size() ? words[sentences[s + 1].first].sample
                                                     : std::max(totalSamples, begin);
        const size_t textEnd = WordTail(text, size_t(last.start) + size_t(last.length));
        if (kind == SubtitleKind::Srt) {
            out += std::to_string(s + 1) + "\n" + SrtTime(begin, sampleRate) + " --> " +
                   SrtTime(end, sampleRate) + "\n" + OneLine(text, size_t(first.start), textEnd) +
                   "\n\n";
            continue;
        }
        out += "[" + LrcTime(begin, sampleRate) + "]";
        for (size_t w = sentences[s].first; w <= sentences[s].last; ++w) {
            const size_t from = size_t(words[w].start);
            // A piece runs up to the next word, so an opening quote before that word is written
            // with this one.
            const size_t to = w < sentences[s].last ? size_t(words[w + 1].start) : textEnd;
            std::string piece = OneLine(text, from, to);
            // OneLine drops the space at the end of a piece; without it back, the words would run
            // together.
            if (w < sentences[s].last && to > from && IsSpace(text[to - 1])) piece += ' ';
            out += "<" + LrcTime(words[w].sample, sampleRate) + ">" + piece;
        }
        out += "\n";
    }
    return out;
}

std::string SubtitlePathFor(const std::string& audioPath, SubtitleKind kind) {
    const size_t slash = audioPath.rfind('/');
    const size_t dot = audioPath.rfind('.');
    // A dot in a folder name, or one that starts the file name after a slash, is no extension:
    // "a.b/talk" gives "a.b/talk.srt".
    const std::string stem =
        dot != std::string::npos && (slash == std::string::npos || dot > slash + 1)
            ? audioPath.substr(0, dot)
            : audioPath;
    return stem + (kind == SubtitleKind::Srt ? ".srt" : ".lrc");
}
