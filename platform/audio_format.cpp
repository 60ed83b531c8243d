#include "platform/audio_format.h"

#include <algorithm>
#include <cctype>

namespace {

struct FormatInfo {
    AudioFormat format;
    const char* extension;
    const char* label;
};

const std::vector<FormatInfo>& Infos() {
    static const std::vector<FormatInfo> infos = {
        {AudioFormat::Aiff, "aiff", "AIFF Audio File"},
        {AudioFormat::Wav, "wav", "WAV Audio File"},
        {AudioFormat::Flac, "flac", "FLAC Audio File"},
        {AudioFormat::OggVorbis, "ogg", "Ogg Vorbis Audio File"},
        {AudioFormat::Opus, "opus", "Opus Audio File"},
        {AudioFormat::Mp3, "mp3", "MP3 Audio File"},
    };
    return infos;
}

const FormatInfo& Info(AudioFormat format) {
    for (const FormatInfo& i : Infos())
        if (i.format == format) return i;
    return Infos().front();
}

}  // namespace

const std::vector<AudioFormat>& AudioFormats() {
    static const std::vector<AudioFormat> formats = [] {
        std::vector<AudioFormat> out;
        for (const FormatInfo& i : Infos()) out.push_back(i.format);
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

AudioFormat AudioFormatFromKey(const std::string& key) {
    for (const FormatInfo& i : Infos())
        if (key == i.extension) return i.format;
    return AudioFormat::Aiff;
}

bool AudioFormatForPath(const std::string& path, AudioFormat* format) {
    const size_t slash = path.rfind('/');
    const size_t dot = path.rfind('.');
    if (dot == std::string::npos || (slash != std::string::npos && dot < slash)) return false;
    // A path that is only an extension (".mp3") names no file.
    if (dot == 0) return false;
    std::string ext = path.substr(dot + 1);
    std::transform(ext.begin(), ext.end(), ext.begin(),
                   [](unsigned char c) { return static_cast<char>(std::tolower(c)); });
    for (const FormatInfo& i : Infos()) {
        if (ext == i.extension) {
            if (format) *format = i.format;
            return true;
        }
    }
    return false;
}

std::string AudioSaveWildcard() {
    std::string out;
    for (const FormatInfo& i : Infos())
        out += std::string(out.empty() ? "" : "|") + i.label + "|*." + i.extension;
    return out;
}

std::string WithAudioExtension(const std::string& path, AudioFormat chosen, AudioFormat* used) {
    AudioFormat named;
    if (AudioFormatForPath(path, &named)) {
        if (used) *used = named;
        return path;
    }
    if (used) *used = chosen;
    return path + "." + AudioFormatExtension(chosen);
}
