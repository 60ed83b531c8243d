#pragma once

#include <cstdint>
#include <functional>
#include <memory>
#include <string>

/// What a media player shows the desktop about the reading.
struct MediaState {
    enum class Status { Stopped, Playing, Paused };
    Status status = Status::Stopped;
    std::string title;   ///< the document's name
    std::string artist;  ///< the voice
    int64_t lengthMicroseconds = 0;
    bool canPlay = true;
    bool canPause = true;
    bool canGoNext = false;
    bool canGoPrevious = false;
    bool operator==(const MediaState& o) const {
        return status == o.status && title == o.title && artist == o.artist &&
               lengthMicroseconds == o.lengthMicroseconds && canPlay == o.canPlay &&
               canPause == o.canPause && canGoNext == o.canGoNext &&
               canGoPrevious == o.canGoPrevious;
    }
};

/// The commands media keys and headset buttons send; each runs on the GUI thread.
struct MediaCommands {
    std::function<void()> play, pause, playPause, stop, next, previous, raise;
};

/// The program as a media player of the desktop session (MPRIS on the session bus).
class MediaControls {
  public:
    virtual ~MediaControls() = default;
    /// Tells the desktop about a change; unchanged state sends nothing.
    virtual void Update(const MediaState& state) = 0;
};

/// Claims org.mpris.MediaPlayer2.<name> on the session bus. Null when there is no session bus
/// (none is started for us: no autolaunch).
std::unique_ptr<MediaControls> CreateMprisControls(const std::string& name,
                                                   const std::string& desktop_entry,
                                                   MediaCommands commands);
