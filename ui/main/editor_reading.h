#pragma once

#include "ui/common/reading_text.h"

class EditorBox;

/// What Play and Save Audio read, taken from the editor by the rules of ChooseReadingText and
/// cut to kReadingLimit characters, without copying any more of the text than that: a long
/// document costs no more than its first 400,000 characters from the start point. `cut` tells
/// whether the text went on past the limit.
ReadingChoice ChooseFromEditor(EditorBox* editor, bool* cut);
