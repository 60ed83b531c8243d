#pragma once

#include <cstddef>
#include <functional>
#include <string>
#include <vector>

/// A word as written and what to say in its place.
struct PronunciationRule {
    std::u32string find;
    std::u32string say;
};

/// Which of the text's own instructions a reading follows.
struct PlanOptions {
    bool pronunciations = true;  ///< say each listed word as its replacement
    bool tags = true;            ///< obey \Vce=Speaker=name\, \Pau=ms\ and \RSpd=pct\ tags
    /// Keep stretches of only blanks as steps (a plan built piece by piece drops them once
    /// the pieces are joined).
    bool keepBlankStretches = false;
};

/// A stretch of said text and the characters of the original text it stands for. A replacement
/// stands for its whole source word; any other stretch is the source character for character.
struct SourceSpan {
    int said = 0;
    int said_length = 0;
    int source = 0;
    int source_length = 0;
    bool replaced = false;
};

/// One thing a reading does, in order. Speech engines carry the steps out; windows only ever see
/// offsets of the original text, which each said text maps back to.
struct SpeechStep {
    enum class Kind { Say, Pause, Speed, Voice };
    Kind kind = Kind::Say;
    /// Say: the text to speak. Voice: the speaker's name as written.
    std::u32string text;
    /// Say: the pieces of `text` in order, covering it without gaps.
    std::vector<SourceSpan> spans;
    /// Pause: milliseconds of silence. Speed: percent of the reading's own speed.
    int value = 0;

    /// Say: the original characters [*start, *end) that said characters [pos, pos + len) stand
    /// for; false when they stand for none (past the end, or an empty replacement).
    bool ToSource(int pos, int len, int* start, int* end) const;
};

/// What a reading says, step by step.
struct SpeechPlan {
    std::vector<SpeechStep> steps;
};

/// Turns a text into its plan: well-formed tags become pauses, speed and voice changes (other
/// backslash text is spoken as written), and listed words are said as their replacements.
SpeechPlan BuildSpeechPlan(const std::u32string& text, const std::vector<PronunciationRule>& rules,
                           const PlanOptions& options);

/// The text said exactly as written, in one step.
SpeechPlan PlainSpeechPlan(std::u32string text);

/// The speed in percent in effect when step `index` begins.
int PlanSpeedAt(const SpeechPlan& plan, size_t index);
/// The voice in effect when step `index` begins: the name of the last voice step before it that
/// `known` accepts, or empty for the reading's own voice. A voice step before `user_voice_from`
/// (where the user chose a voice while reading) gives way to the user's choice.
std::u32string PlanVoiceAt(const SpeechPlan& plan, size_t index,
                           const std::function<bool(const std::u32string&)>& known,
                           long user_voice_from = -1);

/// Whether a later step says something: the last words of a reading close with a pause.
bool PlanSaysMoreAfter(const SpeechPlan& plan, size_t index);
