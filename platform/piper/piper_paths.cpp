/*
 * Builds the paths of Piper's files from the environment variables, reading them again on each
 * call and touching no disk. An empty base folder is handed on as an empty string, so that a
 * missing HOME never turns into a path such as "/piper" at the root.
 */
#include "platform/piper/piper_paths.h"

#include <cstdlib>

std::string ParlanceDataFolder() {
    const char* data = std::getenv("XDG_DATA_HOME");
    // A relative or empty XDG_DATA_HOME falls through to HOME; "/d" gives "/d/parlance".
    if (data && *data == '/') return std::string(data) + "/parlance";
    const char* home = std::getenv("HOME");
    if (!home || !*home) return std::string();
    return std::string(home) + "/.local/share/parlance";
}

std::string PiperEnvironmentFolder() {
    const std::string data = ParlanceDataFolder();
    return data.empty() ? data : data + "/piper";
}

std::string PiperPython() {
    const std::string env = PiperEnvironmentFolder();
    return env.empty() ? env : env + "/bin/python3";
}

std::string PiperVoiceFolder() {
    const std::string data = ParlanceDataFolder();
    return data.empty() ? data : data + "/voices";
}

std::string PiperAlignedModel(const std::string& key) {
    const std::string voices = PiperVoiceFolder();
    return voices.empty() ? voices : voices + "/.aligned/" + key + ".onnx";
}

std::string PiperUnpatchableNote(const std::string& voice_folder, const std::string& key) {
    return voice_folder.empty() ? voice_folder : voice_folder + "/.aligned/" + key + ".unpatchable";
}
