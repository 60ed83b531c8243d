#pragma once

#include <memory>
#include <string>

#include "platform/speech_engine.h"

/// libflite in process: its built-in US English voices, then every `.flitevox` file in
/// `voice_folder` (empty: none), in name order.
std::unique_ptr<SpeechEngine> CreateFliteEngine(const std::string& voice_folder);

/// Where the user puts Flite voice files: $XDG_DATA_HOME/parlance/voices, by default
/// ~/.local/share/parlance/voices.
std::string UserFliteVoiceFolder();
