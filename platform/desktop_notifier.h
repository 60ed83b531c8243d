#pragma once

#include <string>

/// "talk.mp3 (3:25) is in /home/ann/Music": what a finished export tells the user.
std::string ExportFinishedMessage(const std::string& path, double seconds);

/// Seconds of audio in a file; negative when it cannot be read as audio.
double AudioFileSeconds(const std::string& path);

/// Shows a desktop notification that an export finished, with an action that opens the file's
/// folder. False, showing nothing, when no notification service is running (the caller then
/// says it another way).
bool NotifyExportFinished(const std::string& path, double seconds);
