#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "platform/speech_engine.h"
#include "speech/speech_plan.h"
#include "speech/subtitles.h"

/// What subtitles are timed on: the Say steps' texts joined by spaces (empty without
/// subtitles), and where each step's text begins in it (0 for the other steps).
struct SaidText {
    std::u32string text;
    std::vector<int> at;
};
SaidText JoinSaidText(const SpeechPlan& plan, bool subtitles);

/// Whether write flags ask for subtitles.
inline bool WantsSubtitles(int flags) {
    return (flags & (kWriteSubtitlesSrt | kWriteSubtitlesLrc)) != 0;
}

/// Hands `milliseconds` of silence at `sample_rate` to `chunk`; false when it stopped taking it.
bool SaySilence(int sample_rate, int milliseconds, const SpeechEngine::ChunkFunction& chunk);

/// Writes the subtitles `flags` ask for beside the complete audio file at `audio_path`, whole
/// through a temporary name, so the subtitles' path never holds half of them.
void WriteSubtitlesBeside(const std::string& audio_path, int flags, const std::u32string& said,
                          const std::vector<TimedWord>& words, int64_t samples, int sample_rate);
