#pragma once

#include <wx/string.h>

/// Longest text handed to the speech channel at once, in characters.
constexpr long kReadingLimit = 400000;

/// What Play (and Save Audio) reads: the text and the editor position of its first character.
struct ReadingChoice {
    wxString text;
    long base = 0;
};

/// Picks the text to read from the editor's text, its selection (`selFrom` == `selTo` when there
/// is none) and its insertion point, all in characters: a selection that holds more than white
/// space, else the rest of the text from the insertion point if it holds more than white space,
/// else the whole text from 0.
ReadingChoice ChooseReadingText(const wxString& text, long selFrom, long selTo, long insertion);

/// Cuts a text to kReadingLimit characters; true when it was longer.
bool LimitReadingText(wxString& text);

/// Shows "The text is too large,will read a part of it!" for a text over kReadingLimit
/// characters and returns its first kReadingLimit characters; any other text unchanged.
wxString InitReading(wxString text);
/// The message InitReading shows for a text it cuts.
void WarnReadingCut();

/// Point size after one Zoom In step from `size`: 10 % more, at least one point, at most 72.
int ZoomInSize(int size);
/// Point size after one Zoom Out step from `size`: 10 % less, never below 5.
int ZoomOutSize(int size);

/// The path Save Audio writes: ".aiff" appended unless the path already ends in it (any case).
wxString WithAiffExtension(const wxString& path);

/// The editor's text at start-up, naming `playPauseKey` (as shown to the user, "Ctrl+F8"); an
/// empty key points to the settings instead.
wxString WelcomeTextFor(const wxString& playPauseKey);
/// The start-up text for the Play/Pause hotkey held in the settings.
wxString WelcomeText();
