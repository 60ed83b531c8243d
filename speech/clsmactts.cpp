/*
 * Joins the program's one speech interface to the readers that say text: a worker that makes
 * samples and one reader per engine that speaks aloud, with a relay choosing among them for each
 * reading. Notices come in on the readers' threads, are posted to the outlet's thread, checked
 * there against the current generation and then delivered. The voice list is rebuilt from blocks,
 * one per engine, and a position in it leads to a reader and that reader's identifier. A Write
 * goes straight to the worker, past the relay. After shutdown the null relay and worker pointers
 * turn later calls and late tasks into no-ops.
 */
#include "speech/clsmactts.h"

#include <algorithm>

#include "speech/engine_registry.h"
#include "speech/generation_source.h"
#include "speech/heard_watcher.h"
#include "speech/multi_engine.h"
#include "speech/reading_plan.h"
#include "speech/reading_relay.h"
#include "speech/speech_worker.h"
#include "speech/system_reader.h"
#include "speech/voice_order.h"
#include "speech/worker_reader.h"

namespace {

// The pointer stays empty until StartSpeechChannel fills it. Being local to the function, it
// exists by the time of the first call, even one made while other globals are being built.
std::unique_ptr<clsmactts>& Channel() {
    static std::unique_ptr<clsmactts> channel;
    return channel;
}

// Holds what SetSpeechChannelOutlet was given until clsvoice has to make a channel; a channel that
// already exists keeps the outlet it was built with.
ChannelOutlet& DefaultOutlet() {
    static ChannelOutlet outlet;
    return outlet;
}

// Non-zero only while the outlet's deliver runs. FinishedWrite compares generations with it to
// tell whether the end being delivered is that of the Write it knows about.
uint64_t g_delivering = 0;

const char kSeparator[] = " \xe2\x80\x94 ";  // " — "

// The reader of every engine that makes samples.
constexpr int kWorkerReader = 0;

// The words that refuse a file for `engine`'s voices.
std::string AloudOnlyOf(const EngineRegistration* engine) {
    // The words start in lower case and carry no full stop, because AloudOnlyMessage makes a
    // sentence of them and WritePlan uses them as they are. A null engine gets the general
    // wording.
    if (engine && !engine->aloud_only.empty()) return engine->aloud_only;
    return "these voices only speak aloud: choose another voice to save speech to a file";
}

}  // namespace

void StartSpeechChannel(ChannelOutlet outlet) {
    // The first outlet wins: when a channel exists, the one passed here is dropped.
    if (!Channel()) Channel() = std::make_unique<clsmactts>(std::move(outlet));
}

void SetSpeechChannelOutlet(ChannelOutlet outlet) {
    DefaultOutlet() = std::move(outlet);
}

void StopSpeechChannel() {
    // The object is kept rather than reset, so that a later clsvoice() finds the silent channel
    // instead of making a new one with new threads.
    if (Channel()) Channel()->Shutdown();
}

clsmactts& clsvoice() {
    if (!Channel()) StartSpeechChannel(DefaultOutlet());
    return *Channel();
}

// Callable from a reader's thread. The queued task holds only a weak reference to alive_, so one
// that runs after the destructor has reset it is skipped and never touches the destroyed channel.
// Without a post function the task is dropped.
void clsmactts::Post(std::function<void()> task) {
    if (!outlet_.post) return;
    std::weak_ptr<bool> alive = alive_;
    outlet_.post([alive, task = std::move(task)] {
        if (alive.lock()) task();
    });
}

