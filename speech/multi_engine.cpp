#include "speech/multi_engine.h"

#include "speech/engine_registry.h"
#include "speech/resampler.h"

namespace {

const char kSeparator[] = " \xe2\x80\x94 ";  // " — "

}  // namespace

std::string VoiceNameWithoutEngine(const std::string& name) {
    const size_t at = name.find(kSeparator);
    return at == std::string::npos ? name : name.substr(at + sizeof(kSeparator) - 1);
}

MultiEngine::MultiEngine(std::vector<Part> parts) : parts_(std::move(parts)) {}

bool MultiEngine::Initialize() {
    std::vector<Part> started;
    for (Part& part : parts_)
        if (part.engine && part.engine->Initialize()) started.push_back(std::move(part));
    parts_ = std::move(started);
    if (parts_.empty()) return false;
    rate_ = parts_.front().engine->SampleRate();
    return true;
}

std::vector<EngineVoice> MultiEngine::Voices() {
    std::vector<EngineVoice> result;
    for (Part& part : parts_) {
        for (EngineVoice v : part.engine->Voices()) {
            v.engine = part.name;
            v.name = part.name + kSeparator + v.name;
            // The engine's name leads the identifier, so it says which engine takes it.
            v.identifier = part.name + ":" + v.identifier;
            result.push_back(std::move(v));
        }
    }
    return result;
}

bool MultiEngine::SetVoice(const std::string& identifier) {
    for (Part& part : parts_) {
        const std::string prefix = part.name + ":";
        if (identifier.compare(0, prefix.size(), prefix) != 0) continue;
        if (!part.engine->SetVoice(identifier.substr(prefix.size()))) return false;
        // An engine keeps the rate it had when it last spoke; it may have changed since.
        if (&part != current_ && wpm_ > 0) part.engine->SetWordsPerMinute(wpm_);
        current_ = &part;
        return true;
    }
    return false;
}

void MultiEngine::SetWordsPerMinute(int wpm) {
    wpm_ = wpm;
    if (current_) current_->engine->SetWordsPerMinute(wpm);
}

bool MultiEngine::Synthesize(const std::u32string& text, bool closing_pause,
                             const ChunkFunction& chunk) {
    if (!current_) {
        if (parts_.empty()) return true;
        current_ = &parts_.front();
        if (wpm_ > 0) current_->engine->SetWordsPerMinute(wpm_);
    }
    SpeechEngine& engine = *current_->engine;
    const int from = engine.SampleRate();
    if (from == rate_) return engine.Synthesize(text, closing_pause, chunk);
    Resampler resampler(from, rate_);
    std::vector<short> out;
    std::vector<EngineWord> words;
    auto converted = [&](const short* samples, int count, const std::vector<EngineWord>& in) {
        words = in;
        for (EngineWord& w : words) w.sample = resampler.OutputIndex(w.sample);
        out.clear();
        resampler.Push(samples, count, &out);
        return chunk(out.data(), static_cast<int>(out.size()), words);
    };
    if (!engine.Synthesize(text, closing_pause, converted)) return false;
    out.clear();
    resampler.Flush(&out);
    return out.empty() || chunk(out.data(), static_cast<int>(out.size()), {});
}

bool MultiEngine::CanSynthesizeInChild() const {
    const Part* part = current_ ? current_ : (parts_.empty() ? nullptr : &parts_.front());
    return part && part->engine->CanSynthesizeInChild();
}

bool MultiEngine::Preparing() const {
    // The parts are fixed once started; which one speaks is the worker's to know.
    for (const Part& part : parts_)
        if (part.engine->Preparing()) return true;
    return false;
}

std::string MultiEngine::TakeFailure() {
    return current_ ? current_->engine->TakeFailure() : std::string();
}

std::unique_ptr<SpeechEngine> CreateSpeechEngines() {
    std::vector<MultiEngine::Part> parts;
    for (const EngineRegistration& engine : RegisteredEngines())
        if (engine.kind == EngineKind::Samples && engine.make_engine)
            parts.push_back({engine.name, engine.make_engine()});
    return std::make_unique<MultiEngine>(std::move(parts));
}
