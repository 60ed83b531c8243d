#pragma once

#include <string>
#include <vector>

#include "platform/system_speech.h"

/// The voices of `module` in the service's reply to LIST SYNTHESIS_VOICES: one
/// "249-name<TAB>language<TAB>variant" line each, read in one pass. A "name+variant" entry
/// beside its voice is left out: espeak-ng's module lists every voice once more for each of its
/// hundred variants.
std::vector<SystemVoice> ParseSynthesisVoices(const std::string& module, const std::string& reply);
