#include "platform/media_library.h"

// Placeholder until the music-library hand-off lands.

HandOffResult HandOffToMusicLibrary(const std::string&, bool) { return {}; }
