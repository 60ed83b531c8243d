#pragma once

/// True when the toolkit's drawing contexts measure text one width per character, so that a
/// text control places its marks where the characters are drawn. The toolkit alone gives one
/// width per drawn cluster (a ligature, a letter with a combining mark, an emoji sequence),
/// which shifts every later character; the program replaces that measure (platform/gtk).
bool TextExtentsPerCharacter();
