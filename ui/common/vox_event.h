#pragma once

#include <wx/event.h>

class VoxEvent;
/// The event type of every VoxEvent.
wxDECLARE_EVENT(VOX_EVENT_ID_ALL, VoxEvent);

/// The program's notification: kind 1 a word is about to be heard (pos, len in characters of
/// the text handed to the channel), kind 2 end of speech or of an audio file, kind 3 end of one
/// file of a run of files (pos: the file's key), 11-20 hotkeys 1-10.
class VoxEvent : public wxCommandEvent {
  public:
    explicit VoxEvent(wxEventType type = VOX_EVENT_ID_ALL, int id = -1)
        : wxCommandEvent(type, id) {}
    VoxEvent(const VoxEvent&) = default;
    wxEvent* Clone() const override { return new VoxEvent(*this); }

    int pos = 0;
    int len = 0;
    int kind = 0;

  private:
    wxDECLARE_DYNAMIC_CLASS_NO_ASSIGN(VoxEvent);
};

typedef void (wxEvtHandler::*VoxEventFunction)(VoxEvent&);
#define VoxEventHandler(func) wxEVENT_HANDLER_CAST(VoxEventFunction, func)
#define EVT_VOX(func) wx__DECLARE_EVT1(VOX_EVENT_ID_ALL, wxID_ANY, VoxEventHandler(func))
