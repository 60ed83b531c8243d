#pragma once

/// The X keysym of a Macintosh virtual key code (ANSI layout; the A key is 0) for the keys the
/// settings dialog offers: arrows, F1-F12, letters, digits and eleven punctuation keys.
/// 0 (NoSymbol) for any other code, such as the modifier keys 55, 56, 57 or the unused 102.
unsigned long MacKeyCodeToKeysym(unsigned long macKeyCode);

/// X modifier state for Carbon modifier bits: Control, Shift, Option as Alt (Mod1) and
/// Command as Super (Mod4). Other bits are ignored.
unsigned CarbonModifiersToX(unsigned carbonModifiers);