clsmactts::clsmactts(ChannelOutlet outlet)
    : outlet_(std::move(outlet)), generations_(std::make_shared<GenerationSource>()) {
    // The readers report from their own threads; receivers expect the outlet's thread, and
    // only the notifications of the text being spoken now may reach them.
    auto notify = [this](uint64_t generation, ReadingEvent kind, int pos, int len) {
        // Runs on a reader's thread, so it touches no channel state itself; the values are copied
        // into the task and looked at in OnReaderEvent.
        Post([this, generation, kind, pos, len] { OnReaderEvent(generation, kind, pos, len); });
    };
    worker_ = new SpeechWorker(CreateSpeechEngines(), notify, 2000, generations_);
    worker_reader_ = std::make_unique<WorkerReader>(worker_);
    // A reader's place in this vector is its number everywhere else. The worker's reader goes in
    // first and so is 0, which kWorkerReader relies on.
    std::vector<SegmentReader*> readers = {worker_reader_.get()};
    for (const EngineRegistration& engine : RegisteredEngines()) {
        if (engine.kind != EngineKind::Aloud) continue;
        AloudEngine aloud;
        aloud.engine = &engine;
        // Taken before the push below, so it equals the index the speaker is about to get: the
        // first engine that speaks aloud gets 1, the next 2.
        aloud.reader = static_cast<int>(readers.size());
        aloud.speaker = std::make_unique<SystemReader>(notify, engine.connect, 2000, generations_);
        readers.push_back(aloud.speaker.get());
        // Moving the entry, or aloud_ growing later, leaves the speaker itself where it is on the
        // heap, so the raw pointer already in readers stays valid.
        aloud_.push_back(std::move(aloud));
    }
    relay_ = new ReadingRelay(
        readers, [this](const std::u32string& name) { return VoiceForTag(name); }, generations_);
    // Needs worker_, whose voices form the first blocks; the blocks added below go behind them.
    GetVoicesInfo();
    // An engine that speaks aloud without keeping the program waiting is listed at once.
    for (AloudEngine& aloud : aloud_) {
        if (aloud.engine->voices_later) continue;
        aloud.speaker->Start(nullptr);
        aloud.speaker->WaitUntilListed(60);
        AddLateVoices(aloud);
    }
    // Puts worker and speakers at a known speed, 160 words a minute for the worker. SetVoice(0)
    // changes nothing when no voice was found.
    SetRate(0);
    SetVoice(0);
}

// Shutdown comes first because the readers' threads may still call Post, which copies alive_; only
// once they are joined is it reset. The voice list outlives Shutdown and is therefore freed here.
clsmactts::~clsmactts() {
    Shutdown();
    alive_.reset();
    delete voices;
}

// A null relay_ is the mark of a channel that is shut, so a second call, such as the destructor's
// after StopSpeechChannel, returns at once.
void clsmactts::Shutdown() {
    if (!relay_) return;
    // The relay was given raw pointers to the readers, so it goes before them; for the same reason
    // worker_reader_ goes before the worker it was built on.
    delete relay_;
    relay_ = nullptr;
    // Each joins its threads; what they posted meanwhile finds the channel shut and does nothing.
    worker_reader_.reset();
    delete worker_;
    worker_ = nullptr;
    // Only the speakers go. The entries stay, since SetEngineVoices still looks up reader numbers
    // in them, and AddLateVoices therefore checks for a null speaker.
    for (AloudEngine& aloud : aloud_) aloud.speaker.reset();
}

// Decides on the outlet's thread whether a notice still counts. It may have been posted before a
// Stop or a newer text, so its generation is compared with the state now, not with that at the
// time of posting.
void clsmactts::OnReaderEvent(uint64_t generation, ReadingEvent kind, int pos, int len) {
    if (!relay_) return;
    if (kind == ReadingEvent::Paused) {
        // The channel's own state; the windows hear of the pause from the one who asked for it.
        // Only the worker sends this notice.
        held_generation_ = generation;
        held_pause_ = pos;
        return;
    }
    // A reading is delivered under the relay's number, which need not be the reader's own number
    // that came with the notice. SpeakingGeneration reports the same number, so the two can be
    // compared.
    uint64_t delivered = 0;
    // Every reader's numbers come from one source: a Write's number is the worker's alone.
    if (writing_ != 0 && generation == writing_ && worker_->Generation() == generation)
        delivered = generation;
    else if (relay_->Take(generation, kind, pos, len))
        delivered = relay_->Generation();
    else
        return;
    // Set just around the call so that the receiver can ask FinishedWrite from inside it; back at
    // 0, that question gets an empty outcome.
    g_delivering = delivered;
    if (outlet_.deliver) outlet_.deliver(VoxKindOf(kind), pos, len);
    g_delivering = 0;
}

void clsmactts::GetVoicesInfo() {
    if (voices) return;  // built once; ReloadEngineVoices brings it up to date
    voices = new VoiceList;
    SetWorkerVoices(worker_->Voices());
}

