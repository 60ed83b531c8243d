#pragma once

#include <vector>

// Where words begin to be heard in recorded or written speech, for the tests that hold a voice's
// word marks to its sound.
//
// A word's audible start is the first moment of its own sound: where sound rises out of a pause
// and runs on into the word's voicing. A breath before a word is sound, but unvoiced and parted
// from the word by silence, so it is no word's start; nor is the release of a stop consonant that
// ends a word after its closure (a short unvoiced burst with a pause after it). Both leave the
// pause going on.

/// How SpeechOnsets tells a pause and a word's sound apart.
struct OnsetRules {
    double pauseSeconds = 0.15;  ///< the least quiet before a word's start
    double quietDb = -35.0;      ///< a frame below this, against the loudest frame, is quiet
};

/// The first sample of each word heard after a pause in `samples` (`rate` samples a second),
/// the start of the samples counting as after a pause.
std::vector<long> SpeechOnsets(const std::vector<float>& samples, int rate,
                               const OnsetRules& rules = OnsetRules());

/// What to add to the marks' times (seconds, in order) to reach the sound's: the first mark is
/// lined up with the onset (seconds) that lines up the most marks within 30 ms, as marks and
/// sound need not share a clock's zero. False when no onset lines up a mark.
bool LineUpMarks(const std::vector<double>& marks, const std::vector<double>& onsets,
                 double* offset);

/// The onset nearest to `t` less `t`; a huge number without onsets.
double NearestOnset(double t, const std::vector<double>& onsets);

/// How far each mark is from the onset nearest to it once the marks are lined up with the
/// sound (LineUpMarks). Empty when no onset lines up a mark.
std::vector<double> MarkErrors(const std::vector<double>& marks, const std::vector<double>& onsets);
