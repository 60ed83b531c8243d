// The stored hotkey text and the settings dialog's two lists.
#include <gtest/gtest.h>

#include <set>

#include "hotkeys/hotkey_text.h"

namespace {

// Checks the conversions between a stored hotkey text, its key code with four modifier flags, and
// the rows of the two choice lists. Text is parsed by ReadHotKeyPar and rebuilt by
// WriteHotKeyText. The list tests turn a pair of row indexes into text with HotKeyTextForChoices,
// parse that text and look the rows up again, so a change to a list or to the parser shows as a
// broken round trip. Row numbers and key codes are written out here as literals, so reordering
// either list has to be matched in these tables.
struct TextCase {
    const char* text;
    unsigned long key;
    bool shift, command, control, option;
    const char* written;  // what writing the parsed combination gives
};

TEST(HotKeyText, ReadsAndWritesEveryStoredForm) {
    // The four flags stand in parameter order, with command before control, while the written text
    // puts Ctrl before Command. "Shift+Ctrl+255" therefore reads true, false, true, false.
    const TextCase cases[] = {
        {"Ctrl+100", 100, false, false, true, false, "Ctrl+100"},
        {"Shift+Ctrl+255", 255, true, false, true, false, "Shift+Ctrl+255"},
        {"100", 100, false, false, false, false, "100"},
        {"Ctrl+", 0, false, false, true, false, "Ctrl+0"},
        {"Ctrl+abc", 0, false, false, true, false, "Ctrl+0"},
        {"Shift+Ctrl+Command+100", 100, true, true, true, false, "Shift+Ctrl+Command+100"},
        {"Ctrl+55", 55, false, false, true, false, "Ctrl+55"},
        {"Option+Command+12", 12, false, true, false, true, "Command+Option+12"},
        {"Shift+Ctrl+Command+Option+1", 1, true, true, true, true, "Shift+Ctrl+Command+Option+1"},
        // Words are found anywhere before the last "+", case-sensitively.
        {"CtrlShift+7", 7, true, false, true, false, "Shift+Ctrl+7"},
        {"ctrl+shift+7", 7, false, false, false, false, "7"},
        {"XCommandX+3", 3, false, true, false, false, "Command+3"},
        // Only the leading digits of the last part count.
        {"Ctrl+12abc", 12, false, false, true, false, "Ctrl+12"},
        {"Ctrl+ 42", 42, false, false, true, false, "Ctrl+42"},
        {"Ctrl+007", 7, false, false, true, false, "Ctrl+7"},
        {"", 0, false, false, false, false, "0"},
        {"abc", 0, false, false, false, false, "0"},
        // A word after the last "+" is not a modifier.
        {"100+Ctrl", 0, false, false, false, false, "0"},
        {"Ctrl++5", 5, false, false, true, false, "Ctrl+5"},
    };
    for (const TextCase& c : cases) {
        // No row expects 99999, so a parser that leaves the key untouched fails even where the
        // expected key is 0.
        unsigned long key = 99999;
        // Control starts as the opposite of what the row expects, and the other flags start true,
        // so a row that expects false proves the flag was cleared.
        bool shift = true, command = true, control = !c.control, option = true;
        ReadHotKeyPar(c.text, key, shift, command, control, option);
        EXPECT_EQ(key, c.key) << c.text;
        EXPECT_EQ(shift, c.shift) << c.text;
        EXPECT_EQ(command, c.command) << c.text;
        EXPECT_EQ(control, c.control) << c.text;
        EXPECT_EQ(option, c.option) << c.text;
        // Built from the parsed values and not from the input, so this checks the normal form:
        // "Option+Command+12" comes back as "Command+Option+12" and "Ctrl+007" as "Ctrl+7".
        EXPECT_EQ(WriteHotKeyText(key, shift, command, control, option), c.written) << c.text;
    }
}

TEST(HotKeyText, RegistrationCodeAndMask) {
    EXPECT_EQ(HotKeyPlatformCode(255), 0u) << "the A key is stored as 255";
    EXPECT_EQ(HotKeyPlatformCode(100), 100u);
    // Stored 0 and stored 255 both give platform code 0. Whether a slot has a key must therefore
    // be decided on the stored value, before this conversion.
    EXPECT_EQ(HotKeyPlatformCode(0), 0u);
    EXPECT_EQ(HotKeyModifierMask(false, false, true, false), 0x1000u);
    EXPECT_EQ(HotKeyModifierMask(true, false, true, false), 0x1200u);
    // The mask is a sum of one bit per modifier: 0x0100 for command plus 0x0800 for option gives
    // 0x0900. Shift adds 0x0200 and control 0x1000.
    EXPECT_EQ(HotKeyModifierMask(false, true, false, true), 0x0900u);
    EXPECT_EQ(HotKeyModifierMask(true, true, true, true), 0x1B00u);
    EXPECT_EQ(HotKeyModifierMask(false, false, false, false), 0u);
}

TEST(HotKeyText, SlotKeysAndStartUpDefaults) {
    // The steps of a reading (7 ... 10) hold no key unless one is chosen.
    const char* defaults[] = {"Ctrl+100", "Ctrl+101", "Ctrl+102", "Ctrl+55", "Ctrl+56",
                              "Ctrl+57",  "",         "",         "",        ""};
    // Stops the test before the loop could read past the end of the array if the number of slots
    // changes.
    ASSERT_EQ(std::size(defaults), static_cast<size_t>(kHotKeySlots));
    for (int n = 1; n <= kHotKeySlots; ++n) {
        EXPECT_EQ(HotKeySettingsKey(n), wxString::Format("HotKey%d", n));
        EXPECT_EQ(HotKeyDefaultText(n), defaults[n - 1]);
    }
}

TEST(HotKeyChoices, ModifierListMatchesItsTextsAndRoundTrips) {
    // No modifier, four single ones and six pairs make 11 entries.
    ASSERT_EQ(kModifierChoiceCount, 11);
    std::set<int> seenSets;
    for (int i = 0; i < kModifierChoiceCount; ++i) {
        const HotKeyModifierChoice& m = kModifierChoices[i];
        const wxString text = m.text;
        // The entry's text names exactly the modifiers it sets.
        EXPECT_EQ(m.shift, text.Contains("Shift")) << text;
        EXPECT_EQ(m.control, text.Contains("Control")) << text;
        EXPECT_EQ(m.command, text.Contains("Command")) << text;
        EXPECT_EQ(m.option, text.Contains("Option")) << text;
        // Packs the flags into one number, shift in bit 0 up to option in bit 3. Control+Option
        // gives 2 + 8 = 10, so equal sets collide in seenSets and lower its size.
        seenSets.insert(m.shift | m.control << 1 | m.command << 2 | m.option << 3);
        EXPECT_EQ(ModifierChoiceIndex(m.shift, m.command, m.control, m.option), i) << text;

        // Stored and read back, the row shows the same entry.
        unsigned long key = 0;
        bool shift, command, control, option;
        // Key row 11 is F8 with code 100, which is why the key is the same for each modifier row.
        // The list says "Control" where the stored text says "Ctrl", so this also checks that the
        // two spellings meet.
        ReadHotKeyPar(HotKeyTextForChoices(i, 11), key, shift, command, control, option);
        EXPECT_EQ(key, 100u);
        EXPECT_EQ(ModifierChoiceIndex(shift, command, control, option), i) << text;
    }
    EXPECT_EQ(seenSets.size(), 11u) << "two entries set the same modifiers";
    const wxString order[] = {"None",           "Shift",         "Control",
                              "Command",        "Option",        "Shift+Control",
                              "Shift+Command",  "Shift+Option",  "Control+Command",
                              "Control+Option", "Command+Option"};
    // The position is the meaning of a row index, so the order itself is fixed here, not just the
    // set of entries.
    for (int i = 0; i < kModifierChoiceCount; ++i) EXPECT_EQ(kModifierChoices[i].text, order[i]);

    // Three or four modifiers are not in the list: "None".
    EXPECT_EQ(ModifierChoiceIndex(true, true, true, false), 0);
    EXPECT_EQ(ModifierChoiceIndex(true, true, true, true), 0);
    EXPECT_EQ(ModifierChoiceIndex(false, true, true, true), 0);
}

TEST(HotKeyChoices, KeyListMatchesTheLayoutAndRoundTrips) {
    // 4 arrows, 12 function keys, 26 letters, 10 digits and 11 punctuation keys make 63.
    ASSERT_EQ(kKeyChoiceCount, 63);
    struct Probe {
        int index;
        const char* text;
        unsigned long code;
    };
    // The probes sit mostly at the edges of each group, such as 15 and 16 for F12 and A, so an
    // entry added or lost in the middle shifts at least one of them.
    const Probe probes[] = {
        {0, "Left", 123}, {1, "Up", 126},  {2, "Right", 124}, {3, "Down", 125}, {4, "F1", 122},
        {11, "F8", 100},  {12, "F9", 101}, {15, "F12", 111},  {16, "A", 255},   {17, "B", 11},
        {41, "Z", 6},     {42, "1", 18},   {46, "5", 23},     {47, "6", 22},    {51, "0", 29},
        {52, "`", 50},    {57, "\\", 42},  {59, "'", 39},     {62, "/", 44},
    };
    for (const Probe& p : probes) {
        EXPECT_STREQ(kKeyChoices[p.index].text, p.text) << p.index;
        EXPECT_EQ(kKeyChoices[p.index].code, p.code) << p.text;
    }
    std::set<unsigned long> codes;
    std::set<wxString> texts;
    for (int i = 0; i < kKeyChoiceCount; ++i) {
        codes.insert(kKeyChoices[i].code);
        texts.insert(kKeyChoices[i].text);
        EXPECT_NE(kKeyChoices[i].code, 0u) << "0 would mean no hotkey";
        EXPECT_EQ(KeyChoiceIndex(kKeyChoices[i].code), i) << kKeyChoices[i].text;
        unsigned long key = 0;
        bool shift, command, control, option;
        // Modifier row 2 is Control. The code has to survive being written as decimal digits and
        // parsed again.
        ReadHotKeyPar(HotKeyTextForChoices(2, i), key, shift, command, control, option);
        EXPECT_EQ(KeyChoiceIndex(key), i) << kKeyChoices[i].text;
    }
    // A code or text used twice would leave its set smaller than the list.
    EXPECT_EQ(codes.size(), 63u);
    EXPECT_EQ(texts.size(), 63u);
    // Letters in order A-Z, digits 1-9 then 0.
    for (int i = 0; i < 26; ++i)
        EXPECT_EQ(wxString(kKeyChoices[16 + i].text), wxString(wxUniChar('A' + i)));
    // Only 1 to 9 follow the character order; 0 comes after 9 at index 51 and is covered by the
    // probes.
    for (int i = 0; i < 9; ++i)
        EXPECT_EQ(wxString(kKeyChoices[42 + i].text), wxString(wxUniChar('1' + i)));
}

TEST(HotKeyChoices, CodesOutsideTheListShowAsLeft) {
    // 102, 55, 56 and 57 are codes of start-up defaults, so such slots do reach this fallback. Row
    // 0 is also the true answer for code 123, so the index alone cannot tell Left from an unlisted
    // key.
    for (unsigned long code : {55ul, 56ul, 57ul, 102ul, 0ul, 254ul, 1000ul})
        EXPECT_EQ(KeyChoiceIndex(code), 0) << code;
}

TEST(HotKeyChoices, StoredTextOfARow) {
    struct RowCase {
        int modifier;
        int key;
        const char* text;
    };
    // Each row is looked up separately: modifier row 8 is Control+Command and key row 62 is "/"
    // with code 44, giving "Ctrl+Command+44". An index outside its list, below or above, counts as
    // no modifier or as key 0.
    const RowCase cases[] = {
        {2, 11, "Ctrl+100"},
        {5, 16, "Shift+Ctrl+255"},
        {10, 32, "Command+Option+12"},
        {0, 0, "123"},
        {-1, 11, "100"},    // no modifier selected
        {2, -1, "Ctrl+0"},  // no key selected: the slot stays unregistered
        {-1, -1, "0"},
        {11, 63, "0"},  // outside both lists
        {8, 62, "Ctrl+Command+44"},
        {7, 4, "Shift+Option+122"},
    };
    for (const RowCase& c : cases)
        EXPECT_EQ(HotKeyTextForChoices(c.modifier, c.key), c.text) << c.modifier << "/" << c.key;
}

TEST(HotKeyChoices, ModifierListShowsThisSystemsKeyNames) {
    // Only the words differ from the stored ones, Super for Command and Alt for Option; the rows
    // keep their order.
    const char* const shown[kModifierChoiceCount] = {
        "None",        "Shift",     "Control",       "Super",       "Alt",      "Shift+Control",
        "Shift+Super", "Shift+Alt", "Control+Super", "Control+Alt", "Super+Alt"};
    for (int i = 0; i < kModifierChoiceCount; ++i) EXPECT_EQ(ModifierChoiceLabel(i), shown[i]);
    EXPECT_EQ(ModifierChoiceLabel(-1), "");
    EXPECT_EQ(ModifierChoiceLabel(kModifierChoiceCount), "");
    // What is stored keeps the old words, so existing settings files still read.
    EXPECT_EQ(HotKeyTextForChoices(10, 8), "Command+Option+96");
}

TEST(HotKeyChoices, StoredTextAsTheUserSeesIt) {
    const struct {
        const char* stored;
        const char* shown;
    } cases[] = {
        {"Ctrl+100", "Ctrl+F8"},
        {"Shift+Ctrl+255", "Ctrl+Shift+A"},
        {"Command+Option+96", "Super+Alt+F5"},
        {"Option+44", "Alt+/"},
        {"123", "Left"},
        {"Ctrl+0", ""},    // no key: no hotkey
        {"Ctrl+102", ""},  // not a key of the list
        {"", ""},
    };
    // The shown order is not the stored order: "Shift+Ctrl+255" appears as "Ctrl+Shift+A". An
    // unlisted code gives an empty text here, unlike KeyChoiceIndex, which falls back to Left.
    for (const auto& c : cases) EXPECT_EQ(HotKeyDisplayText(c.stored), c.shown) << c.stored;
}

}  // namespace