void clsmactts::SetWorkerVoices(const std::vector<EngineVoice>& engine) {
    // The worker's voices come engine after engine, each named and identified with its engine.
    std::vector<VoiceBlock> blocks;
    // Cuts the list into runs of equal engine names: for engines A, A, B the runs are [0, 2) and
    // [2, 3). This needs the voices of an engine to stand together; separated ones would end up in
    // two blocks.
    for (size_t first = 0; first < engine.size();) {
        size_t end = first;
        while (end < engine.size() && engine[end].engine == engine[first].engine) ++end;
        // The registration may be null for an engine that is not registered; ListVoices then
        // treats its voices as able to go into a file.
        VoiceBlock block{FindRegisteredEngine(engine[first].engine), kWorkerReader,
                         std::vector<EngineVoice>(engine.begin() + static_cast<long>(first),
                                                  engine.begin() + static_cast<long>(end))};
        std::vector<std::string> languages;
        for (const EngineVoice& v : block.voices) languages.push_back(v.language);
        // Each engine's voices in the order of the user's language.
        std::vector<EngineVoice> ordered;
        // OrderVoices gives positions in the languages it was handed, which match those in
        // block.voices because both were filled in the same order.
        for (int i : OrderVoices(UserLocale(), languages))
            ordered.push_back(block.voices[static_cast<size_t>(i)]);
        block.voices = std::move(ordered);
        blocks.push_back(std::move(block));
        first = end;
    }
    // The other readers' blocks are carried over behind the worker's in their old order, so a
    // reload of the worker's voices does not lose them.
    for (VoiceBlock& block : blocks_)
        if (block.reader != kWorkerReader) blocks.push_back(std::move(block));
    blocks_ = std::move(blocks);
    ListVoices();
}

// Fills voices->entries and listed_ in step, so that one index names the same voice in both;
// SetVoice, SpeaksAloudOnly and VoiceForTag depend on that. Change blocks_ and call this rather
// than editing either list alone.
void clsmactts::ListVoices() {
    voices->entries.clear();
    listed_.clear();
    for (const VoiceBlock& block : blocks_) {
        const bool to_file = !block.engine || block.engine->writes_files;
        for (const EngineVoice& v : block.voices) {
            VoiceInfo info;
            info.index = static_cast<int>(voices->entries.size());
            // Trimmed on both sides because VoiceForTag trims the name in a tag before comparing
            // the two.
            wxString name = wxString::FromUTF8(v.name);
            name.Trim(true).Trim(false);
            info.id = info.name = info.description = name;
            info.engine = wxString::FromUTF8(v.engine);
            info.language = "409";
            info.languageCode = wxString::FromUTF8(v.language);
            info.wordMarks = v.wordMarks;
            voices->entries.push_back(info);
            listed_.push_back({block.reader, v.identifier, to_file});
        }
    }
    voices->count = static_cast<int>(voices->entries.size());
}

void clsmactts::SetEngineVoices(const std::string& engine, const std::vector<EngineVoice>& found) {
    if (!voices) return;
    const EngineRegistration* registered = FindRegisteredEngine(engine);
    if (!registered) return;
    // Stays the worker unless the engine has a speaker of its own in aloud_.
    int reader = kWorkerReader;
    for (const AloudEngine& aloud : aloud_)
        if (aloud.engine == registered) reader = aloud.reader;
    std::vector<std::string> languages;
    languages.reserve(found.size());
    for (const EngineVoice& v : found) languages.push_back(v.language);
    VoiceBlock block{registered, reader, {}};
    for (int i : OrderVoices(UserLocale(), languages)) {
        // Works on a copy, as the caller's voices carry no engine. For engine "Flite", a voice
        // "Anna" with identifier "anna" is listed as "Flite — Anna"; if the worker says it, its
        // identifier becomes "Flite:anna", otherwise it stays "anna".
        EngineVoice v = found[static_cast<size_t>(i)];
        v.engine = engine;
        v.name = engine + kSeparator + v.name;
        // The worker takes its voices with the engine in front; a reader of its own without.
        if (reader == kWorkerReader) v.identifier = engine + ":" + v.identifier;
        block.voices.push_back(std::move(v));
    }
    // A block already there is replaced where it stands, so the voices before it keep their
    // positions and those after it shift by the change in its size. A new engine goes to the end.
    auto at = std::find_if(blocks_.begin(), blocks_.end(),
                           [&](const VoiceBlock& b) { return b.engine == registered; });
    if (at != blocks_.end())
        *at = std::move(block);
    else
        blocks_.push_back(std::move(block));
    ListVoices();
}

void clsmactts::ReloadEngineVoices(std::function<void(const VoiceReload&)> done) {
    if (!worker_) return;
    // The result is posted on rather than used in the callback, because the lists may only change
    // on the outlet's thread.
    worker_->ReloadVoices([this, done = std::move(done)](std::vector<EngineVoice> engine) {
        Post([this, done, engine = std::move(engine)] { TakeEngineVoices(engine, done); });
    });
}

