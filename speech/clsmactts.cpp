#include "speech/clsmactts.h"

#include <algorithm>

#include <wx/app.h>

#include "speech/multi_engine.h"
#include "speech/reading_plan.h"
#include "speech/speech_worker.h"
#include "speech/voice_order.h"
#include "speech/vox_event.h"

clsmactts clsvoice;

namespace {

uint64_t g_delivering = 0;

}  // namespace

clsmactts::clsmactts() {
    // The worker reports from its own threads; windows expect the GUI thread, and only the
    // notifications of the text being spoken now may reach them.
    worker_ = new SpeechWorker(CreateSpeechEngines(),
                               [this](uint64_t generation, int kind, int pos, int len) {
                                   wxAppConsole* app = wxAppConsole::GetInstance();
                                   if (!app) return;
                                   app->CallAfter([this, generation, kind, pos, len] {
                                       if (!worker_ || worker_->Generation() != generation) return;
                                       g_delivering = generation;
                                       DeliverVoxEvent(kind, pos, len);
                                       g_delivering = 0;
                                   });
                               });
    GetVoicesInfo();
    SetRate(0);
    SetVoice(0);
}

clsmactts::~clsmactts() {
    delete worker_;
    worker_ = nullptr;
    delete voices;
}

void clsmactts::GetVoicesInfo() {
    if (voices) return;  // built once
    voices = new VoiceList;
    const std::vector<EngineVoice>& engine = worker_->Voices();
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
            voices->entries.push_back(info);
            voice_ids_.push_back(v.identifier);
        }
        first = end;
    }
    voices->count = static_cast<int>(voices->entries.size());
}

void clsmactts::SetVoice(int index) {
    if (index < 0 || index >= static_cast<int>(voice_ids_.size())) return;
    last_voice_ = index;
    worker_->SetVoice(voice_ids_[index]);
}

void clsmactts::SetRate(int speed) {
    last_speed_ = speed;
    worker_->SetWordsPerMinute(WordsPerMinuteForSpeed(std::clamp(speed, -10, 10)));
}

void clsmactts::Speak(wxString text, int flags) {
    SpeakPlan((flags & kAsWritten) ? PlainSpeechPlan(CodePoints(text)) : PlanForReading(text));
}

void clsmactts::Write(wxString text, wxString path, int flags) {
    WritePlan((flags & kAsWritten) ? PlainSpeechPlan(CodePoints(text)) : PlanForReading(text), path,
              flags & (kWriteSubtitlesSrt | kWriteSubtitlesLrc));
}

void clsmactts::SpeakPlan(SpeechPlan plan) {
    worker_->Speak(std::move(plan));
}

void clsmactts::WritePlan(SpeechPlan plan, wxString path, int flags) {
    worker_->Write(std::move(plan), std::string(path.utf8_str()), flags);
}

void clsmactts::Pause() {
    worker_->Pause();
}
void clsmactts::Resume() {
    worker_->Resume();
}
void clsmactts::Stop() {
    worker_->Stop();
}

WriteOutcome clsmactts::FinishedWrite() const {
    WriteOutcome outcome;
    const SpeechWorker::WriteOutcome last = worker_->LastWrite();
    if (last.generation == 0 || last.generation != g_delivering) return outcome;
    outcome.complete = last.complete;
    outcome.path = wxString::FromUTF8(last.path);
    outcome.error = wxString::FromUTF8(last.error);
    return outcome;
}

uint64_t clsmactts::SpeakingGeneration() const {
    return worker_->Generation();
}

uint64_t clsmactts::DeliveringGeneration() {
    return g_delivering;
}
