#pragma once

#include <functional>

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

/// The one shared notification object; filled and delivered by every sender.
extern VoxEvent g_event;
/// The window that receives VoxEvents: the main window, the MiniBoard or the batch converter.
extern wxWindow* g_parent;

/// Where notifications go while no window takes them: the command-line mode, which has none.
void SetHeadlessVoxReceiver(std::function<void(int kind, int pos, int len)> receiver);

/// Fills g_event and has g_parent's handler process it at once, on the calling (GUI) thread.
/// Dropped when g_parent is null (unless a headless receiver is set).
void DeliverVoxEvent(int kind, int pos, int len);
/// As DeliverVoxEvent, but leaves pos and len as they were (the hotkey path).
void DeliverVoxKind(int kind);
