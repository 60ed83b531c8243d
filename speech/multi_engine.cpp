/*
 * Puts several speech engines behind the interface of one, with the engine's name leading each
 * voice identifier. Initialize comes first: it settles which engines take part and the one sample
 * rate that all audio is delivered in. From then on the voice chosen through SetVoice decides
 * which engine gets the speed, the text and the question about failures. Synthesize converts the
 * audio and its word positions when that engine runs at another rate.
 */
#include "speech/multi_engine.h"

#include "speech/engine_registry.h"
#include "speech/resampler.h"

namespace {

// An array, not a pointer, so sizeof counts its bytes: five, as the dash takes three, plus the
// closing zero that callers subtract.
const char kSeparator[] = " \xe2\x80\x94 ";  // " — "

}  // namespace

std::string VoiceNameWithoutEngine(const std::string& name) {
    const size_t at = name.find(kSeparator);
    return at == std::string::npos ? name : name.substr(at + sizeof(kSeparator) - 1);
}

MultiEngine::MultiEngine(std::vector<Part> parts)
    : parts_(std::move(parts)), started_(parts_.size(), false) {}

bool MultiEngine::Initialize() {
    started_.assign(parts_.size(), false);
    const Part* first = nullptr;
    for (size_t i = 0; i < parts_.size(); ++i) {
        // A part without an engine counts as not started, and the loops below skip it.
        started_[i] = parts_[i].engine && parts_[i].engine->Initialize();
        if (started_[i] && !first) first = &parts_[i];
    }
    if (!first) return false;
    rate_ = first->engine->SampleRate();
    return true;
}

MultiEngine::Part* MultiEngine::FirstStarted() {
    for (size_t i = 0; i < parts_.size(); ++i)
        if (started_[i]) return &parts_[i];
    return nullptr;
}

const MultiEngine::Part* MultiEngine::FirstStarted() const {
    for (size_t i = 0; i < parts_.size(); ++i)
        if (started_[i]) return &parts_[i];
    return nullptr;
}

std::vector<EngineVoice> MultiEngine::Voices() {
    std::vector<EngineVoice> result;
    for (size_t i = 0; i < parts_.size(); ++i) {
        if (!started_[i]) continue;
        Part& part = parts_[i];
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

bool MultiEngine::ReloadVoices() {
    bool changed = false;
    for (size_t i = 0; i < parts_.size(); ++i) {
        if (!parts_[i].engine) continue;
        if (started_[i]) {
            // The reload stands left of the "or", so an earlier change cannot short-circuit it
            // away.
            changed = parts_[i].engine->ReloadVoices() || changed;
        } else if (parts_[i].engine->Initialize()) {
            // An engine that had nothing to say at start-up (no voice installed yet) joins in.
            started_[i] = true;
            // rate_ stays as it is even if this engine comes earlier in the list; Synthesize
            // resamples where the two differ.
            changed = true;
        }
    }
    return changed;
}

bool MultiEngine::SetVoice(const std::string& identifier) {
    for (size_t i = 0; i < parts_.size(); ++i) {
        if (!started_[i]) continue;
        Part& part = parts_[i];
        // The colon belongs to the match: "Flite:" does not accept an identifier that starts with
        // "Flite2:".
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
    // Kept even when no engine is current, so that the one chosen later can be given it; zero
    // means no speed was set.
    wpm_ = wpm;
    if (current_) current_->engine->SetWordsPerMinute(wpm);
}

bool MultiEngine::Synthesize(const std::u32string& text, bool closing_pause,
                             const ChunkFunction& chunk) {
    if (!current_) {
        current_ = FirstStarted();
        if (!current_) return true;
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
        // Word positions count samples at the engine's rate and must move with the audio: from
        // 16000 to 22050 Hz, sample 8000 becomes about 11025.
        for (EngineWord& w : words) w.sample = resampler.OutputIndex(w.sample);
        out.clear();
        resampler.Push(samples, count, &out);
        return chunk(out.data(), static_cast<int>(out.size()), words);
    };
    if (!engine.Synthesize(text, closing_pause, converted)) return false;
    // The buffer still holds the last chunk, which would otherwise be sent twice.
    out.clear();
    resampler.Flush(&out);
    return out.empty() || chunk(out.data(), static_cast<int>(out.size()), {});
}

bool MultiEngine::CanSynthesizeInChild() const {
    // Before a voice is chosen, the answer is for the engine Synthesize would fall back on.
    const Part* part = current_ ? current_ : FirstStarted();
    return part && part->engine->CanSynthesizeInChild();
}

bool MultiEngine::Preparing() const {
    // Which one speaks is the worker's to know.
    for (size_t i = 0; i < parts_.size(); ++i)
        if (started_[i] && parts_[i].engine->Preparing()) return true;
    return false;
}

std::string MultiEngine::TakeFailure() {
    return current_ ? current_->engine->TakeFailure() : std::string();
}

// The engines are only made here; none speaks until Initialize has run.
std::unique_ptr<SpeechEngine> CreateSpeechEngines() {
    std::vector<MultiEngine::Part> parts;
    for (const EngineRegistration& engine : RegisteredEngines())
        if (engine.kind == EngineKind::Samples && engine.make_engine)
            parts.push_back({engine.name, engine.make_engine()});
    return std::make_unique<MultiEngine>(std::move(parts));
}
