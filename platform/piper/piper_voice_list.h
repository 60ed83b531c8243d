#pragma once

#include <string>
#include <vector>

/// An installed Piper voice: `key`.onnx with its `key`.onnx.json beside it.
struct PiperVoiceFile {
    std::string key;       ///< e.g. "en_US-ljspeech-medium"
    std::string model;     ///< the .onnx file's path
    std::string name;      ///< e.g. "English (United States), ljspeech, medium"
    std::string language;  ///< e.g. "en-us"
    int sampleRate = 22050;
    /// False when the voice could not be patched to report its words' times: it marks only
    /// each sentence's start.
    bool wordMarks = true;
};

/// Every voice in `folder` whose model and configuration are both there, in key order.
/// Temporary names (a download under way) and unreadable configurations are left out.
std::vector<PiperVoiceFile> ListPiperVoices(const std::string& folder);

/// The name a voice's configuration gives it; `key` when it names nothing.
std::string PiperVoiceName(const std::string& config_text, const std::string& key);
