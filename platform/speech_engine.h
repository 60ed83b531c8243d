#pragma once

#include <functional>
#include <memory>
#include <string>
#include <vector>

/// One voice the engine offers, in the engine's own order.
struct EngineVoice {
    std::string name;        ///< shown to the user, e.g. "English (America)"
    std::string identifier;  ///< what SetVoice takes, e.g. "gmw/en-US"
    std::string language;    ///< the voice's main language code, e.g. "en-us"
    std::string engine;      ///< the engine's name where several engines share one list
    bool wordMarks = true;   ///< false when the voice marks only each sentence's first word
};

/// A word the engine reports inside a chunk of audio.
struct EngineWord {
    int position = 0;  ///< code points from the start of the synthesised text, from 0
    int length = 0;    ///< in code points
    long sample = 0;   ///< sample index from the start of the synthesised text
};

/// A speech synthesiser. Not thread-safe: every call, Initialize included, comes from one thread.
class SpeechEngine {
  public:
    virtual ~SpeechEngine() = default;

    /// Receives each chunk of audio with the words that start in it; returns false to stop.
    using ChunkFunction =
        std::function<bool(const short* samples, int count, const std::vector<EngineWord>& words)>;

    /// Loads the engine; false when it cannot run (no data).
    virtual bool Initialize() = 0;
    /// Samples a second of what Synthesize hands over; may change with the voice.
    virtual int SampleRate() const = 0;
    virtual std::vector<EngineVoice> Voices() = 0;
    /// Looks again for voices installed or removed since the last look (voice files in a
    /// folder); true when Voices() changed. A voice chosen before stays chosen while it is there.
    virtual bool ReloadVoices() { return false; }
    virtual bool SetVoice(const std::string& identifier) = 0;
    /// Any rate from 60 upwards; rates the engine cannot reach directly get pauses between words.
    virtual void SetWordsPerMinute(int wpm) = 0;
    /// Synthesises `text` (code points) chunk by chunk; true when it ran to its end.
    /// `closing_pause`: end with the pause that closes a sentence; false when the speech runs on
    /// in the next call (after a change of speed or voice within a sentence).
    virtual bool Synthesize(const std::u32string& text, bool closing_pause,
                            const ChunkFunction& chunk) = 0;
    /// Whether a forked copy of the process can go on synthesising with the current voice on
    /// its own: true for an engine wholly in process, false for one that talks to a server.
    virtual bool CanSynthesizeInChild() const { return false; }
    /// Why the last Synthesize ended before its text did when it was no stop (a helper that
    /// died, a voice that would not load), in words for the user; empty otherwise. Cleared as
    /// it is taken.
    virtual std::string TakeFailure() { return std::string(); }
    /// Whether the engine is getting ready to make its first sound (a program starting, a voice
    /// loading), which the user waits through; read from any thread.
    virtual bool Preparing() const { return false; }
};
