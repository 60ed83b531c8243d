/*
 * Delivers notifications through one shared event object, at once to the window in g_parent or,
 * while that is null, to the headless receiver. Both routes take the position and length from the
 * shared object.
 */
#include "speech/vox_event.h"

#include <wx/window.h>

wxDEFINE_EVENT(VOX_EVENT_ID_ALL, VoxEvent);
wxIMPLEMENT_DYNAMIC_CLASS(VoxEvent, wxCommandEvent);

VoxEvent g_event(VOX_EVENT_ID_ALL, -1);
wxWindow* g_parent = nullptr;

namespace {
std::function<void(int, int, int)>& HeadlessReceiver() {
    static std::function<void(int, int, int)> receiver;
    return receiver;
}
}  // namespace

void SetHeadlessVoxReceiver(std::function<void(int kind, int pos, int len)> receiver) {
    HeadlessReceiver() = std::move(receiver);
}

void DeliverVoxKind(int kind) {
    if (!g_parent) {
        if (HeadlessReceiver()) HeadlessReceiver()(kind, g_event.pos, g_event.len);
        return;
    }
    g_event.kind = kind;
    g_event.SetEventObject(nullptr);
    // The object is reused, so a skip flag left by an earlier delivery is cleared.
    g_event.Skip(false);
    g_parent->GetEventHandler()->ProcessEvent(g_event);
}

void DeliverVoxEvent(int kind, int pos, int len) {
    g_event.pos = pos;
    g_event.len = len;
    DeliverVoxKind(kind);
}
