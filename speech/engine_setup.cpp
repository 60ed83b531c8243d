/*
 * Merges the user's voice and speed with what a plan's tags ask for, and calls the engine only
 * when the result differs from what it last got. The setters store a wish under a mutex and raise
 * a version; on the engine thread ApplyUser copies both and Apply combines them with the tags.
 * BeginPlan comes before a plan's steps; then Note records a tag for later, Take applies it at
 * once, and RestoreAt rebuilds the tag state for a given step.
 */
#include "speech/engine_setup.h"

#include <algorithm>
#include <cctype>

#include "platform/utf8.h"
#include "speech/multi_engine.h"

namespace {

std::string Trimmed(const std::string& text) {
    size_t s = 0, e = text.size();
    while (s < e && std::isspace(static_cast<unsigned char>(text[s]))) ++s;
    while (e > s && std::isspace(static_cast<unsigned char>(text[e - 1]))) --e;
    return text.substr(s, e - s);
}

// Speaker names as typed in a tag may differ from the list in the case of ASCII letters.
bool SameLetters(const std::string& a, const std::string& b) {
    if (a.size() != b.size()) return false;
    for (size_t i = 0; i < a.size(); ++i)
        if (std::tolower(static_cast<unsigned char>(a[i])) !=
            std::tolower(static_cast<unsigned char>(b[i])))
            return false;
    return true;
}

}  // namespace

bool EngineSetup::SetVoice(const std::string& identifier) {
    std::lock_guard<std::mutex> lock(wanted_mutex_);
    if (wanted_.voice == identifier) return false;
    wanted_.voice = identifier;
    ++version_;
    return true;
}

bool EngineSetup::SetWordsPerMinute(int wpm) {
    std::lock_guard<std::mutex> lock(wanted_mutex_);
    if (wanted_.wpm == wpm) return false;
    wanted_.wpm = wpm;
    ++version_;
    return true;
}

std::vector<EngineVoice> EngineSetup::Voices() const {
    std::lock_guard<std::mutex> lock(voices_mutex_);
    return voices_;
}

void EngineSetup::SetVoices(std::vector<EngineVoice> voices) {
    {
        std::lock_guard<std::mutex> lock(voices_mutex_);
        voices_ = std::move(voices);
    }
    // Makes the next Apply send a non-empty voice again, and the speed with it, even when the
    // identifier is unchanged.
    applied_.voice.clear();
}

std::string EngineSetup::IdentifierFor(const std::u32string& name) const {
    std::lock_guard<std::mutex> lock(voices_mutex_);
    return IdentifierOf(name);
}

std::string EngineSetup::IdentifierOf(const std::u32string& name) const {
    if (name.empty()) return std::string();
    // Full names are tried first, so one beats any match on the short form; among equals the first
    // listed wins.
    const std::string wanted = Trimmed(ToUtf8(name));
    for (const EngineVoice& v : voices_)
        if (SameLetters(Trimmed(v.name), wanted)) return v.identifier;
    // Tags written before voices carried their engine's name.
    for (const EngineVoice& v : voices_)
        if (SameLetters(Trimmed(VoiceNameWithoutEngine(v.name)), wanted)) return v.identifier;
    return std::string();
}

void EngineSetup::BeginPlan() {
    plan_ = PlanState();
    std::lock_guard<std::mutex> lock(wanted_mutex_);
    // Without this, the first ApplyUser would take a voice chosen earlier for a new pick and drop
    // the tag's voice.
    plan_.user_voice_seen = wanted_.voice;
}

uint64_t EngineSetup::ApplyUser() {
    VoiceSpeed wanted;
    uint64_t version;
    {
        std::lock_guard<std::mutex> lock(wanted_mutex_);
        wanted = wanted_;
        version = version_;
    }
    // A voice the user picks while reading holds until the text's next speaker tag.
    if (wanted.voice != plan_.user_voice_seen) {
        plan_.user_voice_seen = wanted.voice;
        plan_.user_voice_from = static_cast<long>(plan_.step);
        plan_.tagged.voice.clear();
    }
    user_ = wanted;
    Apply(wanted);
    // Copied under the same lock as the choice, so a change made since then leaves Version() ahead
    // of this.
    applied_version_ = version;
    return version;
}

void EngineSetup::Apply(const VoiceSpeed& user) {
    // A user speed of 200 with a 150 percent tag gives 300; 20 percent gives 40, raised to 60. A
    // user speed of 0 stays 0 and is not sent.
    VoiceSpeed effective;
    effective.voice = plan_.tagged.voice.empty() ? user.voice : plan_.tagged.voice;
    // Speed tags scale the user's speed, which still moves under them.
    if (user.wpm > 0)
        effective.wpm = std::clamp(user.wpm * plan_.tagged.percent / 100, kSlowestWpm, kFastestWpm);
    if (effective.voice != applied_.voice && !effective.voice.empty())
        engine_.SetVoice(effective.voice);
    // A new voice is given the speed again even if that is unchanged.
    if (effective.wpm != applied_.wpm || effective.voice != applied_.voice) {
        if (effective.wpm > 0) engine_.SetWordsPerMinute(effective.wpm);
    }
    applied_ = effective;
}

void EngineSetup::Note(size_t index, const SpeechStep& step) {
    plan_.step = index;
    if (step.kind == SpeechStep::Kind::Speed) {
        plan_.tagged.percent = step.value;
        return;
    }
    // A name that matches no voice leaves the earlier tag's voice in force.
    const std::string id = IdentifierOf(step.text);
    if (!id.empty()) plan_.tagged.voice = id;
}

void EngineSetup::Take(const SpeechStep& step, const VoiceSpeed& user) {
    Note(plan_.step, step);
    Apply(user);
}

void EngineSetup::RestoreAt(const SpeechPlan& plan, size_t index) {
    plan_.step = index;
    plan_.tagged.percent = PlanSpeedAt(plan, index);
    plan_.tagged.voice = IdentifierOf(PlanVoiceAt(
        plan, index, [this](const std::u32string& name) { return !IdentifierOf(name).empty(); },
        plan_.user_voice_from));
}