void clsmactts::TakeEngineVoices(const std::vector<EngineVoice>& engine,
                                 const std::function<void(const VoiceReload&)>& done) {
    // The task may have been queued before a Shutdown; in that case done is not called.
    if (!relay_ || !voices) return;
    VoiceReload reload;
    // Both copies have to be taken before SetWorkerVoices, which rebuilds the list and listed_ in
    // place.
    reload.before = *voices;
    const std::vector<ListedVoice> before = listed_;
    SetWorkerVoices(engine);
    // A voice is the same voice by its reader and identifier wherever the list puts it now.
    for (const ListedVoice& old : before) {
        const auto at = std::find_if(listed_.begin(), listed_.end(), [&](const ListedVoice& now) {
            return now.reader == old.reader && now.voice == old.voice;
        });
        // With voices a, b, c before and x, a, c now, moved becomes 1, -1, 2.
        reload.moved.push_back(at == listed_.end() ? -1 : static_cast<int>(at - listed_.begin()));
    }
    // The remembered position follows its voice. In that example 0 becomes 1, while 1, whose voice
    // is gone, gives -1 and falls back to 0.
    last_voice_ = std::max(0, reload.Moved(last_voice_));
    if (done) done(reload);
}

wxString AloudOnlyMessage() {
    const EngineRegistration* aloud = nullptr;
    // The second condition keeps the first match. With no such engine the pointer stays null and
    // AloudOnlyOf supplies its general words.
    for (const EngineRegistration& engine : RegisteredEngines())
        if (!engine.writes_files && !aloud) aloud = &engine;
    wxString text = wxString::FromUTF8(AloudOnlyOf(aloud));
    return text.Left(1).Upper() + text.Mid(1) + ".";
}

void clsmactts::StartLateVoices(const std::function<void()>& added) {
    if (!relay_) return;
    for (size_t k = 0; k < aloud_.size(); ++k) {
        if (!aloud_[k].engine->voices_later) continue;
        // The speaker's callback only posts; the list is changed in the inner task, which checks
        // relay_ again because the channel may have been shut meanwhile. Capturing the index works
        // since aloud_ is filled in the constructor alone and its entries outlast Shutdown.
        aloud_[k].speaker->Start([this, added, k] {
            Post([this, added, k] {
                if (!relay_) return;
                AddLateVoices(aloud_[k]);
                if (added) added();
            });
        });
    }
}

// The limit applies to each engine in turn. One that does not list its voices in time is left
// unmarked, so a later call or the callback of StartLateVoices can still add them.
void clsmactts::WaitForLateVoices(double seconds) {
    if (!relay_) return;
    for (AloudEngine& aloud : aloud_) {
        if (!aloud.engine->voices_later) continue;
        aloud.speaker->Start(nullptr);
        if (aloud.speaker->WaitUntilListed(seconds)) AddLateVoices(aloud);
    }
}

void clsmactts::AddLateVoices(AloudEngine& aloud) {
    // StartLateVoices and WaitForLateVoices can both get here for the same engine; the flag lets
    // only the first of them build the block.
    if (aloud.added || !voices || !aloud.speaker) return;
    aloud.added = true;
    std::vector<EngineVoice> found;
    const std::vector<SystemVoice> listed = aloud.speaker->Voices();
    for (size_t i = 0; i < listed.size(); ++i) {
        const SystemVoice& v = listed[i];
        EngineVoice voice;
        // The service's name trimmed as every voice's is, before its module is added.
        wxString name = wxString::FromUTF8(v.name);
        name.Trim(true).Trim(false);
        voice.name = name.utf8_string();
        if (!v.module.empty()) voice.name += " (" + v.module + ")";
        // The index in the speaker's own list, fixed before SetEngineVoices sorts by language: the
        // voice at 3 keeps the identifier "3" even when it is shown first.
        voice.identifier = std::to_string(i);  // as the reader takes it
        voice.language = v.language;
        found.push_back(std::move(voice));
    }
    SetEngineVoices(aloud.engine->name, found);
}

// True also proves that the index lies within listed_, which WritePlan relies on. An index naming
// no voice gives false, so such a Write goes to the worker.
bool clsmactts::SpeaksAloudOnly(int index) const {
    return index >= 0 && index < static_cast<int>(listed_.size()) &&
           !listed_[static_cast<size_t>(index)].to_file;
}

