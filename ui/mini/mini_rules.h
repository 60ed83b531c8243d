#pragma once

#include <wx/string.h>

class wxWindow;

/// The MiniBoard's speed after hotkey 14 (up) or 15 (down): one step, held within -10 ... 10.
int MiniSpeedAfterHotkey(int kind, int speed);
/// The MiniBoard's voice after hotkey 16: the next voice, staying on the last one (the main
/// window goes round to the first instead).
int MiniReaderAfterHotkey(int index, int voiceCount);

/// Keeps the hidden main window's speed bar and its "Speed" label in step with g_speed.
void SyncMainSpeedControls();
/// Keeps the hidden main window's speaker choice in step with g_readerindex.
void SyncMainSpeakerChoice();

/// Whether the MiniBoard stays above other windows ("MiniOnTop" in "FrmSet"; on unless "false").
bool MiniBoardKeepsAbove();
/// Stores the choice; the next MiniBoard and the open one follow it.
void StoreMiniBoardKeepsAbove(bool above);
