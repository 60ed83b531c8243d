#pragma once

#include "speech/speech_plan.h"

/// Puts a Say step's text into the compatibility form the engines read as words (NFKC): a
/// ligature such as "ﬃ" becomes "ffi", fullwidth letters, superscripts and odd spaces their
/// plain forms. Each changed stretch stands for its own characters of the original text, so
/// word marks still land on what the user wrote.
void NormalizeSaidText(SpeechStep& step);
