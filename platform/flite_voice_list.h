#pragma once

#include <algorithm>
#include <filesystem>
#include <string>
#include <vector>

/// A voice built into the Flite libraries Parlance links.
struct FliteBuiltinVoice {
    const char* id;
    const char* name;
    /// Words a minute it reads English prose at unstretched.
    float natural_wpm;
    /// Its own duration stretch.
    float stretch;
};

// Unstretched, each voice reads English prose at its own pace: the words a minute here make a
// stretch of wpm / natural as long as espeak-ng at the same words a minute.
inline constexpr FliteBuiltinVoice kFliteBuiltinVoices[] = {
    {"slt", "slt (US English, female)", 170.0f, 1.0f},
    {"rms", "rms (US English, male)", 157.0f, 1.0f},
    {"awb", "awb (Scottish English, male)", 172.0f, 1.0f},
    {"kal16", "kal16 (US English, male)", 175.0f, 1.1f},
};

/// The voice files a Flite engine offers after its built-in voices: the `.flitevox` files in
/// `folder`, in name order.
inline std::vector<std::filesystem::path> FliteVoiceFiles(const std::string& folder) {
    std::vector<std::filesystem::path> files;
    std::error_code error;
    if (!folder.empty())
        for (const auto& entry : std::filesystem::directory_iterator(folder, error))
            if (entry.path().extension() == ".flitevox" && entry.is_regular_file(error))
                files.push_back(entry.path());
    std::sort(files.begin(), files.end());
    return files;
}

/// The name a voice file is listed by.
inline std::string FliteVoiceFileName(const std::filesystem::path& file) {
    return file.stem().string() + " (voice file)";
}
