#include "ui/common/vox_event.h"

wxDEFINE_EVENT(VOX_EVENT_ID_ALL, VoxEvent);
wxIMPLEMENT_DYNAMIC_CLASS(VoxEvent, wxCommandEvent);
