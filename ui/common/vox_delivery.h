#pragma once

#include <wx/window.h>

#include "speech/clsmactts.h"
#include "ui/common/vox_event.h"

/// The one shared notification object; filled and delivered by every sender.
extern VoxEvent g_event;
/// The window that receives VoxEvents: the main window, the MiniBoard or the batch converter.
extern wxWindow* g_parent;

/// Fills g_event and has g_parent's handler process it at once, on the calling (GUI) thread.
/// Dropped when g_parent is null.
void DeliverVoxEvent(int kind, int pos, int len);
/// As DeliverVoxEvent, but leaves pos and len as they were (the hotkey path).
void DeliverVoxKind(int kind);

/// How the windows take the channel's notifications: brought to the GUI thread, then delivered
/// to g_parent.
ChannelOutlet WindowChannelOutlet();
