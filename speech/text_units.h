#pragma once

#include <cstddef>
#include <string>
#include <vector>

/// What a reading is steered by.
enum class TextUnit { Sentence, Paragraph };

/// Where each sentence or paragraph of `text` starts (its first character that is not blank),
/// in ascending order. Paragraphs are kept apart by empty lines; a text without any empty line
/// has a paragraph per line. A sentence ends at a paragraph's end and after ".", "!", "?" or
/// "…" (with any closing quotes and brackets) followed by a blank, except after a title or
/// abbreviation ("Mr.", "e.g."), an initial ("J.") or before a small letter. A tag
/// ("\Pau=500\") is never cut and opens the sentence it stands before.
std::vector<size_t> UnitStarts(const std::u32string& text, TextUnit unit);

/// The start `steps` units on from the unit that holds `place` (back when negative), kept
/// within the first and the last of `starts`; `place` itself when `starts` is empty.
size_t StepUnits(const std::vector<size_t>& starts, size_t place, int steps);

/// The unit of `text` that holds `place`, without the blanks that end it: [*from, *to).
void UnitAround(const std::u32string& text, const std::vector<size_t>& starts, size_t place,
                size_t* from, size_t* to);
