/*
 * Stands in for the real Flite engine and answers from its own voice list until speech is needed.
 * Choosing a voice or synthesizing goes through Load, which fetches the factory from the module,
 * creates the engine and hands it the stored rate; from then on calls are forwarded. A failed load
 * is final for this object.
 */
#include "platform/flite/deferred_flite_engine.h"

#include <memory>
#include <string>
#include <vector>

#include "platform/flite_voice_list.h"
#include "platform/program_module.h"
#include "platform/piper/piper_paths.h"

namespace {

using FliteFactory = SpeechEngine* (*)(const std::string& voice_folder);

// Lists Flite's voices without loading Flite: its libraries come in (platform/flite, a module)
// when one of its voices is first chosen or spoken.
class DeferredFliteEngine : public SpeechEngine {
  public:
    explicit DeferredFliteEngine(std::string folder) : folder_(std::move(folder)) {}

    bool Initialize() override {
        // Identifiers must match those the loaded engine builds from the same table and folder,
        // because SetVoice passes them on unchanged.
        for (const FliteBuiltinVoice& b : kFliteBuiltinVoices)
            voices_.push_back({b.name, b.id, "en-us", std::string()});
        for (const auto& file : FliteVoiceFiles(folder_))
            voices_.push_back(
                {FliteVoiceFileName(file), file.string(), std::string(), std::string()});
        return true;
    }

    // 16000 is only a placeholder until the engine is loaded; the real rate can differ, so a value
    // read earlier may be stale after SetVoice.
    int SampleRate() const override { return engine_ ? engine_->SampleRate() : 16000; }

    std::vector<EngineVoice> Voices() override { return voices_; }

    bool SetVoice(const std::string& identifier) override {
        return Load() && engine_->SetVoice(identifier);
    }

    void SetWordsPerMinute(int wpm) override {
        // Kept even when an engine exists, so that a rate set before loading is not lost.
        wpm_ = wpm;
        if (engine_) engine_->SetWordsPerMinute(wpm);
    }

    bool Synthesize(const std::u32string& text, bool closing_pause,
                    const ChunkFunction& chunk) override {
        // Without its libraries nothing can be said, and nothing is.
        return !Load() || engine_->Synthesize(text, closing_pause, chunk);
    }

    bool CanSynthesizeInChild() const override { return true; }

  private:
    bool Load() {
        if (engine_) return true;
        // Without this flag every later call would try the module again.
        if (failed_) return false;
        std::string error;
        auto create = reinterpret_cast<FliteFactory>(
            ProgramModuleFunction("parlance_flite", "ParlanceCreateFliteEngine", &error));
        // The factory returns a bare pointer that engine_ now owns.
        if (create) engine_.reset(create(folder_));
        failed_ = !engine_ || !engine_->Initialize();
        if (failed_) {
            engine_.reset();
            return false;
        }
        if (wpm_ > 0) engine_->SetWordsPerMinute(wpm_);
        return true;
    }

    std::string folder_;
    std::vector<EngineVoice> voices_;
    std::unique_ptr<SpeechEngine> engine_;
    bool failed_ = false;
    int wpm_ = 0;
};

}  // namespace

std::unique_ptr<SpeechEngine> CreateFliteEngine(const std::string& voice_folder) {
    return std::make_unique<DeferredFliteEngine>(voice_folder);
}

std::string UserFliteVoiceFolder() {
    return PiperVoiceFolder();
}
