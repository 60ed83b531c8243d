/*
 * Joins a plan's Say steps into the text that subtitles are timed on, feeds silence out in chunks,
 * and puts finished subtitle files in place by rename.
 */
#include "speech/plan_audio.h"

#include <algorithm>
#include <cstdio>

namespace {

bool WriteFileInPlace(const std::string& path, const std::string& bytes) {
    const std::string temp = path + ".part";
    FILE* f = std::fopen(temp.c_str(), "wb");
    if (!f) return false;
    bool ok = std::fwrite(bytes.data(), 1, bytes.size(), f) == bytes.size();
    // Closing flushes buffered bytes, so a full disk may show only here; it runs even after a
    // short write.
    ok = std::fclose(f) == 0 && ok;
    if (ok) ok = std::rename(temp.c_str(), path.c_str()) == 0;
    if (!ok) std::remove(temp.c_str());
    return ok;
}

}  // namespace

SaidText JoinSaidText(const SpeechPlan& plan, bool subtitles) {
    SaidText said;
    said.at.assign(plan.steps.size(), 0);
    for (size_t i = 0; i < plan.steps.size(); ++i) {
        if (plan.steps[i].kind != SpeechStep::Kind::Say) continue;
        // "Hi", a pause and "you" give "Hi you" with offsets 0, 0, 3; the space goes in before the
        // offset is taken.
        if (subtitles && !said.text.empty()) said.text += U' ';
        said.at[i] = static_cast<int>(said.text.size());
        if (subtitles) said.text += plan.steps[i].text;
    }
    return said;
}

bool SaySilence(int sample_rate, int milliseconds, const SpeechEngine::ChunkFunction& chunk) {
    static const std::vector<short> zeros(4096, 0);
    // 64-bit, as rate times milliseconds can pass an int. 22050 Hz for 500 ms is 11025 samples:
    // 4096, 4096, 2833.
    for (int64_t left = static_cast<int64_t>(sample_rate) * milliseconds / 1000; left > 0;) {
        const int count = static_cast<int>(std::min<int64_t>(left, zeros.size()));
        if (!chunk(zeros.data(), count, {})) return false;
        left -= count;
    }
    return true;
}

void WriteSubtitlesBeside(const std::string& audio_path, int flags, const std::u32string& said,
                          const std::vector<TimedWord>& words, int64_t samples, int sample_rate) {
    // Lrc wins when both flags are set.
    const SubtitleKind kind = (flags & kWriteSubtitlesLrc) ? SubtitleKind::Lrc : SubtitleKind::Srt;
    WriteFileInPlace(SubtitlePathFor(audio_path, kind),
                     BuildSubtitles(kind, said, words, samples, sample_rate));
}
