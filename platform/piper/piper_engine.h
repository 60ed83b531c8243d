#pragma once

#include <memory>
#include <string>

#include "platform/speech_engine.h"

/// Piper's natural voices: every `K.onnx` with its `K.onnx.json` in `voice_folder`, spoken by
/// a helper program of Piper's environment (none when that is not set up).
std::unique_ptr<SpeechEngine> CreatePiperEngine(const std::string& voice_folder);
