#pragma once

#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "platform/speech_engine.h"
#include "platform/system_speech.h"

/// How an engine's speech comes out.
enum class EngineKind {
    Samples,  ///< it hands samples to the speech worker, which plays them or writes a file
    Aloud,    ///< it plays what it says by itself (a desktop service), through a reader of its own
};

/// One engine as the program knows it. Every engine registers once, in engine_list.cpp, the one
/// file of this folder that names engines; nothing else here knows which ones there are.
struct EngineRegistration {
    std::string name;  ///< before each of its voices in the list and in their identifiers
    EngineKind kind = EngineKind::Samples;
    /// Its voices are known only once it has connected, after start-up: they join the end of the
    /// list then (an engine that makes samples lists its voices as the worker starts).
    bool voices_later = false;
    /// Its voices can be spoken into a file; when not, Write refuses them with `aloud_only`.
    bool writes_files = true;
    /// Samples: makes the engine (it starts on the worker's thread).
    std::function<std::unique_ptr<SpeechEngine>()> make_engine;
    /// Aloud: reaches the service and its voices (null when there is none), off the GUI thread.
    std::function<std::unique_ptr<SystemSpeech>(SystemSpeech::Listener)> connect;
    /// Why a file cannot be made with one of its voices, as the user is told it, from a
    /// lower-case letter and without a full stop.
    std::string aloud_only;
};

/// Every registered engine, in the order their voices are listed.
const std::vector<EngineRegistration>& RegisteredEngines();

/// The registered engine named `name`; null when there is none.
const EngineRegistration* FindRegisteredEngine(const std::string& name);
