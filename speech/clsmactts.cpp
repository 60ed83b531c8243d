#include "speech/clsmactts.h"

#include <algorithm>

#include "speech/multi_engine.h"
#include "speech/reading_plan.h"
#include "speech/reading_relay.h"
#include "speech/speech_worker.h"
#include "speech/system_reader.h"
#include "speech/voice_order.h"

namespace {

std::unique_ptr<clsmactts>& Channel() {
    static std::unique_ptr<clsmactts> channel;
    return channel;
}

ChannelOutlet& DefaultOutlet() {
    static ChannelOutlet outlet;
    return outlet;
}

uint64_t g_delivering = 0;

const char kSystemPrefix[] = "System:";

const char kAloudOnly[] =
    "system voices only speak aloud: choose an eSpeak NG or Flite voice to save speech to a file";

}  // namespace

void StartSpeechChannel(ChannelOutlet outlet) {
    if (!Channel()) Channel() = std::make_unique<clsmactts>(std::move(outlet));
}

void SetSpeechChannelOutlet(ChannelOutlet outlet) {
    DefaultOutlet() = std::move(outlet);
}

void StopSpeechChannel() {
    if (Channel()) Channel()->Shutdown();
}

clsmactts& clsvoice() {
    if (!Channel()) StartSpeechChannel(DefaultOutlet());
    return *Channel();
}

void clsmactts::Post(std::function<void()> task) {
    if (!outlet_.post) return;
    std::weak_ptr<bool> alive = alive_;
    outlet_.post([alive, task = std::move(task)] {
        if (alive.lock()) task();
    });
}

clsmactts::clsmactts(ChannelOutlet outlet) : outlet_(std::move(outlet)) {
    // The readers report from their own threads; receivers expect the outlet's thread, and
    // only the notifications of the text being spoken now may reach them.
    worker_ = new SpeechWorker(CreateSpeechEngines(),
                               [this](uint64_t generation, ReadingEvent kind, int pos, int len) {
                                   Post([this, generation, kind, pos, len] {
                                       OnReaderEvent(false, generation, kind, pos, len);
                                   });
                               });
    system_ = new SystemReader([this](uint64_t generation, ReadingEvent kind, int pos, int len) {
        Post([this, generation, kind, pos, len] {
            OnReaderEvent(true, generation, kind, pos, len);
        });
    });
    relay_ = new ReadingRelay(worker_, system_,
                              [this](const std::u32string& name) { return VoiceForTag(name); });
    GetVoicesInfo();
    SetRate(0);
    SetVoice(0);
}

clsmactts::~clsmactts() {
    Shutdown();
    alive_.reset();
    delete voices;
}

void clsmactts::Shutdown() {
    if (!relay_) return;
    delete relay_;
    relay_ = nullptr;
    // Each joins its threads; what they posted meanwhile finds the channel shut and does nothing.
    delete worker_;
    worker_ = nullptr;
    delete system_;
    system_ = nullptr;
}

void clsmactts::OnReaderEvent(bool system, uint64_t generation, ReadingEvent kind, int pos,
                              int len) {
    if (!relay_) return;
    uint64_t delivered = 0;
    if (!system && writing_ != 0 && generation == writing_ && worker_->Generation() == generation)
        delivered = generation;
    else if (relay_->Take(system ? VoiceTarget::Reader::System : VoiceTarget::Reader::Engine,
                          generation, kind, pos, len))
        delivered = relay_->Generation();
    else
        return;
    g_delivering = delivered;
    if (outlet_.deliver) outlet_.deliver(VoxKindOf(kind), pos, len);
    g_delivering = 0;
}

void clsmactts::GetVoicesInfo() {
    if (voices) return;  // built once; ReloadEngineVoices brings it up to date
    voices = new VoiceList;
    ListEngineVoices(worker_->Voices());
}

