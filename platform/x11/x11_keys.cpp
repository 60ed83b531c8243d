/*
 * Translates Macintosh key codes and Carbon modifier bits into their X counterparts, the first by
 * a linear search of a constant table, the second bit by bit. Neither function keeps state or
 * needs a display connection.
 */
#include "platform/x11/x11_keys.h"

#include <X11/X.h>
#include <X11/keysym.h>

namespace {

// The codes follow no alphabetical or numerical order, so they are listed one by one rather than
// computed.
struct MacKey {
    unsigned long mac;
    unsigned long keysym;
};

// Lower-case letter keysyms: XKeysymToKeycode finds the key that types them unshifted.
constexpr MacKey kMacKeys[] = {
    {123, XK_Left},
    {126, XK_Up},
    {124, XK_Right},
    {125, XK_Down},
    {122, XK_F1},
    {120, XK_F2},
    {99, XK_F3},
    {118, XK_F4},
    {96, XK_F5},
    {97, XK_F6},
    {98, XK_F7},
    {100, XK_F8},
    {101, XK_F9},
    {109, XK_F10},
    {103, XK_F11},
    {111, XK_F12},
    {0, XK_a},
    {11, XK_b},
    {8, XK_c},
    {2, XK_d},
    {14, XK_e},
    {3, XK_f},
    {5, XK_g},
    {4, XK_h},
    {34, XK_i},
    {38, XK_j},
    {40, XK_k},
    {37, XK_l},
    {46, XK_m},
    {45, XK_n},
    {31, XK_o},
    {35, XK_p},
    {12, XK_q},
    {15, XK_r},
    {1, XK_s},
    {17, XK_t},
    {32, XK_u},
    {9, XK_v},
    {13, XK_w},
    {7, XK_x},
    {16, XK_y},
    {6, XK_z},
    {18, XK_1},
    {19, XK_2},
    {20, XK_3},
    {21, XK_4},
    {23, XK_5},
    {22, XK_6},
    {26, XK_7},
    {28, XK_8},
    {25, XK_9},
    {29, XK_0},
    {50, XK_grave},
    {27, XK_minus},
    {24, XK_equal},
    {33, XK_bracketleft},
    {30, XK_bracketright},
    {42, XK_backslash},
    {41, XK_semicolon},
    {39, XK_apostrophe},
    {43, XK_comma},
    {47, XK_period},
    {44, XK_slash},
};

}  // namespace

// Zero is a valid argument, the A key; only a zero result means there is no such key.
unsigned long MacKeyCodeToKeysym(unsigned long macKeyCode) {
    for (const MacKey& k : kMacKeys)
        if (k.mac == macKeyCode) return k.keysym;
    return NoSymbol;
}

// Bits combine: 0x0300, Command with Shift, gives Mod4Mask | ShiftMask, which is 0x41.
unsigned CarbonModifiersToX(unsigned carbonModifiers) {
    unsigned state = 0;
    if (carbonModifiers & 0x0100) state |= Mod4Mask;     // cmdKey
    if (carbonModifiers & 0x0200) state |= ShiftMask;    // shiftKey
    if (carbonModifiers & 0x0800) state |= Mod1Mask;     // optionKey
    if (carbonModifiers & 0x1000) state |= ControlMask;  // controlKey
    return state;
}
