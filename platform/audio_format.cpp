/*
 * Answers questions about audio file formats from a single constant table: which one a path or
 * settings key names, what the save dialog lists, and how a size limit is worded. Lookups go
 * through Info or walk the rows of Infos directly, so a new row reaches the dialog filters, key
 * parsing and path matching together. The table is built once and never changed, so references to
 * its rows stay valid.
 */
#include "platform/audio_format.h"

#include <sndfile.h>

#include <algorithm>
#include <cctype>

namespace {

// The one table of formats, in the save dialogs' order. AIFF's FORM and WAV's RIFF size fields
// are 32 bits wide; FLAC, Ogg Vorbis, Opus and MP3 are compressed and keep no limit here.
const std::vector<AudioFileFormat>& Infos() {
    // The size field leaves out the 8 bytes of chunk id and size before the data it counts, so a
    // whole file may reach 4,294,967,303 bytes. The ull suffix keeps the sum from wrapping at 32
    // bits.
    constexpr uint64_t k32BitSized = 0xFFFFFFFFull + 8;
    static const std::vector<AudioFileFormat> infos = {
        {AudioFormat::Aiff, "aiff", "AIFF Audio File", "AIFF", AudioWriter::Sndfile,
         SF_FORMAT_AIFF | SF_FORMAT_PCM_16, 2, k32BitSized},
        {AudioFormat::Wav, "wav", "WAV Audio File", "WAV", AudioWriter::Sndfile,
         SF_FORMAT_WAV | SF_FORMAT_PCM_16, 2, k32BitSized},
        {AudioFormat::Flac, "flac", "FLAC Audio File", "FLAC", AudioWriter::Sndfile,
         SF_FORMAT_FLAC | SF_FORMAT_PCM_16, 0, 0},
        {AudioFormat::OggVorbis, "ogg", "Ogg Vorbis Audio File", "Ogg Vorbis", AudioWriter::Sndfile,
         SF_FORMAT_OGG | SF_FORMAT_VORBIS, 0, 0},
        {AudioFormat::Opus, "opus", "Opus Audio File", "Opus", AudioWriter::Opus,
         SF_FORMAT_OGG | SF_FORMAT_OPUS, 0, 0},
        {AudioFormat::Mp3, "mp3", "MP3 Audio File", "MP3", AudioWriter::Lame,
         SF_FORMAT_MPEG | SF_FORMAT_MPEG_LAYER_III, 0, 0},
    };
    return infos;
}

const AudioFileFormat& Info(AudioFormat format) {
    for (const AudioFileFormat& i : Infos())
        if (i.format == format) return i;
    // A format without a row gets the first one, so AIFF has to stay at the front.
    return Infos().front();
}

}  // namespace

const AudioFileFormat& AudioFileFormatFor(AudioFormat format) {
    return Info(format);
}

const AudioFileFormat& AiffFormat() {
    return Info(AudioFormat::Aiff);
}

const AudioFileFormat& AudioFileFormatForPath(const std::string& path) {
    AudioFormat format = AudioFormat::Aiff;
    // The result can be ignored: format is written only on a match and otherwise stays AIFF.
    AudioFormatForPath(path, &format);
    return Info(format);
}

std::string AudioLimitText(const AudioFileFormat& format) {
    // Shifting rounds down: 4,294,967,303 >> 30 is 4, giving "4 GiB". A limit below 1 GiB is told
    // in MiB instead. The text makes sense only for a format whose limit is not 0.
    const uint64_t gib = format.maxFileBytes >> 30;
    const std::string size =
        gib ? std::to_string(gib) + " GiB" : std::to_string(format.maxFileBytes >> 20) + " MiB";
    const std::string article =
        std::string("AEIOU").find(format.name[0]) != std::string::npos ? "an " : "a ";
    return "the audio would pass the " + size + " limit of " + article + format.name + " file";
}

const std::vector<AudioFormat>& AudioFormats() {
    static const std::vector<AudioFormat> formats = [] {
        std::vector<AudioFormat> out;
        for (const AudioFileFormat& i : Infos()) out.push_back(i.format);
        return out;
    }();
    return formats;
}

std::string AudioFormatExtension(AudioFormat format) {
    return Info(format).extension;
}
std::string AudioFormatKey(AudioFormat format) {
    return Info(format).extension;
}

// Compares case and all, unlike AudioFormatForPath: "MP3" is no key and gives AIFF.
AudioFormat AudioFormatFromKey(const std::string& key) {
    for (const AudioFileFormat& i : Infos())
        if (key == i.extension) return i.format;
    return AudioFormat::Aiff;
}

bool AudioFormatForPath(const std::string& path, AudioFormat* format) {
    const size_t slash = path.rfind('/');
    const size_t dot = path.rfind('.');
    // A dot before the last slash belongs to a directory: "/home/a.b/talk" has no extension.
    if (dot == std::string::npos || (slash != std::string::npos && dot < slash)) return false;
    // A path that is only an extension (".mp3") names no file.
    if (dot == 0) return false;
    std::string ext = path.substr(dot + 1);
    // tolower is undefined for negative values, which bytes of a UTF-8 name can be where char is
    // signed, hence the unsigned char.
    std::transform(ext.begin(), ext.end(), ext.begin(),
                   [](unsigned char c) { return static_cast<char>(std::tolower(c)); });
    for (const AudioFileFormat& i : Infos()) {
        if (ext == i.extension) {
            if (format) *format = i.format;
            return true;
        }
    }
    return false;
}

std::string AudioSaveWildcard() {
    std::string out;
    // Label and pattern alternate, all parted by "|": "AIFF Audio File|*.aiff|WAV Audio
    // File|*.wav" and so on.
    for (const AudioFileFormat& i : Infos())
        out += std::string(out.empty() ? "" : "|") + i.label + "|*." + i.extension;
    return out;
}

// With Wav chosen, "talk.mp3" stays as it is and used becomes Mp3, while "talk.v2" becomes
// "talk.v2.wav". A null used is allowed.
std::string WithAudioExtension(const std::string& path, AudioFormat chosen, AudioFormat* used) {
    AudioFormat named;
    if (AudioFormatForPath(path, &named)) {
        if (used) *used = named;
        return path;
    }
    if (used) *used = chosen;
    return path + "." + AudioFormatExtension(chosen);
}
