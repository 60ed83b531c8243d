#pragma once

#include <string>

/// What the hand-off of a finished audio file achieved.
struct HandOffResult {
    bool tagged = false;  ///< artist, album, genre and title written into the file
    bool linked = false;  ///< the file is in the user's music library
};

/// Hands a finished AIFF file to the music library: tags it (artist "Parlance", album
/// "Parlance Audio", genre "Other", title its name), links it into the music folder and, with
/// `play`, opens it in the desktop's default player without waiting for it.
HandOffResult HandOffToMusicLibrary(const std::string& path, bool play);
