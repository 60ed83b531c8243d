#pragma once

#include <memory>

#include "platform/speech_engine.h"

/// libespeak-ng in synchronous mode.
std::unique_ptr<SpeechEngine> CreateEspeakEngine();
