#pragma once

#include <cstdint>
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include <wx/string.h>

#include "speech/reading_event.h"
#include "speech/speech_plan.h"
#include "speech/subtitles.h"

#include "platform/speech_engine.h"

class GenerationSource;
class ReadingRelay;
class SegmentReader;
class SpeechWorker;
class SystemReader;
struct EngineRegistration;
struct VoiceTarget;

/// One installed voice; every speaker list shows `name`.
struct VoiceInfo {
    int index = 0;
    wxString id;
    wxString name;
    wxString description;
    wxString language;
    wxString engine;        ///< the engine that speaks it, e.g. "Flite"
    wxString languageCode;  ///< the engine's code for its language, e.g. "en-us"; may be empty
    bool wordMarks = true;  ///< false when a reading marks only each sentence's first word
};

/// The installed voices in the order the program offers them; a position means the same voice
/// everywhere (speaker lists, the "Reader" setting, SetVoice).
struct VoiceList {
    int count = 0;
    std::vector<VoiceInfo> entries;
};

/// How the list changed when voices were installed or removed while the program runs.
struct VoiceReload {
    VoiceList before;        ///< the list as it was
    std::vector<int> moved;  ///< for each position of `before`: its voice's position now, -1
                             ///< when that voice is gone
    /// Where the voice at `index` of the old list is now; -1 when gone or `index` named none.
    int Moved(int index) const {
        return index >= 0 && index < static_cast<int>(moved.size())
                   ? moved[static_cast<size_t>(index)]
                   : -1;
    }
};

/// Words per minute for a speed of -10 ... 10: 160 + 20 * speed above 0, 160 + 10 * speed below.
int WordsPerMinuteForSpeed(int speed);

/// What the user is told when a voice that only speaks aloud is asked for a file (the words of
/// the first registered engine that writes no files).
wxString AloudOnlyMessage();

/// How the channel's notifications reach their receivers.
struct ChannelOutlet {
    /// Runs a task later on the thread that drives the channel (the GUI thread); it may drop
    /// the task when nothing runs there any more.
    std::function<void(std::function<void()>)> post;
    /// Called on that thread with each notification of the text being spoken now.
    std::function<void(int kind, int pos, int len)> deliver;
};

/// How an audio file export ended.
struct WriteOutcome {
    bool complete = false;  ///< the whole file is in place at `path`
    wxString path;
    wxString error;  ///< why not, in words for the user
};

/// The one speech channel. Speak and Write return at once; words about to be heard (kind 1),
/// the end of speech or of the file (kind 2), the end of a file of a run of files (kind 3) and
/// the end of one taken off the run (kind 4) reach the outlet's `deliver` on the thread its
/// `post` runs tasks on.
class clsmactts {
  public:
    explicit clsmactts(ChannelOutlet outlet);
    ~clsmactts();
    /// Silences the channel and joins every thread it owns (the worker, the audio output, the
    /// system's reader); afterwards the voice list stays and everything else does nothing.
    void Shutdown();
    bool IsShutDown() const { return relay_ == nullptr; }
    clsmactts(const clsmactts&) = delete;
    clsmactts& operator=(const clsmactts&) = delete;

    void GetVoicesInfo();
    /// Looks for the voices of the engines whose voices come later (a speech service starting)
    /// off the calling thread; once an engine's are known they join the end of the list on the
    /// GUI thread and `added` runs there.
    void StartLateVoices(const std::function<void()>& added = nullptr);
    /// For the command line: waits at most `seconds` for those voices and adds them.
    void WaitForLateVoices(double seconds);
    /// Puts `found` (in the engine's own order, names and identifiers without the engine) in
    /// the place of the voices of the registered engine `engine`, ordered for the user's
    /// language; the voices after them move. For an engine whose voices arrive, or change,
    /// while the program runs.
    void SetEngineVoices(const std::string& engine, const std::vector<EngineVoice>& found);
    /// Has the engines of the worker look again for voices installed or removed since (a Piper
    /// voice, say) and lists their voices again, before those of the engines that speak aloud;
    /// `done` then runs on the outlet's thread. Positions may move: a voice keeps its identity,
    /// not its place.
    void ReloadEngineVoices(std::function<void(const VoiceReload&)> done);
    /// Whether the voice at a list position only speaks aloud (it cannot go into a file).
    bool SpeaksAloudOnly(int index) const;
    /// Selects the voice at a list position; an index naming no voice changes nothing.
    void SetVoice(int index);
    void SetRate(int speed);
    /// Flags of Speak and Write: hand the text over as written, without the pronunciation list
    /// and tags (listening to a replacement, the command line's --plain). Write also takes
    /// kWriteSubtitlesSrt or kWriteSubtitlesLrc.
    enum { kAsWritten = 1 };
    /// Reads `text` aloud as the reading switches say; words are notified at their place in it.
    void Speak(const wxString& text, int flags);
    /// Speaks into an audio file at `path`, in the format its extension names (AIFF when it
    /// names none), with the subtitles `flags` ask for; kind 2 arrives when the complete file
    /// is in place.
    void Write(const wxString& text, const wxString& path, int flags);
    /// The same for a plan made elsewhere.
    void SpeakPlan(SpeechPlan plan);
    void WritePlan(SpeechPlan plan, const wxString& path, int flags = 0);
    /// Starts a run of audio files said side by side, each by a process of its own; whatever
    /// was read or written before stops. Files join it through AddFile; the end of each
    /// reaches the outlet as kind 3 with the file's key as pos.
    void StartFiles(int flags);
    /// Adds `text` to the run, to be spoken into an audio file at `path` as Write would.
    void AddFile(int key, const wxString& text, const wxString& path);
    /// The file `key` is not wanted any more: no file is left of it and no kind 3 follows,
    /// unless it was complete already. Returns at once; kind 4 with the key as pos reaches the
    /// outlet once nothing more of the file comes.
    void DropFile(int key);
    /// How the file `key` of the run of files ended; not complete until its kind 3.
    WriteOutcome FileOutcome(int key) const;
    /// Pauses at the end of the word being spoken.
    void Pause();
    void Resume();
    /// Whether reading aloud has paused and its audio has stopped; every word heard before the
    /// pause has been delivered by then.
    bool IsPaused() const;
    /// Silences at once and discards the rest; no notification of the stopped text follows.
    void Stop();

