#pragma once

#include <string>
#include <vector>

/// The audio file formats Parlance writes, in the order the save dialogs offer them.
enum class AudioFormat { Aiff, Wav, Flac, OggVorbis, Opus, Mp3 };

/// Every format, AIFF first.
const std::vector<AudioFormat>& AudioFormats();

/// The extension written (without the dot): "aiff", "wav", "flac", "ogg", "opus", "mp3".
std::string AudioFormatExtension(AudioFormat format);

/// The stable name kept in the settings file: "aiff", "wav" ... (the extension).
std::string AudioFormatKey(AudioFormat format);

/// The format named by a settings key; AIFF for anything unknown.
AudioFormat AudioFormatFromKey(const std::string& key);

/// The format a path's extension names, in any case ("talk.MP3", "b.Ogg"); false
/// when the extension names none.
bool AudioFormatForPath(const std::string& path, AudioFormat* format);

/// The save dialog's filters, one per format in AudioFormats() order ("AIFF Audio File|*.aiff").
std::string AudioSaveWildcard();

/// The path an audio file is written to: a path whose extension already names a format keeps
/// it (that format is used); any other gets the chosen format's extension appended.
std::string WithAudioExtension(const std::string& path, AudioFormat chosen, AudioFormat* used);
