#pragma once

#include <condition_variable>
#include <cstdint>
#include <functional>
#include <memory>
#include <mutex>
#include <string>
#include <vector>

#include "platform/system_speech.h"
#include "speech/speech_plan.h"

/// A plan as the desktop's speech service says it: words each behind a mark that names its
/// place in the original text, pauses as breaks, speed tags as prosody.
struct SystemScript {
    struct Item {
        enum class Kind { Text, Word, Break, Rate };
        Kind kind = Kind::Text;
        std::string ssml;  ///< Text, Word: the said text, escaped for XML
        int value = 0;     ///< Break: milliseconds; Rate: percent of the reading's speed
        int pos = 0;       ///< Word: the original characters it stands for
        int len = 0;
    };
    std::vector<Item> items;
};

/// Builds the script of a plan. Voice steps are not followed: a system voice keeps speaking
/// (the service takes one voice per message).
SystemScript BuildSystemScript(const SpeechPlan& plan);
/// The SSML of the script from item `from` on; each word's mark is named by its item number.
std::string SystemSsml(const SystemScript& script, size_t from);
/// The service's rate (-100 ... 100) for a speed of -10 ... 10: 0 is the voice's normal pace.
int SystemRateForSpeed(int speed);

/// Reads aloud with the system's voices. The service plays by itself, so this runs beside the
/// speech worker rather than through it: words arrive as the service reaches their marks.
/// Pause and a change of speed or voice cut the service off and say the text again from the
/// word being spoken. Notifications carry generations of their own range (from 2^40), so they
/// never match one of the worker's.
class SystemReader {
  public:
    using Notify = std::function<void(uint64_t generation, int kind, int pos, int len)>;
    using Connect = std::function<std::unique_ptr<SystemSpeech>(SystemSpeech::Listener)>;

    explicit SystemReader(Notify notify, Connect connect = ConnectSpeechDispatcher);
    ~SystemReader();
    SystemReader(const SystemReader&) = delete;
    SystemReader& operator=(const SystemReader&) = delete;

    /// Connects and lists the voices on a thread of its own; `listed` is called there once that
    /// is over, whether there are voices or not. Later calls do nothing.
    void Start(std::function<void()> listed);
    /// Waits until the list is known, at most `seconds`; true when it is.
    bool WaitUntilListed(double seconds);
    /// The voices, once listed (empty before, and when there is no service).
    std::vector<SystemVoice> Voices() const;

    void SetVoice(size_t index);
    void SetSpeed(int speed);
    /// Replaces whatever is said by `plan`; returns the new generation.
    uint64_t Speak(SpeechPlan plan);
    void Pause();
    void Resume();
    /// Silences at once; returns the new generation.
    uint64_t Stop();
    uint64_t Generation() const;

  private:
    struct Shared;
    void SayFrom(size_t item);  // mutex held
    void Restart();             // says on from the word being spoken, with the new settings

    std::shared_ptr<Shared> shared_;
};
