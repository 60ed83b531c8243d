#pragma once

#include <string>

/// What the hand-off of a finished audio file achieved.
struct HandOffResult {
    bool tagged = false;  ///< artist, album, genre and title written into the file
    bool linked = false;  ///< the file is in the user's music library
    /// Where the library holds it: the link made or reused, or the file itself when it already
    /// lies inside the music folder; empty when not linked.
    std::string libraryPath;
};

/// Hands a finished audio file (AIFF, WAV, FLAC, Ogg Vorbis, Opus or MP3) to the music
/// library: tags it (artist "Parlance", album
/// "Parlance Audio", genre "Other", title its name), links it into the music folder and, with
/// `play`, opens it in the desktop's default player without waiting for it.
HandOffResult HandOffToMusicLibrary(const std::string& path, bool play);

/// The user's music folder: what `xdg-user-dir MUSIC` answers, or ~/Music when it answers
/// nothing, a relative path or the home folder itself.
std::string UserMusicFolder();

/// The title a handed-off file gets: its name without folder and last extension.
std::string TrackTitleForPath(const std::string& path);

/// The n-th candidate name of a library link: n = 1 gives `name` itself, n = 2 "talk (2).aiff".
std::string NumberedLinkName(const std::string& name, int n);
