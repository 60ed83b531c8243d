#pragma once

/// The two reading switches of the settings file, group "ReadSet": "UsePronunciationList" (say
/// listed words as their replacements) and "ObeyTags" (obey speaker, silence and speed tags).
/// Read at every reading, so a change counts from the next one; a missing key means on.
bool ReadUsePronunciationList();
bool ReadObeyTags();
void WriteUsePronunciationList(bool on);
void WriteObeyTags(bool on);

/// "TintSentence" in group "ReadSet": tint the sentence being spoken besides the marked word;
/// off unless stored as "true". Read at every reading.
bool ReadTintSentence();
void WriteTintSentence(bool on);
