#pragma once

#include <atomic>
#include <cstddef>
#include <cstdint>
#include <mutex>
#include <string>
#include <utility>
#include <vector>

#include "platform/speech_engine.h"
#include "speech/speech_plan.h"

/// What the engine says with: the voice and speed the user wants, what the plan being said asks
/// for where it is, and what the engine was last told. SetVoice, SetWordsPerMinute, Version,
/// Voices and IdentifierFor come from any thread (the user's choice and the voices are each under
/// a mutex of their own); everything else comes from the engine thread, which alone calls the
/// engine and alone changes the voices.
class EngineSetup {
  public:
    /// A voice (engine identifier; empty: the engine's own) and a speed (0: the engine's own).
    struct VoiceSpeed {
        std::string voice;
        int wpm = 0;
    };
    /// What a plan's tags have asked for so far.
    struct Tagged {
        int percent = 100;
        std::string voice;  ///< empty: the user's voice
    };
    // Speed tags scale the user's speed within what the engine can say.
    static constexpr int kSlowestWpm = 60;
    static constexpr int kFastestWpm = 900;

    /// `voices` are the engine's, known before any other call.
    EngineSetup(SpeechEngine& engine, std::vector<EngineVoice> voices)
        : engine_(engine), voices_(std::move(voices)) {}

    /// The engine's voices in its own order.
    std::vector<EngineVoice> Voices() const;
    /// The engine's voices after it looked again for installed ones. The engine is told its
    /// voice afresh: one removed and installed again is a new one to it.
    void SetVoices(std::vector<EngineVoice> voices);

    /// The user's choice for what is said next; false when it is what it was.
    bool SetVoice(const std::string& identifier);
    bool SetWordsPerMinute(int wpm);
    /// Counts the user's changes: a reading compares it with the one it applied.
    uint64_t Version() const { return version_; }
    /// The engine's identifier of the voice a speaker tag names; empty when none.
    std::string IdentifierFor(const std::u32string& name) const;

    /// A plan starts: no tag has asked for anything yet.
    void BeginPlan();
    /// The plan has reached step `index`.
    void AtStep(size_t index) { plan_.step = index; }
    /// Takes the user's latest choice to the engine and returns its Version.
    uint64_t ApplyUser();
    uint64_t AppliedVersion() const { return applied_version_; }
    /// The user's choice as last applied.
    const VoiceSpeed& User() const { return user_; }
    /// Tells the engine what `user` and the tags so far ask for together.
    void Apply(const VoiceSpeed& user);
    /// A speed or voice step at `index`: noted for the next Apply.
    void Note(size_t index, const SpeechStep& step);
    /// The same, told to the engine at once.
    void Take(const SpeechStep& step, const VoiceSpeed& user);
    /// What the tags ask for at step `index`, as if the plan had been said up to it.
    void RestoreAt(const SpeechPlan& plan, size_t index);
    const Tagged& TaggedNow() const { return plan_.tagged; }
    void SetTagged(const Tagged& tagged) { plan_.tagged = tagged; }

  private:
    // On the engine thread, which alone changes the voices: without their lock, so that a
    // forked export child never waits for a lock another thread held at the fork.
    std::string IdentifierOf(const std::u32string& name) const;

    struct PlanState {
        size_t step = 0;
        Tagged tagged;
        long user_voice_from = -1;  // the step where the user last chose a voice
        std::string user_voice_seen;
    };

    SpeechEngine& engine_;
    mutable std::mutex voices_mutex_;  // held to change voices_ and to read it off its thread
    std::vector<EngineVoice> voices_;
    std::mutex wanted_mutex_;
    VoiceSpeed wanted_;
    std::atomic<uint64_t> version_{0};
    // Engine thread only.
    VoiceSpeed applied_;  // what the engine has now
    VoiceSpeed user_;
    uint64_t applied_version_ = 0;
    PlanState plan_;
};
