/*
 * Keeps the audio format and subtitle choice in the settings file, holding no copy here, and turns
 * a save dialog's answer into an export path.
 */
#include "ui/common/audio_export_options.h"

#include "base/globals.h"
#include "settings/settings_store.h"
#include "speech/clsmactts.h"

AudioFormat LastAudioFormat() {
    return AudioFormatFromKey(
        ReadIniFile(g_iniPath, "FrmSet", "AudioFormat", "aiff").utf8_string());
}

void RememberAudioFormat(AudioFormat format) {
    WriteIniFile(g_iniPath, "FrmSet", "AudioFormat", wxString::FromUTF8(AudioFormatKey(format)));
}

wxString SubtitleSetting() {
    const wxString kind = ReadIniFile(g_iniPath, "FrmSet", "Subtitles", "none");
    // The match is exact: a stored "SRT" reads as "none", so SubtitleWriteFlags gives 0 for it.
    return kind == "srt" || kind == "lrc" ? kind : wxString("none");
}

void SetSubtitleSetting(const wxString& kind) {
    WriteIniFile(g_iniPath, "FrmSet", "Subtitles", kind);
}

int SubtitleWriteFlags() {
    const wxString kind = SubtitleSetting();
    if (kind == "srt") return kWriteSubtitlesSrt;
    if (kind == "lrc") return kWriteSubtitlesLrc;
    return 0;
}

wxString ExportPathFor(const wxString& typed, int filterIndex, AudioFormat* used) {
    const auto& formats = AudioFormats();
    // The sign is tested before the cast, which would turn -1 into a huge index; an index outside
    // the list falls back to AIFF.
    const AudioFormat chosen = filterIndex >= 0 && size_t(filterIndex) < formats.size()
                                   ? formats[size_t(filterIndex)]
                                   : AudioFormat::Aiff;
    return wxString::FromUTF8(WithAudioExtension(typed.utf8_string(), chosen, used));
}
