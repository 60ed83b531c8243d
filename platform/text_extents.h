#pragma once

#include <string>

/// True when the toolkit's drawing contexts measure text one width per character, so that a
/// text control places its marks where the characters are drawn. The toolkit alone gives one
/// width per drawn cluster (a ligature, a letter with a combining mark, an emoji sequence),
/// which shifts every later character; the program replaces that measure (platform/gtk).
bool TextExtentsPerCharacter();

/// Whether the program's text measure took the toolkit's place; checked once, on the first call
/// (at start-up), and when it did not, said once on standard error: the toolkit's own is used.
bool CharacterExtentsReplaced();

/// Why the program's text measure cannot stand in for the toolkit's (empty when it can): the
/// toolkit's series differs from the one the program was built for, or the toolkit does not
/// call it (`bound` false).
std::string MeasureReplacementRefusal(int toolkitMajor, int toolkitMinor, bool bound);
