#pragma once

#include <memory>

#include "platform/system_speech.h"

/// Connects to speech-dispatcher at the address the environment names (SPEECHD_ADDRESS, else
/// the user's own socket), starting it when the system allows that; null when there is none.
/// It may take a while (a service starting up): call it off the window's thread.
std::unique_ptr<SystemSpeech> ConnectSpeechDispatcher(SystemSpeech::Listener listener);
