// Macintosh virtual key codes and Carbon modifier bits in X terms.
#include <gtest/gtest.h>

#include <set>

#include <X11/X.h>
#include <X11/keysym.h>

#include "hotkeys/hotkey_text.h"
#include "platform/x11/x11_keys.h"

namespace {

// Checks the two translations a grab needs, from Macintosh key code to X keysym and from Carbon
// modifier bits to an X mask. Both are called directly as functions of their argument, so no X
// server is needed. Codes without a usable key must give NoSymbol.
TEST(X11Keys, EveryKeyOfTheDialogHasItsOwnKeysym) {
    std::set<unsigned long> keysyms;
    for (const HotKeyKeyChoice& k : kKeyChoices) {
        const unsigned long keysym = MacKeyCodeToKeysym(HotKeyPlatformCode(k.code));
        EXPECT_NE(keysym, static_cast<unsigned long>(NoSymbol)) << k.text;
        keysyms.insert(keysym);
    }
    // A set keeps equal keysyms once, so two dialog keys sharing one would lower the count.
    EXPECT_EQ(keysyms.size(), 63u);
}

TEST(X11Keys, TranslatesByNameNotByPosition) {
    struct Case {
        unsigned long mac;
        unsigned long keysym;
    };
    // Code 0 is a real key, A, while a 0 in the settings text means no key; that is why A is
    // stored as 255.
    const Case cases[] = {
        {100, XK_F8},   {101, XK_F9},       {122, XK_F1},        {111, XK_F12},  {123, XK_Left},
        {126, XK_Up},   {124, XK_Right},    {125, XK_Down},      {0, XK_a},      {12, XK_q},
        {6, XK_z},      {29, XK_0},         {18, XK_1},          {23, XK_5},     {22, XK_6},
        {50, XK_grave}, {42, XK_backslash}, {39, XK_apostrophe}, {44, XK_slash}, {24, XK_equal},
    };
    for (const Case& c : cases) EXPECT_EQ(MacKeyCodeToKeysym(c.mac), c.keysym) << c.mac;
}

TEST(X11Keys, CodesNoDialogKeyProducesAreNotTranslated) {
    // 55 Command, 56 Shift, 57 Caps Lock, 102 unused, 255 is only the stored form of A.
    for (unsigned long code :
         {55ul, 56ul, 57ul, 102ul, 255ul, 10ul, 36ul, 48ul, 49ul, 53ul, 1000ul})
        EXPECT_EQ(MacKeyCodeToKeysym(code), static_cast<unsigned long>(NoSymbol)) << code;
}

TEST(X11Keys, ModifierBits) {
    EXPECT_EQ(CarbonModifiersToX(0x1000), unsigned(ControlMask));
    EXPECT_EQ(CarbonModifiersToX(0x0200), unsigned(ShiftMask));
    EXPECT_EQ(CarbonModifiersToX(0x0800), unsigned(Mod1Mask));
    EXPECT_EQ(CarbonModifiersToX(0x0100), unsigned(Mod4Mask));
    // 0x1B00 is 0x1000 + 0x0800 + 0x0200 + 0x0100, all four modifiers at once.
    EXPECT_EQ(CarbonModifiersToX(0x1B00), unsigned(ControlMask | ShiftMask | Mod1Mask | Mod4Mask));
    EXPECT_EQ(CarbonModifiersToX(0), 0u);
    EXPECT_EQ(CarbonModifiersToX(0x00FF), 0u) << "bits other than the four are ignored";
}

}  // namespace
