#pragma once

#include <cstdint>
#include <string>
#include <vector>

/// The audio file formats Parlance writes, in the order the save dialogs offer them.
enum class AudioFormat { Aiff, Wav, Flac, OggVorbis, Opus, Mp3 };

/// What turns samples into a file of a format: libsndfile, or an encoder of our own.
enum class AudioWriter { Sndfile, Lame, Opus };

/// A row of the one format table: everything that tells a kind of audio file apart.
struct AudioFileFormat {
    AudioFormat format;
    const char* extension;  ///< written without the dot, and the settings key: "aiff"
    const char* label;      ///< the save dialog's filter: "AIFF Audio File"
    const char* name;       ///< as the user knows it: "AIFF"
    AudioWriter writer;
    int libraryFormat;   ///< libsndfile's major and sub format, which also reads the file back
    int bytesPerSample;  ///< of the audio data as stored; 0 when compressed
    /// The largest file the format's size fields can describe (0: no limit to keep). A writer
    /// never lets a file grow past it, header included.
    uint64_t maxFileBytes;
};

/// The table's row for `format`.
const AudioFileFormat& AudioFileFormatFor(AudioFormat format);

/// 16-bit PCM AIFF: its FORM size field is 32 bits wide.
const AudioFileFormat& AiffFormat();

/// The format an export to `path` is written in: the one its extension names, else AIFF.
const AudioFileFormat& AudioFileFormatForPath(const std::string& path);

/// What a writer says when audio would take a file past its format's limit.
std::string AudioLimitText(const AudioFileFormat& format);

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