    /// While the end of a Write is being delivered (kind 2): how that Write ended. At any other
    /// time, and for the end of spoken reading, an outcome that is not complete.
    WriteOutcome FinishedWrite() const;
    /// Why the last reading aloud stopped before its end when its engine failed (empty when it
    /// did not); cleared as it is taken.
    wxString TakeSpeakFailure();
    /// Whether the voice is getting ready to make its first sound (a voice loading).
    bool EnginePreparing() const;

    VoiceList* voices = nullptr;

    /// For tests: the generation of the text spoken now (each Speak, Write and Stop starts a
    /// new one), and that of the notification being delivered (0 outside a delivery).
    uint64_t SpeakingGeneration() const;
    static uint64_t DeliveringGeneration();
    /// For tests: the last speed and voice position handed to SetRate and SetVoice.
    int LastSpeed() const { return last_speed_; }
    int LastVoice() const { return last_voice_; }
    /// For tests: whether the words come from a reader that speaks aloud by itself now.
    bool ReadingWithAloudVoice() const;

  private:
    // One reader of an engine that speaks aloud.
    struct AloudEngine {
        const EngineRegistration* engine;
        int reader;  // its place among the relay's readers
        std::unique_ptr<SystemReader> speaker;
        bool added = false;  // its voices are in the list
    };
    // The voices of one engine, where they stand in the list.
    struct VoiceBlock {
        const EngineRegistration* engine;
        int reader;
        std::vector<EngineVoice> voices;  // in list order; identifiers as `reader` takes them
    };
    // Where a list position's voice is said.
    struct ListedVoice {
        int reader;
        std::string voice;
        bool to_file;
    };
    void ListVoices();  // the list and listed_ from blocks_
    // The worker's voices as the first blocks, each engine's in the order of the user's
    // language, before the blocks of the engines that speak aloud; then ListVoices.
    void SetWorkerVoices(const std::vector<EngineVoice>& engine);
    void TakeEngineVoices(const std::vector<EngineVoice>& engine,
                          const std::function<void(const VoiceReload&)>& done);
    void AddLateVoices(AloudEngine& aloud);
    // Runs `task` on the outlet's thread unless the channel is gone by then.
    void Post(std::function<void()> task);
    // On the GUI thread: a notification of any reader.
    void OnReaderEvent(uint64_t generation, ReadingEvent kind, int pos, int len);
    // Which voice a speaker tag names.
    VoiceTarget VoiceForTag(const std::u32string& name) const;

    ChannelOutlet outlet_;
    std::shared_ptr<bool> alive_ = std::make_shared<bool>(true);  // expires with the channel
    std::shared_ptr<GenerationSource> generations_;               // every reader's numbers
    SpeechWorker* worker_ = nullptr;
    std::unique_ptr<SegmentReader> worker_reader_;  // the relay's reader 0
    std::vector<AloudEngine> aloud_;
    ReadingRelay* relay_ = nullptr;  // reads aloud with any of them
    uint64_t writing_ = 0;           // the worker's generation of the Write under way
    WriteOutcome refused_;           // a Write a voice that only speaks aloud could not do
    uint64_t refused_generation_ = 0;
    uint64_t files_generation_ = 0;  // the run of files AddFile feeds
    bool paused_ = false;            // Pause was asked for the reading under way
    uint64_t held_generation_ = 0;   // the worker's last Paused notice: its generation
    int held_pause_ = 0;             // and the pause it was for
    std::vector<VoiceBlock> blocks_;
    std::vector<ListedVoice> listed_;  // in list order
    int last_speed_ = 0;
    int last_voice_ = 0;
};

/// Makes the program's one channel (once; later calls do nothing): at start-up, for the window
/// and for the command line.
void StartSpeechChannel(ChannelOutlet outlet);
/// Where a channel made on first use delivers (tests and tools that start none themselves).
void SetSpeechChannelOutlet(ChannelOutlet outlet);
/// Shuts the channel down (see clsmactts::Shutdown) before the toolkit goes; it stays in place,
/// silent, for whatever asks it afterwards.
void StopSpeechChannel();
/// The program's one channel; made on first use when nothing started it.
clsmactts& clsvoice();
