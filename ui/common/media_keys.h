#pragma once

#include "platform/media_controls.h"

/// A window that media keys can steer: the main window, the MiniBoard, the batch converter.
class MediaSteered {
  public:
    virtual ~MediaSteered() = default;
    virtual MediaState CurrentMediaState() = 0;
    virtual void MediaPlay() = 0;
    virtual void MediaPause() = 0;
    virtual void MediaStop() = 0;
    virtual void MediaNext() {}
    virtual void MediaPrevious() {}
};

/// Puts the program on the session bus as a media player that steers g_parent, whichever window
/// that is. Without a session bus nothing happens.
void StartMediaKeys();
/// Leaves the bus; before the toolkit shuts down.
void StopMediaKeys();
/// Says that g_parent's state may have changed (reading started, paused, ended, another window
/// took over). Cheap: the state is read once, after the event being handled.
void MediaStateChanged();
