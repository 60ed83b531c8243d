#pragma once

#include <cstddef>
#include <string>
#include <vector>

/// Where the pieces Piper is handed one at a time end, in order; the last is text.size()
/// (none for an empty text).
/// Piper makes a whole piece before its first sample and phonemizes all it is given first, so
/// pieces are sentences, and a long one is cut at a blank. With `quick_start` a long first
/// sentence ends at its first comma when that comes soon, else after its first few words, so
/// that the first sound comes soon.
std::vector<size_t> PiperPieceEnds(const std::u32string& text, bool quick_start);
