#include "ui/common/vox_event.h"

#include "ui/common/vox_delivery.h"

wxDEFINE_EVENT(VOX_EVENT_ID_ALL, VoxEvent);
// Here, after its type: within one file globals are made in order, across files in none.
VoxEvent g_event(VOX_EVENT_ID_ALL, -1);
wxIMPLEMENT_DYNAMIC_CLASS(VoxEvent, wxCommandEvent);
