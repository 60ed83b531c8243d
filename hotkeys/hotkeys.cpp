#include "hotkeys/hotkeys.h"

// Placeholder until the hotkey service lands: nothing is registered.

void RegHotKey() {}
void UnRegHotKey() {}
