/*
 * Hands the reader calls on to the speech worker. Speak sets the voice before the plan starts, and
 * an empty name leaves the worker's voice untouched.
 */
#include "speech/worker_reader.h"

#include <utility>

#include "speech/speech_worker.h"

void WorkerReader::SetVoice(const std::string& voice) {
    worker_->SetVoice(voice);
}

uint64_t WorkerReader::Speak(std::shared_ptr<const SpeechPlan> plan, const std::string& voice) {
    if (!voice.empty()) worker_->SetVoice(voice);
    return worker_->Speak(std::move(plan));
}

void WorkerReader::Pause() {
    worker_->Pause();
}

void WorkerReader::Resume() {
    worker_->Resume();
}

void WorkerReader::Stop() {
    worker_->Stop();
}
