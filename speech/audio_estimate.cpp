#include "speech/audio_estimate.h"

#include <algorithm>

namespace {

// Seconds a letter or digit takes at one word per minute, at least. espeak-ng and Flite take
// about 10 to 14 (15 ms a letter at 900 words a minute, 80 ms at 160); about half that leaves
// room for a voice that reads faster.
constexpr double kSecondsPerLetterAtOneWpm = 6.0;

// Characters surely said: ASCII letters and digits, and the letters of the scripts the voices
// read (Latin, Greek, Cyrillic and on to the Indic and Southeast Asian ones, kana, CJK, Hangul).
// Blanks, punctuation and symbols may be passed over.
bool SurelySaid(char32_t c) {
    if (c < 0x80) return (c >= '0' && c <= '9') || ((c | 0x20) >= 'a' && (c | 0x20) <= 'z');
    return (c >= 0xC0 && c <= 0x24F && c != 0xD7 && c != 0xF7) || (c >= 0x370 && c <= 0x1FFF) ||
           (c >= 0x3040 && c <= 0x9FFF) || (c >= 0xAC00 && c <= 0xD7AF);
}

}  // namespace

uint64_t LowestSampleEstimate(const SpeechPlan& plan, int wpm, int slowestWpm, int fastestWpm,
                              int sampleRate) {
    double samples = 0;
    int percent = 100;
    for (const SpeechStep& step : plan.steps) {
        switch (step.kind) {
            case SpeechStep::Kind::Speed:
                percent = step.value;
                break;
            case SpeechStep::Kind::Voice:
                break;
            case SpeechStep::Kind::Pause:
                samples += static_cast<double>(sampleRate) * step.value / 1000.0;
                break;
            case SpeechStep::Kind::Say: {
                const int pace = wpm > 0
                                     ? std::clamp(static_cast<int>(int64_t(wpm) * percent / 100),
                                                  slowestWpm, fastestWpm)
                                     : fastestWpm;
                const auto letters = std::count_if(step.text.begin(), step.text.end(), SurelySaid);
                samples +=
                    static_cast<double>(letters) * kSecondsPerLetterAtOneWpm * sampleRate / pace;
                break;
            }
        }
    }
    return static_cast<uint64_t>(samples);
}
