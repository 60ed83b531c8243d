#include "ui/common/vox_delivery.h"

#include <wx/app.h>

VoxEvent g_event(VOX_EVENT_ID_ALL, -1);
wxWindow* g_parent = nullptr;

void DeliverVoxKind(int kind) {
    if (!g_parent) return;
    // The event type is made at load time in another file, in an order that is not defined
    // against g_event's construction: it is certainly known by now.
    g_event.SetEventType(VOX_EVENT_ID_ALL);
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

ChannelOutlet WindowChannelOutlet() {
    ChannelOutlet outlet;
    // The channel is stopped before the application object goes, so the application is there
    // whenever a task is posted.
    outlet.post = [](const std::function<void()>& task) {
        if (wxTheApp) wxTheApp->CallAfter(task);
    };
    outlet.deliver = DeliverVoxEvent;
    return outlet;
}