void clsmactts::SetVoice(int index) {
    if (!relay_ || index < 0 || index >= static_cast<int>(listed_.size())) return;
    last_voice_ = index;
    const ListedVoice& listed = listed_[static_cast<size_t>(index)];
    VoiceTarget voice;
    voice.reader = listed.reader;
    voice.voice = listed.voice;
    // The relay gets the reader and identifier, not the position, so a list that is reordered
    // later does not change which voice reads.
    relay_->SetUserVoice(voice);
}

VoiceTarget clsmactts::VoiceForTag(const std::u32string& name) const {
    VoiceTarget voice;
    wxString wanted;
    for (char32_t c : name) wanted += wxUniChar(static_cast<wxUint32>(c));
    wanted.Trim(true).Trim(false);
    // A tag names a voice as the speaker list shows it; letters may differ in case. The worker
    // finds its own voices in tags by its own rules and follows them itself.
    if (voices)
        for (size_t i = 0; i < voices->entries.size() && i < listed_.size(); ++i) {
            // Compares without regard to case and takes the first match in list order, among the
            // voices of the readers that speak aloud.
            if (listed_[i].reader == kWorkerReader ||
                !voices->entries[i].name.IsSameAs(wanted, false))
                continue;
            voice.reader = listed_[i].reader;
            voice.voice = listed_[i].voice;
            return voice;
        }
    // Reached only when no aloud voice has that name, so those win over the worker's. Only the
    // reader is filled in, as the worker works out the voice from the tag itself.
    if (worker_ && worker_->KnowsVoice(name)) voice.reader = kWorkerReader;
    return voice;
}

void clsmactts::SetRate(int speed) {
    // Remembered as given, even when out of range or after a shutdown; the worker gets the clamped
    // value, so 15 is kept as 15 but read at the rate for 10, 360 words a minute.
    last_speed_ = speed;
    if (!worker_) return;
    worker_->SetWordsPerMinute(WordsPerMinuteForSpeed(std::clamp(speed, -10, 10)));
    for (AloudEngine& aloud : aloud_) aloud.speaker->SetSpeed(speed);
}

void clsmactts::Speak(const wxString& text, int flags) {
    SpeakPlan((flags & kAsWritten) ? PlainSpeechPlan(CodePoints(text)) : PlanForReading(text));
}

void clsmactts::Write(const wxString& text, const wxString& path, int flags) {
    // kAsWritten has done its work in choosing the plan, so just the subtitle flags are passed on.
    WritePlan((flags & kAsWritten) ? PlainSpeechPlan(CodePoints(text)) : PlanForReading(text), path,
              flags & (kWriteSubtitlesSrt | kWriteSubtitlesLrc));
}

void clsmactts::SpeakPlan(SpeechPlan plan) {
    if (!relay_) return;
    // From here on OnReaderEvent judges notices by the relay alone; one left over from an earlier
    // Write no longer matches writing_.
    writing_ = 0;
    paused_ = false;
    relay_->Speak(std::make_shared<const SpeechPlan>(std::move(plan)));
}

void clsmactts::WritePlan(SpeechPlan plan, const wxString& path, int flags) {
    if (!relay_) return;
    paused_ = false;
    if (!SpeaksAloudOnly(last_voice_)) {
        // The worker is also the relay's reader 0, so reading is stopped before the worker is
        // given the file.
        relay_->Stop();
        writing_ = worker_->Write(std::move(plan), std::string(path.utf8_str()), flags);
        return;
    }
    // A service that plays what it says hands nothing back: the file is refused, never left
    // empty, and the refusal ends the Write as a failure does.
    writing_ = 0;
    // last_voice_ is in range here, since SpeaksAloudOnly has just returned true for it.
    const ListedVoice& chosen = listed_[static_cast<size_t>(last_voice_)];
    const EngineRegistration* engine = nullptr;
    for (const AloudEngine& aloud : aloud_)
        if (aloud.reader == chosen.reader) engine = aloud.engine;
    // Stop starts a new generation, and the refused Write borrows its number: the task below and
    // FinishedWrite recognise the refusal by it.
    const uint64_t generation = relay_->Stop();
    refused_generation_ = generation;
    refused_ = WriteOutcome();
    refused_.path = path;
    refused_.error = wxString::FromUTF8(AloudOnlyOf(engine));
    // Posted so that the caller gets control back before the end arrives, as with a real Write. If
    // anything newer has started by then, the relay's generation differs and the end is dropped.
    Post([this, generation] {
        if (!relay_ || relay_->Generation() != generation) return;
        g_delivering = generation;
        if (outlet_.deliver) outlet_.deliver(VoxKindOf(ReadingEvent::End), 0, 0);
        g_delivering = 0;
    });
}

