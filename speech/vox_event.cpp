#include "speech/vox_event.h"

#include <wx/window.h>

wxDEFINE_EVENT(VOX_EVENT_ID_ALL, VoxEvent);
wxIMPLEMENT_DYNAMIC_CLASS(VoxEvent, wxCommandEvent);

VoxEvent g_event(VOX_EVENT_ID_ALL, -1);
wxWindow* g_parent = nullptr;

void DeliverVoxKind(int kind) {
    if (!g_parent) return;
    g_event.kind = kind;
    g_event.SetEventObject(nullptr);
    g_event.Skip(false);
    g_parent->GetEventHandler()->ProcessEvent(g_event);
}

void DeliverVoxEvent(int kind, int pos, int len) {
    g_event.pos = pos;
    g_event.len = len;
    DeliverVoxKind(kind);
}
