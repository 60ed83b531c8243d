#include "ui/common/vox_delivery.h"

#include <wx/app.h>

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
