#pragma once

#include "speech/speech_plan.h"

/// Puts a Say step's text into the compatibility form the engines read as words (NFKC): a
/// ligature such as "ﬃ" becomes "ffi", fullwidth letters, superscripts and odd spaces their
/// plain forms. Each changed stretch stands for its own characters of the original text, so
/// word marks still land on what the user wrote.
void NormalizeSaidText(SpeechStep& step);

/// The cells of a table row, words parted by tabs on one line, are said one at a time: a clause
/// pause between cells and at the end of the row (engines read a tab as a space and most a line
/// end as nothing). A tab that indents or ends a line says nothing, as before.
void PauseBetweenCells(SpeechStep& step);
