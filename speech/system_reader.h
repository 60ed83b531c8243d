#pragma once

#include <condition_variable>
#include <cstddef>
#include <cstdint>
#include <functional>
#include <memory>
#include <mutex>
#include <string>
#include <thread>
#include <vector>

#include "platform/system_speech.h"
#include "speech/generation_source.h"
#include "speech/reading_event.h"
#include "speech/segment_reader.h"
#include "speech/speech_plan.h"
#include "speech/word_tokens.h"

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

/// Builds the script of a plan a little at a time, so that a long text's first message goes out
/// without the whole text being gone through first. Voice steps are not followed: the service
/// takes one voice per message (a reading cuts its plan where the voice changes).
class SystemScriptBuilder {
  public:
    explicit SystemScriptBuilder(std::shared_ptr<const SpeechPlan> plan);
    /// Appends items to `script` until at least `bytes` more bytes of it are said, or the plan
    /// is through.
    void Extend(SystemScript* script, size_t bytes);
    /// Whether every step of the plan is in the script.
    bool Done() const;

  private:
    std::shared_ptr<const SpeechPlan> plan_;
    size_t step_ = 0;         // the step being gone through
    bool in_step_ = false;    // its lead is in the script
    size_t scanned_ = 0;      // its text is split into words up to here
    bool have_next_ = false;  // `next_` is its next word, not yet in the script
    WordSpan next_;
    int last_source_ = -1;  // a replacement's words all stand for one word, marked once
    bool said_before_ = false;
};

/// The whole script of a plan at once.
SystemScript BuildSystemScript(const SpeechPlan& plan);
/// The SSML of items [from, to) of the script; each word's mark is named by its item number.
std::string SystemSsml(const SystemScript& script, size_t from, size_t to = SIZE_MAX);
/// Where the piece said in one message ends when it starts at item `from`: at a sentence end
/// once about `length` bytes are in it (four times that at most), or at the script's end. The
/// service takes seconds to accept a whole book, so the text goes to it piece by piece.
size_t SystemPieceEnd(const SystemScript& script, size_t from, size_t length);
/// The service's rate (-100 ... 100) for a speed of -10 ... 10: 0 is the voice's normal pace.
int SystemRateForSpeed(int speed);

/// Reads aloud with the voices of a service that plays by itself (SystemSpeech), so this runs
/// beside the speech worker rather than through it: words arrive as the service reaches their
/// marks. Pause and a change of speed or voice cut the service off and say the text again from
/// the word being spoken. A voice is named by its position among Voices(), in decimal.
class SystemReader : public SegmentReader {
  public:
    using Notify = std::function<void(uint64_t generation, ReadingEvent event, int pos, int len)>;
    using Connect = std::function<std::unique_ptr<SystemSpeech>(SystemSpeech::Listener)>;

    /// `connect` reaches the service (null when there is none). A long text goes to the service
    /// in messages of about `piece_bytes` bytes of text. Generations come from `generations`
    /// (null: a source of its own).
    SystemReader(Notify notify, Connect connect, size_t piece_bytes = 2000,
                 std::shared_ptr<GenerationSource> generations = nullptr);
    ~SystemReader() override;
    SystemReader(const SystemReader&) = delete;
    SystemReader& operator=(const SystemReader&) = delete;

    /// Connects and lists the voices on a thread of its own; `listed` is called there once that
    /// is over, whether there are voices or not. Later calls do nothing.
    void Start(const std::function<void()>& listed);
    /// Waits until the list is known, at most `seconds`; true when it is.
    bool WaitUntilListed(double seconds);
    /// The voices, once listed (empty before, and when there is no service).
    std::vector<SystemVoice> Voices() const;

    /// The service takes one voice per message.
    bool FollowsSpeakerTags() const override { return false; }
    /// `voice`: a position among Voices(); anything else changes nothing.
    void SetVoice(const std::string& voice) override;
    void SetSpeed(int speed);
    /// Replaces whatever is said by `plan`, in `voice` when one is named; returns the new
    /// generation. The plan is put into words as the service reaches it, so a long text costs no
    /// more here than a short one.
    uint64_t Speak(std::shared_ptr<const SpeechPlan> plan, const std::string& voice) override;
    uint64_t Speak(SpeechPlan plan) {
        return Speak(std::make_shared<const SpeechPlan>(std::move(plan)), std::string());
    }
    void Pause() override;
    void Resume() override;
    /// Silences at once; the text said next gets a new generation.
    void Stop() override;
    /// The generation of the text said now (or last).
    uint64_t Generation() const;

  private:
    struct Shared;
    void Restart();  // says on from the word being spoken, with the new settings

    std::shared_ptr<Shared> shared_;
    std::thread connect_thread_;  // connects and lists the voices
};
