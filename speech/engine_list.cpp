// The one place that names the program's engines: each registers here once, with what the
// channel needs to know of it. A new engine is a folder under platform/ and an entry below.
#include "speech/engine_registry.h"

#include "platform/espeak/espeak_engine.h"
#include "platform/flite/deferred_flite_engine.h"
#include "platform/piper/piper_engine.h"
#include "platform/piper/piper_paths.h"
#include "platform/speechd/speechd_speech.h"

namespace {

std::vector<EngineRegistration> Registrations() {
    std::vector<EngineRegistration> engines;

    // espeak-ng's voices come first and keep their list positions whatever else is installed.
    EngineRegistration espeak;
    espeak.name = "eSpeak NG";
    espeak.make_engine = [] { return CreateEspeakEngine(); };
    engines.push_back(std::move(espeak));

    EngineRegistration flite;
    flite.name = "Flite";
    flite.make_engine = [] { return CreateFliteEngine(UserFliteVoiceFolder()); };
    engines.push_back(std::move(flite));

    EngineRegistration piper;
    piper.name = "Piper";
    piper.make_engine = [] { return CreatePiperEngine(PiperVoiceFolder()); };
    engines.push_back(std::move(piper));

    // speech-dispatcher plays what it says itself and lists its modules' voices only once it
    // has started, which may take seconds.
    EngineRegistration speechd;
    speechd.name = "System";
    speechd.kind = EngineKind::Aloud;
    speechd.voices_later = true;
    speechd.writes_files = false;
    speechd.connect = ConnectSpeechDispatcher;
    speechd.aloud_only =
        "system voices only speak aloud: choose an eSpeak NG or Flite voice to save speech to a "
        "file";
    engines.push_back(std::move(speechd));

    return engines;
}

}  // namespace

const std::vector<EngineRegistration>& RegisteredEngines() {
    static const std::vector<EngineRegistration> engines = Registrations();
    return engines;
}
