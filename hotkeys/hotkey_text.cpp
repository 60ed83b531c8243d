/*
 * Converts hot keys between their stored text, such as "Shift+Ctrl+122", the flags and key number
 * used in code, the rows of two choice tables, and the words shown to the user. ReadHotKeyPar and
 * WriteHotKeyText are the two directions of the stored form. The choice functions map flags and
 * keys to table rows and back, and HotKeyDisplayText parses stored text to give readable words.
 * Key 0 means that no key is set, which is why the A key has a stored number of its own.
 */
#include "hotkeys/hotkey_text.h"

namespace {

// The part after the last "+" counts the way strtoul reads it: its leading digits only.
unsigned long LeadingUnsigned(const wxString& text) {
    // strtoul skips leading white space and accepts a sign; a minus negates modulo 2^N.
    size_t i = 0;
    // Spelled out by character, so the result does not depend on the locale.
    while (i < text.length() && (text[i] == ' ' || text[i] == '\t' || text[i] == '\n' ||
                                 text[i] == '\r' || text[i] == '\f' || text[i] == '\v'))
        ++i;
    bool negative = false;
    if (i < text.length() && (text[i] == '+' || text[i] == '-')) {
        negative = text[i] == '-';
        ++i;
    }
    unsigned long value = 0;
    bool overflow = false;
    for (; i < text.length() && text[i] >= '0' && text[i] <= '9'; ++i) {
        const unsigned long digit = static_cast<unsigned long>(text[i].GetValue() - '0');
        // Tests before multiplying whether value * 10 + digit would pass the largest unsigned
        // long. The loop still runs on; the flag alone decides the result.
        if (value > (static_cast<unsigned long>(-1) - digit) / 10) overflow = true;
        value = value * 10 + digit;
    }
    // Overflow wins over the sign, as in strtoul: the largest value is returned, not negated.
    if (overflow) return static_cast<unsigned long>(-1);
    return negative ? static_cast<unsigned long>(0) - value : value;
}

}  // namespace

// Rows are addressed by position, and row 0 is also the fallback of ModifierChoiceIndex, so "None"
// has to stay first. These words are for display: the stored form writes "Ctrl" where this table
// has "Control".
const HotKeyModifierChoice kModifierChoices[kModifierChoiceCount] = {
    // text, shift, control, command, option
    {"None", false, false, false, false},          {"Shift", true, false, false, false},
    {"Control", false, true, false, false},        {"Command", false, false, true, false},
    {"Option", false, false, false, true},         {"Shift+Control", true, true, false, false},
    {"Shift+Command", true, false, true, false},   {"Shift+Option", true, false, false, true},
    {"Control+Command", false, true, true, false}, {"Control+Option", false, true, false, true},
    {"Command+Option", false, false, true, true},
};

// Macintosh virtual key codes of the ANSI layout; the A key is stored as 255.
const HotKeyKeyChoice kKeyChoices[kKeyChoiceCount] = {
    {"Left", 123}, {"Up", 126},  {"Right", 124}, {"Down", 125}, {"F1", 122}, {"F2", 120},
    {"F3", 99},    {"F4", 118},  {"F5", 96},     {"F6", 97},    {"F7", 98},  {"F8", 100},
    {"F9", 101},   {"F10", 109}, {"F11", 103},   {"F12", 111},  {"A", 255},  {"B", 11},
    {"C", 8},      {"D", 2},     {"E", 14},      {"F", 3},      {"G", 5},    {"H", 4},
    {"I", 34},     {"J", 38},    {"K", 40},      {"L", 37},     {"M", 46},   {"N", 45},
    {"O", 31},     {"P", 35},    {"Q", 12},      {"R", 15},     {"S", 1},    {"T", 17},
    {"U", 32},     {"V", 9},     {"W", 13},      {"X", 7},      {"Y", 16},   {"Z", 6},
    {"1", 18},     {"2", 19},    {"3", 20},      {"4", 21},     {"5", 23},   {"6", 22},
    {"7", 26},     {"8", 28},    {"9", 25},      {"0", 29},     {"`", 50},   {"-", 27},
    {"=", 24},     {"[", 33},    {"]", 30},      {"\\", 42},    {";", 41},   {"'", 39},
    {",", 43},     {".", 47},    {"/", 44},
};

// The flags come as shift, command, control, option, while the table rows have control before
// command. All are bool, so the compiler does not notice a swap.
void ReadHotKeyPar(const wxString& text, unsigned long& key, bool& shift, bool& command,
                   bool& control, bool& option) {
    key = 0;
    shift = command = control = option = false;
    // Splits at the last plus: "Shift+Ctrl+122" gives the modifiers "Shift+Ctrl" and the code
    // "122". Text without a plus is all code, with no modifiers.
    const int plus = text.Find('+', true);
    wxString modifiers;
    wxString code = text;
    if (plus != wxNOT_FOUND) {
        modifiers = text.Left(plus);
        code = text.Mid(plus + 1);
    }
    // Looks for the words anywhere before the last plus, so their order does not matter, but their
    // case does.
    shift = modifiers.Contains("Shift");
    control = modifiers.Contains("Ctrl");
    command = modifiers.Contains("Command");
    option = modifiers.Contains("Option");
    key = LeadingUnsigned(code);
}

