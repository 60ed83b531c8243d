#pragma once

#include <functional>
#include <memory>
#include <string>
#include <vector>

/// A voice of the desktop's speech service.
struct SystemVoice {
    std::string module;    ///< the service's output module, e.g. "espeak-ng"
    std::string name;      ///< the module's own name for it, which it takes back
    std::string language;  ///< e.g. "en-US"
};

/// The desktop's speech service (speech-dispatcher). It plays what it says itself, so nothing
/// of it can go into a file; words are reported through marks placed in the text. Calls may come
/// from any thread; events come on the service's own thread.
class SystemSpeech {
  public:
    enum class Event { Mark, End, Cancel, Pause, Resume };
    /// `message` is what Say returned; `mark` the name of the mark reached (Event::Mark only).
    using Listener = std::function<void(Event event, long message, const std::string& mark)>;

    virtual ~SystemSpeech() = default;
    /// Every voice of every module, module after module. Voices that only colour another one
    /// (espeak-ng's "English+Annie" for each of its hundred variants) are left out.
    virtual std::vector<SystemVoice> Voices() = 0;
    /// Says an SSML text with `voice` at `rate` (-100 ... 100, 0 the module's normal pace);
    /// the message number, or -1 when the service refused it.
    virtual long Say(const SystemVoice& voice, int rate, const std::string& ssml) = 0;
    /// Pause stops at the next mark; Resume goes on from there.
    virtual void Pause() = 0;
    virtual void Resume() = 0;
    /// Silences what is being said and drops what is waiting.
    virtual void Cancel() = 0;
};
