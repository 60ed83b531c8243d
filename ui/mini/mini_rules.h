#pragma once

#include <wx/string.h>

class wxWindow;

/// Longest text handed to the speech channel.
constexpr size_t kMaxReadingChars = 400000;

/// The MiniBoard's speed after hotkey 14 (up) or 15 (down): one step, held within -10 ... 10.
int MiniSpeedAfterHotkey(int kind, int speed);
/// The MiniBoard's voice after hotkey 16: the next voice, staying on the last one (the main
/// window goes round to the first instead).
int MiniReaderAfterHotkey(int index, int voiceCount);

/// The output path of an audio export: ".aiff" appended unless the path already ends in it
/// (in any case); paths shorter than 6 characters always get it.
wxString AiffPathFor(const wxString& path);

/// The text limited to kMaxReadingChars, saying so in a message when it is cut. Stands in for
/// the main window's InitReading, whose rule and message it repeats.
wxString LimitReadingText(const wxString& text);

/// The main window, or null; seen as a plain window, so callers need not know its class.
wxWindow* MainWindow();

/// Keeps the hidden main window's speed bar and its "Speed" label in step with g_speed.
void SyncMainSpeedControls();
/// Keeps the hidden main window's speaker choice in step with g_readerindex.
void SyncMainSpeakerChoice();
