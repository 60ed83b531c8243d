#pragma once

#include <wx/bmpbndl.h>
#include <wx/string.h>

/// The line under the voice buttons for a voice of `engine` (the engine as the voice list
/// names it): "Voices by eSpeak NG", "Voices by Flite", and for the system's voices the
/// service that speaks them.
wxString VoicesByCaption(const wxString& engine);

/// The bottom band's picture `band` (r_bot0, drawn without words) with `caption` written where
/// the band's loudspeaker points, at every scale the bundle holds.
wxBitmapBundle CaptionedFooter(const wxBitmapBundle& band, const wxString& caption);