void clsmactts::ListEngineVoices(const std::vector<EngineVoice>& engine) {
    voices->entries.clear();
    voice_ids_.clear();
    // Engine after engine, each in the order of the user's language: espeak-ng's voices come
    // first and keep their positions whatever else is installed.
    for (size_t first = 0; first < engine.size();) {
        size_t end = first;
        std::vector<std::string> languages;
        for (; end < engine.size() && engine[end].engine == engine[first].engine; ++end)
            languages.push_back(engine[end].language);
        for (int i : OrderVoices(UserLocale(), languages)) {
            const EngineVoice& v = engine[first + static_cast<size_t>(i)];
            VoiceInfo info;
            info.index = static_cast<int>(voices->entries.size());
            wxString name = wxString::FromUTF8(v.name);
            name.Trim(true).Trim(false);
            info.id = info.name = info.description = name;
            info.engine = wxString::FromUTF8(v.engine);
            info.language = "409";
            info.languageCode = wxString::FromUTF8(v.language);
            voices->entries.push_back(info);
            voice_ids_.push_back(v.identifier);
        }
        first = end;
    }
    voices->count = static_cast<int>(voices->entries.size());
}

void clsmactts::ReloadEngineVoices(std::function<void(const VoiceReload&)> done) {
    if (!worker_) return;
    worker_->ReloadVoices([this, done = std::move(done)](std::vector<EngineVoice> engine) {
        Post([this, done, engine = std::move(engine)] { TakeEngineVoices(engine, done); });
    });
}

void clsmactts::TakeEngineVoices(const std::vector<EngineVoice>& engine,
                                 const std::function<void(const VoiceReload&)>& done) {
    if (!relay_ || !voices) return;
    VoiceReload reload;
    reload.before = *voices;
    const std::vector<std::string> ids_before = voice_ids_;
    ListEngineVoices(engine);
    // The system's voices stay at the end of the list, after the engines' new ones.
    if (system_added_) {
        system_added_ = false;
        AddSystemVoices();
    }
    // A voice is the same voice by its identifier wherever the list puts it now.
    for (const std::string& id : ids_before) {
        const auto at = std::find(voice_ids_.begin(), voice_ids_.end(), id);
        reload.moved.push_back(at == voice_ids_.end() ? -1
                                                      : static_cast<int>(at - voice_ids_.begin()));
    }
    if (last_voice_ >= 0 && last_voice_ < static_cast<int>(reload.moved.size()))
        last_voice_ = std::max(0, reload.moved[static_cast<size_t>(last_voice_)]);
    if (done) done(reload);
}

wxString AloudOnlyMessage() {
    wxString text = wxString::FromUTF8(kAloudOnly);
    return text.Left(1).Upper() + text.Mid(1) + ".";
}

void clsmactts::StartSystemVoices(const std::function<void()>& added) {
    if (!system_) return;
    system_->Start([this, added] {
        Post([this, added] {
            AddSystemVoices();
            if (added) added();
        });
    });
}

void clsmactts::WaitForSystemVoices(double seconds) {
    if (!system_) return;
    system_->Start(nullptr);
    if (system_->WaitUntilListed(seconds)) AddSystemVoices();
}

void clsmactts::AddSystemVoices() {
    if (system_added_ || !voices || !system_) return;
    system_added_ = true;
    system_first_ = voices->entries.size();
    const std::vector<SystemVoice> found = system_->Voices();
    std::vector<std::string> languages;
    languages.reserve(found.size());
    for (const SystemVoice& v : found) languages.push_back(v.language);
    for (int i : OrderVoices(UserLocale(), languages)) {
        const SystemVoice& v = found[static_cast<size_t>(i)];
        VoiceInfo info;
        info.index = static_cast<int>(voices->entries.size());
        wxString name = wxString::FromUTF8(v.name);
        name.Trim(true).Trim(false);
        info.id = info.name = info.description = wxString::FromUTF8("System \xe2\x80\x94 ") + name +
                                                 " (" + wxString::FromUTF8(v.module) + ")";
        info.engine = "System";
        info.language = "409";
        info.languageCode = wxString::FromUTF8(v.language);
        voices->entries.push_back(info);
        voice_ids_.push_back(kSystemPrefix + std::to_string(i));
    }
    voices->count = static_cast<int>(voices->entries.size());
}

bool clsmactts::SpeaksAloudOnly(int index) const {
    return index >= 0 && index < static_cast<int>(voice_ids_.size()) &&
           voice_ids_[static_cast<size_t>(index)].rfind(kSystemPrefix, 0) == 0;
}

