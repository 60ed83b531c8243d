// Stored hotkey texts as anyone may have typed them into Settings.xml: parsing never fails, and
// the text written for the parsed combination parses back to the same combination.
#include <cstdint>
#include <string>

#include "hotkeys/hotkey_text.h"
#include "tests/fuzz/fuzz_support.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    const wxString text = FuzzText(std::string(reinterpret_cast<const char*>(data), size));
    unsigned long key = 1;
    bool shift = true, command = true, control = true, option = true;
    ReadHotKeyPar(text, key, shift, command, control, option);

    const wxString written = WriteHotKeyText(key, shift, command, control, option);
    unsigned long key2 = 1;
    bool shift2 = false, command2 = false, control2 = false, option2 = false;
    ReadHotKeyPar(written, key2, shift2, command2, control2, option2);
    FUZZ_CHECK(key2 == key && shift2 == shift && command2 == command && control2 == control &&
               option2 == option);
    FUZZ_CHECK(WriteHotKeyText(key2, shift2, command2, control2, option2) == written);

    const unsigned mask = HotKeyModifierMask(shift, command, control, option);
    FUZZ_CHECK((mask & ~(kCmdKeyBit | kShiftKeyBit | kOptionKeyBit | kControlKeyBit)) == 0);
    const int m = ModifierChoiceIndex(shift, command, control, option);
    const int k = KeyChoiceIndex(key);
    FUZZ_CHECK(m >= 0 && m < kModifierChoiceCount && k >= 0 && k < kKeyChoiceCount);
    // Indices from the input, in range or not, give a text that parses.
    if (size >= 2) {
        const wxString row =
            HotKeyTextForChoices(static_cast<int8_t>(data[0]), static_cast<int8_t>(data[1]));
        unsigned long rowKey = 0;
        bool a, b, c, d;
        ReadHotKeyPar(row, rowKey, a, b, c, d);
        FUZZ_CHECK(WriteHotKeyText(rowKey, a, b, c, d) == row);
    }
    return 0;
}
