#pragma once

#include <wx/string.h>

#include "platform/audio_format.h"

/// The export choices kept in the settings file ("FrmSet"): the last audio format chosen in a
/// save dialog and the subtitles written beside each export.
AudioFormat LastAudioFormat();
void RememberAudioFormat(AudioFormat format);

/// "none", "srt" or "lrc"; anything else reads as "none".
wxString SubtitleSetting();
void SetSubtitleSetting(const wxString& kind);

/// The channel's Write flags for the subtitle setting.
int SubtitleWriteFlags();

/// The path the save dialog's answer is written to: a typed extension naming a format keeps
/// it, anything else gets the extension of the filter chosen (AIFF keeps its ".aiff" rule).
/// `used` receives the format written.
wxString ExportPathFor(const wxString& typed, int filterIndex, AudioFormat* used);
