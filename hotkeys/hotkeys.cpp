/*
 * Turns the stored hotkey texts into system-wide registrations and a released combination into an
 * event. RegHotKey parses each slot's text and registers it through one shared service, which
 * calls hotkeyevent with the slot's id on release. Slots count from 1 while the two reference
 * arrays start at 0, hence n - 1; a 0 there means nothing is held.
 */
#include "hotkeys/hotkeys.h"

#include "base/globals.h"
#include "settings/settings_store.h"
#include "ui/common/vox_delivery.h"

HotKeyRef g_keyref[kHotKeySlots] = {};
HotKeyHandlerRef g_funref[kHotKeySlots] = {};

namespace {

std::unique_ptr<GlobalHotkeys>& ServiceSlot() {
    static std::unique_ptr<GlobalHotkeys> service;
    return service;
}

bool ValidSlot(int n) {
    return n >= 1 && n <= kHotKeySlots;
}

}  // namespace

GlobalHotkeys& HotkeyService() {
    auto& service = ServiceSlot();
    if (!service) service = CreateX11GlobalHotkeys();
    if (!service) service = CreateNullGlobalHotkeys();
    return *service;
}

// References in the arrays belong to the service that gave them. After a null argument the next
// HotkeyService call chooses a service afresh.
std::unique_ptr<GlobalHotkeys> ReplaceHotkeyService(std::unique_ptr<GlobalHotkeys> service) {
    auto previous = std::move(ServiceSlot());
    ServiceSlot() = std::move(service);
    return previous;
}

void RegHotKey() {
    for (int n = 1; n <= kHotKeySlots; ++n) {
        const wxString text =
            ReadIniFile(g_iniPath, "ReadSet", HotKeySettingsKey(n), HotKeyDefaultText(n));
        unsigned long key = 0;
        bool shift = false, command = false, control = false, option = false;
        ReadHotKeyPar(text, key, shift, command, control, option);
        // A slot without a key is skipped, not released: what it held before stays until it is
        // unregistered. The A key, stored as 255, passes this test and becomes 0 only on
        // registration.
        if (key != 0) RegHotKeyByKeyPar(key, shift, command, control, option, n);
    }
}

void RegHotKeyByKeyPar(unsigned long key, bool shift, bool command, bool control, bool option,
                       int n) {
    if (!ValidSlot(n)) return;
    // A slot registered twice would leave its first references in use for ever.
    UnRegHotKeyByKeyIndex(n);
    GlobalHotkeys& service = HotkeyService();
    const unsigned mask = HotKeyModifierMask(shift, command, control, option);
    g_funref[n - 1] = service.InstallReleaseHandler(&hotkeyevent);
    g_keyref[n - 1] = service.Register(HotKeyPlatformCode(key), mask, n);
}

void UnRegHotKeyByKeyIndex(int n) {
    if (!ValidSlot(n)) return;
    GlobalHotkeys& service = HotkeyService();
    if (g_keyref[n - 1]) service.Unregister(g_keyref[n - 1]);
    if (g_funref[n - 1]) service.RemoveReleaseHandler(g_funref[n - 1]);
    g_keyref[n - 1] = 0;
    g_funref[n - 1] = 0;
}

void UnRegHotKey() {
    for (int n = 1; n <= kHotKeySlots; ++n) UnRegHotKeyByKeyIndex(n);
}

bool hotkeyevent(int id) {
    // Slot 1 arrives as kind 11, slot 10 as kind 20.
    if (ValidSlot(id)) DeliverVoxKind(10 + id);
    return true;
}
