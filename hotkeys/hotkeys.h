#pragma once

#include <memory>

#include <wx/string.h>

#include "hotkeys/hotkey_text.h"
#include "platform/global_hotkeys.h"

/// Registered combination of each slot (index = slot - 1); 0 while the slot is unregistered.
extern HotKeyRef g_keyref[kHotKeySlots];
/// Release handler installed for each slot (index = slot - 1); 0 while none is.
extern HotKeyHandlerRef g_funref[kHotKeySlots];

/// Reads the hotkeys from the settings and registers them system-wide.
void RegHotKey();
/// Releases every hotkey.
void UnRegHotKey();

/// Registers slot n (1 ... kHotKeySlots) for a stored key code and modifiers; refusals are not
/// reported.
void RegHotKeyByKeyPar(unsigned long key, bool shift, bool command, bool control, bool option,
                       int n);
/// Releases slot n (1 ... kHotKeySlots); a slot that holds nothing is left alone.
void UnRegHotKeyByKeyIndex(int n);

/// The release handler: slot id 1 ... kHotKeySlots becomes a VoxEvent of kind 10 + id, processed at
/// once by g_parent. Any other id is ignored. Always consumes the release.
bool hotkeyevent(int id);

/// The service the slots are registered with: X11 when a display can be reached, otherwise
/// one that never fires. Chosen at first use.
GlobalHotkeys& HotkeyService();
/// Replaces the service (tests use a recording one); returns the previous one. Call only while
/// every slot is unregistered.
std::unique_ptr<GlobalHotkeys> ReplaceHotkeyService(std::unique_ptr<GlobalHotkeys> service);
