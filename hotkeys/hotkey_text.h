#pragma once

#include <wx/string.h>

/// Carbon modifier bits: the registration's modifier mask is the sum of the set ones.
constexpr unsigned kCmdKeyBit = 0x0100;
constexpr unsigned kShiftKeyBit = 0x0200;
constexpr unsigned kOptionKeyBit = 0x0800;
constexpr unsigned kControlKeyBit = 0x1000;

/// The A key's virtual code is 0, which the text form reserves for "no hotkey".
constexpr unsigned long kStoredAKey = 255;

/// Number of hotkey slots: the first six (1 ... 6), then the steps of a reading: sentence back
/// and on, paragraph back and on (7 ... 10), which hold no key until one is chosen.
constexpr int kHotKeySlots = 10;

/// Parses a stored hotkey text ("Shift+Ctrl+100"); key 0 when there is no hotkey.
void ReadHotKeyPar(const wxString& text, unsigned long& key, bool& shift, bool& command,
                   bool& control, bool& option);

/// The stored text of a combination: "Shift+", "Ctrl+", "Command+", "Option+", then the key.
wxString WriteHotKeyText(unsigned long key, bool shift, bool command, bool control, bool option);

/// Modifier mask handed to the platform (the sum of the bits above).
unsigned HotKeyModifierMask(bool shift, bool command, bool control, bool option);

/// Virtual key code handed to the platform: the stored 255 turns back into 0 (the A key).
unsigned long HotKeyPlatformCode(unsigned long storedKey);

/// Settings key of slot n ("HotKey1" ... "HotKey10").
wxString HotKeySettingsKey(int n);

/// The start-up fallback text of slot n ("Ctrl+100" ... "Ctrl+57"); empty for slots 7 ... 10.
wxString HotKeyDefaultText(int n);

/// One entry of the settings dialog's modifier list.
struct HotKeyModifierChoice {
    const char* text;
    bool shift;
    bool control;
    bool command;
    bool option;
};

/// One entry of the settings dialog's key list.
struct HotKeyKeyChoice {
    const char* text;
    unsigned long code;
};

constexpr int kModifierChoiceCount = 11;
constexpr int kKeyChoiceCount = 63;

/// The modifier list, "None" ... "Command+Option".
extern const HotKeyModifierChoice kModifierChoices[kModifierChoiceCount];
/// The key list, "Left" ... "/", with the stored key code of each.
extern const HotKeyKeyChoice kKeyChoices[kKeyChoiceCount];

/// Index of the modifier entry with exactly this set; 0 ("None") for a set not in the list.
int ModifierChoiceIndex(bool shift, bool command, bool control, bool option);
/// Index of the key entry storing this code; 0 ("Left") for a code not in the list.
int KeyChoiceIndex(unsigned long key);

/// A modifier entry as the user sees it: the stored words name Mac keys, shown here as the keys
/// they are on this system ("Command" as "Super", "Option" as "Alt").
wxString ModifierChoiceLabel(int index);

/// A stored hotkey text as the user sees it: "Ctrl+100" gives "Ctrl+F8", "Command+Option+96"
/// gives "Super+Alt+F5". Empty when the text holds no key of the key list.
wxString HotKeyDisplayText(const wxString& stored);

/// The text a dialog row stores for its two selections; an index outside its list (no
/// selection is -1) counts as no modifier, respectively key 0.
wxString HotKeyTextForChoices(int modifierIndex, int keyIndex);
