#pragma once

#include "speech/segment_reader.h"

class SpeechWorker;

/// The speech worker as one of the relay's readers: it says the voices of every engine that makes
/// samples, and follows the speaker tags among them itself.
class WorkerReader : public SegmentReader {
  public:
    explicit WorkerReader(SpeechWorker* worker) : worker_(worker) {}

    bool FollowsSpeakerTags() const override { return true; }
    void SetVoice(const std::string& voice) override;
    uint64_t Speak(std::shared_ptr<const SpeechPlan> plan, const std::string& voice) override;
    void Pause() override;
    void Resume() override;
    void Stop() override;

  private:
    SpeechWorker* worker_;
};