// The modifier words must match those ReadHotKeyPar looks for, or saved hot keys lose their
// modifiers when read back.
wxString WriteHotKeyText(unsigned long key, bool shift, bool command, bool control, bool option) {
    wxString text;
    if (shift) text += "Shift+";
    if (control) text += "Ctrl+";
    if (command) text += "Command+";
    if (option) text += "Option+";
    text += wxString::Format("%lu", key);
    return text;
}

unsigned HotKeyModifierMask(bool shift, bool command, bool control, bool option) {
    return (command ? kCmdKeyBit : 0) + (shift ? kShiftKeyBit : 0) + (option ? kOptionKeyBit : 0) +
           (control ? kControlKeyBit : 0);
}

unsigned long HotKeyPlatformCode(unsigned long storedKey) {
    return storedKey == kStoredAKey ? 0 : storedKey;
}

wxString HotKeySettingsKey(int n) {
    return wxString::Format("HotKey%d", n);
}

wxString HotKeyDefaultText(int n) {
    // The steps came later: without a key of their own, settings of before keep their meaning.
    static const char* const defaults[kHotKeySlots] = {
        "Ctrl+100", "Ctrl+101", "Ctrl+102", "Ctrl+55", "Ctrl+56", "Ctrl+57", "", "", "", ""};
    // Slots count from 1, so slot 4 gives "Ctrl+55". An empty default reads back as key 0.
    if (n < 1 || n > kHotKeySlots) return wxString();
    return defaults[n - 1];
}

int ModifierChoiceIndex(bool shift, bool command, bool control, bool option) {
    for (int i = 0; i < kModifierChoiceCount; ++i) {
        const HotKeyModifierChoice& m = kModifierChoices[i];
        if (m.shift == shift && m.command == command && m.control == control && m.option == option)
            return i;
    }
    // A combination without a row, such as three modifiers at once, also gives 0, so the result
    // alone does not tell it from "None".
    return 0;
}

int KeyChoiceIndex(unsigned long key) {
    for (int i = 0; i < kKeyChoiceCount; ++i)
        if (kKeyChoices[i].code == key) return i;
    // An unknown key gives row 0 as well, which is "Left"; a caller who must tell them apart has
    // to check the code.
    return 0;
}

// Modifier row 5 and key row 4 (F1, code 122) give "Shift+Ctrl+122". An index out of range counts
// as no modifiers or as key 0.
wxString HotKeyTextForChoices(int modifierIndex, int keyIndex) {
    HotKeyModifierChoice m{"", false, false, false, false};
    if (modifierIndex >= 0 && modifierIndex < kModifierChoiceCount)
        m = kModifierChoices[modifierIndex];
    unsigned long key = 0;
    if (keyIndex >= 0 && keyIndex < kKeyChoiceCount) key = kKeyChoices[keyIndex].code;
    return WriteHotKeyText(key, m.shift, m.command, m.control, m.option);
}

namespace {

// Works on its own copy, so the table's words stay as they are: "Shift+Command" is shown as
// "Shift+Super".
wxString ShownModifierWords(wxString text) {
    text.Replace("Command", "Super");
    text.Replace("Option", "Alt");
    return text;
}

}  // namespace

wxString ModifierChoiceLabel(int index) {
    if (index < 0 || index >= kModifierChoiceCount) return wxString();
    return ShownModifierWords(kModifierChoices[index].text);
}

wxString HotKeyDisplayText(const wxString& stored) {
    unsigned long key = 0;
    bool shift = false, command = false, control = false, option = false;
    ReadHotKeyPar(stored, key, shift, command, control, option);
    // No key means nothing to show, even when modifiers are stored.
    if (key == 0) return wxString();
    const HotKeyKeyChoice* found = nullptr;
    for (const HotKeyKeyChoice& k : kKeyChoices)
        if (k.code == key) found = &k;
    // A key outside the table has no name to show, so the text is empty rather than a bare number.
    if (!found) return wxString();
    wxString text;
    // The shown order puts Ctrl before Shift, unlike the stored order, and uses other words, so
    // this text must not be saved as a setting: "Shift+Ctrl+122" is shown as "Ctrl+Shift+F1".
    if (control) text += "Ctrl+";
    if (shift) text += "Shift+";
    if (command) text += "Super+";
    if (option) text += "Alt+";
    return text + found->text;
}