void clsmactts::SetVoice(int index) {
    if (!relay_ || index < 0 || index >= static_cast<int>(voice_ids_.size())) return;
    last_voice_ = index;
    system_voice_ = SpeaksAloudOnly(index);
    VoiceTarget voice;
    if (system_voice_) {
        voice.reader = VoiceTarget::Reader::System;
        voice.system = std::stoul(voice_ids_[index].substr(sizeof(kSystemPrefix) - 1));
    } else {
        voice.reader = VoiceTarget::Reader::Engine;
        voice.engine = voice_ids_[index];
    }
    relay_->SetUserVoice(voice);
}

VoiceTarget clsmactts::VoiceForTag(const std::u32string& name) const {
    VoiceTarget voice;
    wxString wanted;
    for (char32_t c : name) wanted += wxUniChar(static_cast<wxUint32>(c));
    wanted.Trim(true).Trim(false);
    // A tag names a voice as the speaker list shows it; letters may differ in case.
    if (voices)
        for (size_t i = 0; i < voices->entries.size() && i < voice_ids_.size(); ++i) {
            if (!SpeaksAloudOnly(static_cast<int>(i)) ||
                !voices->entries[i].name.IsSameAs(wanted, false))
                continue;
            voice.reader = VoiceTarget::Reader::System;
            voice.system = std::stoul(voice_ids_[i].substr(sizeof(kSystemPrefix) - 1));
            return voice;
        }
    if (worker_ && worker_->KnowsVoice(name)) voice.reader = VoiceTarget::Reader::Engine;
    return voice;
}

void clsmactts::SetRate(int speed) {
    last_speed_ = speed;
    if (!worker_) return;
    worker_->SetWordsPerMinute(WordsPerMinuteForSpeed(std::clamp(speed, -10, 10)));
    system_->SetSpeed(speed);
}

void clsmactts::Speak(const wxString& text, int flags) {
    SpeakPlan((flags & kAsWritten) ? PlainSpeechPlan(CodePoints(text)) : PlanForReading(text));
}

void clsmactts::Write(const wxString& text, const wxString& path, int flags) {
    WritePlan((flags & kAsWritten) ? PlainSpeechPlan(CodePoints(text)) : PlanForReading(text), path,
              flags & (kWriteSubtitlesSrt | kWriteSubtitlesLrc));
}

void clsmactts::SpeakPlan(SpeechPlan plan) {
    if (!relay_) return;
    writing_ = 0;
    relay_->Speak(std::make_shared<const SpeechPlan>(std::move(plan)));
}

void clsmactts::WritePlan(SpeechPlan plan, const wxString& path, int flags) {
    if (!relay_) return;
    if (!system_voice_) {
        relay_->Stop();
        writing_ = worker_->Write(std::move(plan), std::string(path.utf8_str()), flags);
        return;
    }
    // The service plays what it says and hands nothing back: the file is refused, never left
    // empty, and the refusal ends the Write as a failure does.
    writing_ = 0;
    const uint64_t generation = relay_->Stop();
    refused_generation_ = generation;
    refused_ = WriteOutcome();
    refused_.path = path;
    refused_.error = wxString::FromUTF8(kAloudOnly);
    Post([this, generation] {
        if (!relay_ || relay_->Generation() != generation) return;
        g_delivering = generation;
        if (outlet_.deliver) outlet_.deliver(VoxKindOf(ReadingEvent::End), 0, 0);
        g_delivering = 0;
    });
}

void clsmactts::StartFiles(int flags) {
    if (!relay_) return;
    relay_->Stop();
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
    WriteOutcome outcome;
    outcome.complete = ended.complete;
    outcome.path = wxString::FromUTF8(ended.path);
    outcome.error = wxString::FromUTF8(ended.error);
    return outcome;
}

void clsmactts::Pause() {
    if (relay_) relay_->Pause();
}
void clsmactts::Resume() {
    if (relay_) relay_->Resume();
}
void clsmactts::Stop() {
    writing_ = 0;
    if (relay_) relay_->Stop();
}

WriteOutcome clsmactts::FinishedWrite() const {
    WriteOutcome outcome;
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
    return writing_ != 0 ? worker_->Generation() : relay_->Generation();
}

bool clsmactts::ReadingWithSystemVoice() const {
    return relay_ && relay_->Speaking() == VoiceTarget::Reader::System;
}

uint64_t clsmactts::DeliveringGeneration() {
    return g_delivering;
}

int WordsPerMinuteForSpeed(int speed) {
    return speed >= 0 ? 160 + 20 * speed : 160 + 10 * speed;
}
