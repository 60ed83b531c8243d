#pragma once

#include <memory>
#include <string>
#include <vector>

#include "platform/speech_engine.h"

/// The name of a voice without the engine in front of it ("eSpeak NG — English (America)" ->
/// "English (America)"); a name without an engine stays as it is.
std::string VoiceNameWithoutEngine(const std::string& name);

/// Several engines behind one voice list: each engine's voices in its own order, engine after
/// engine, named "<engine> — <voice>". Audio comes at the first engine's rate whatever voice
/// speaks, so a voice of another engine can take over in the middle of a text.
class MultiEngine : public SpeechEngine {
  public:
    struct Part {
        std::string name;  ///< shown before each of its voices, e.g. "Flite"
        std::unique_ptr<SpeechEngine> engine;
    };
    explicit MultiEngine(std::vector<Part> parts);

    bool Initialize() override;
    int SampleRate() const override { return rate_; }
    std::vector<EngineVoice> Voices() override;
    /// Each engine's own reload; an engine that could not start before is tried again.
    bool ReloadVoices() override;
    bool SetVoice(const std::string& identifier) override;
    void SetWordsPerMinute(int wpm) override;
    bool Synthesize(const std::u32string& text, bool closing_pause,
                    const ChunkFunction& chunk) override;
    bool CanSynthesizeInChild() const override;
    std::string TakeFailure() override;
    bool Preparing() const override;

  private:
    Part* FirstStarted();
    const Part* FirstStarted() const;

    std::vector<Part> parts_;    // in the order of the list; never moved once made
    std::vector<bool> started_;  // which of them run
    Part* current_ = nullptr;
    int rate_ = 22050;
    int wpm_ = 0;
};

/// Every registered engine that makes samples, in the order of their registration.
std::unique_ptr<SpeechEngine> CreateSpeechEngines();