void clsmactts::StartFiles(int flags) {
    if (!relay_) return;
    paused_ = false;
    relay_->Stop();
    // Kept apart from writing_, which a Stop or a new reading clears: AddFile goes on naming the
    // run it belongs to, even when that run is over.
    files_generation_ = worker_->StartFiles(flags & (kWriteSubtitlesSrt | kWriteSubtitlesLrc));
    // The files' notices come from the worker under this generation, as a Write's do.
    writing_ = files_generation_;
}

void clsmactts::AddFile(int key, const wxString& text, const wxString& path) {
    if (!worker_) return;
    worker_->AddFile(files_generation_, key, PlanForReading(text), std::string(path.utf8_str()));
}

void clsmactts::DropFile(int key) {
    if (!worker_) return;
    worker_->DropFile(key);
}

WriteOutcome clsmactts::FileOutcome(int key) const {
    if (!worker_) return WriteOutcome();
    const SpeechWorker::WriteOutcome ended = worker_->FileOutcome(key);
    // Copies the worker's outcome field by field because its strings are UTF-8, while the
    // channel's outcome holds wxString.
    WriteOutcome outcome;
    outcome.complete = ended.complete;
    outcome.path = wxString::FromUTF8(ended.path);
    outcome.error = wxString::FromUTF8(ended.error);
    return outcome;
}

void clsmactts::Pause() {
    if (!relay_) return;
    relay_->Pause();
    // Speaking() is negative when nothing is being read, so a Pause then leaves no flag behind to
    // make IsPaused true for a later text.
    paused_ = relay_->Speaking() >= 0;
}
void clsmactts::Resume() {
    paused_ = false;
    if (relay_) relay_->Resume();
}
void clsmactts::Stop() {
    writing_ = 0;
    paused_ = false;
    if (relay_) relay_->Stop();
}

bool clsmactts::IsPaused() const {
    if (!relay_ || !paused_) return false;
    const int speaking = relay_->Speaking();
    if (speaking < 0) return false;
    // An engine that speaks aloud is cut off as it pauses, and says on from the word later.
    if (speaking != kWorkerReader) return true;
    // A segment the relay started while paused pauses anew, with a pause of its own.
    return held_generation_ == worker_->Generation() &&
           held_pause_ == PauseNotice(worker_->PauseNumber());
}

WriteOutcome clsmactts::FinishedWrite() const {
    WriteOutcome outcome;
    // The test against 0 matters: outside a delivery g_delivering is 0 as well, and without it a
    // channel that never refused a Write would match. The check of last.generation below does the
    // same for the worker.
    if (refused_generation_ != 0 && refused_generation_ == g_delivering) return refused_;
    if (!worker_) return outcome;
    const SpeechWorker::WriteOutcome last = worker_->LastWrite();
    if (last.generation == 0 || last.generation != g_delivering) return outcome;
    outcome.complete = last.complete;
    outcome.path = wxString::FromUTF8(last.path);
    outcome.error = wxString::FromUTF8(last.error);
    return outcome;
}

bool clsmactts::EnginePreparing() const {
    return worker_ && worker_->EnginePreparing();
}

wxString clsmactts::TakeSpeakFailure() {
    return wxString::FromUTF8(worker_->TakeSpeakFailure());
}

uint64_t clsmactts::SpeakingGeneration() const {
    if (!relay_) return 0;
    // A Write or a run of files is numbered by the worker, a reading by the relay; writing_ tells
    // which of the two is under way.
    return writing_ != 0 ? worker_->Generation() : relay_->Generation();
}

bool clsmactts::ReadingWithAloudVoice() const {
    // Negative means nothing is read and 0 is the worker, so the readers that speak aloud are
    // those from 1 up.
    return relay_ && relay_->Speaking() > kWorkerReader;
}

uint64_t clsmactts::DeliveringGeneration() {
    return g_delivering;
}

int WordsPerMinuteForSpeed(int speed) {
    // Both halves meet at 160 for speed 0: 3 gives 220 and -3 gives 130, and the ends are 360 and
    // 60. Nothing is clamped here, and -16 would already give 0, so callers keep to -10 ... 10 as
    // SetRate does.
    return speed >= 0 ? 160 + 20 * speed : 160 + 10 * speed;
}
