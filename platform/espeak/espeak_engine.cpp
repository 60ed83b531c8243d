#include "platform/espeak/espeak_engine.h"

#include <espeak-ng/speak_lib.h>

#include <algorithm>
#include <string>

#include "platform/utf8.h"

namespace {

// Characters espeak must not see: NUL ends its text, other controls and values that are no
// code point confuse it. A space keeps every later offset where it was.
char32_t CleanCodePoint(char32_t c) {
    if (c == U'\t' || c == U'\n' || c == U'\r') return c;
    if (c < 0x20 || c == 0x7f) return U' ';
    if ((c >= 0xd800 && c <= 0xdfff) || c > 0x10ffff) return U' ';
    return c;
}

// The synth callback reaches the running Synthesize through this; one engine, one thread.
struct SynthContext {
    const SpeechEngine::ChunkFunction* chunk = nullptr;
    std::vector<EngineWord> words;
    bool stopped = false;
};

int OnSynth(short* wav, int count, espeak_EVENT* events) {
    auto* context = static_cast<SynthContext*>(events ? events->user_data : nullptr);
    if (!context) return 0;
    context->words.clear();
    for (espeak_EVENT* e = events; e->type != espeakEVENT_LIST_TERMINATED; ++e) {
        if (e->type != espeakEVENT_WORD) continue;
        // espeak counts code points from 1; a position of 0 names no character.
        if (e->text_position <= 0 || e->length <= 0) continue;
        context->words.push_back({e->text_position - 1, e->length, e->sample});
    }
    if (!wav) count = 0;
    if (count == 0 && context->words.empty()) return 0;
    if (!(*context->chunk)(wav, count, context->words)) {
        context->stopped = true;
        return 1;  // the only way to stop a synchronous synthesis at once
    }
    return 0;
}

class EspeakEngine : public SpeechEngine {
  public:
    // No espeak_Terminate: it can wait forever on espeak's own thread, and the process end
    // frees the engine anyway.

    bool Initialize() override {
        rate_ = espeak_Initialize(AUDIO_OUTPUT_SYNCHRONOUS, 100, nullptr, 0);
        if (rate_ <= 0) return false;
        espeak_SetSynthCallback(OnSynth);
        return true;
    }

    int SampleRate() const override { return rate_ > 0 ? rate_ : 22050; }

    std::vector<EngineVoice> Voices() override {
        std::vector<EngineVoice> result;
        if (rate_ <= 0) return result;
        const espeak_VOICE** list = espeak_ListVoices(nullptr);
        for (; list && *list; ++list) {
            const espeak_VOICE* v = *list;
            EngineVoice voice;
            voice.name = v->name ? v->name : "";
            voice.identifier = v->identifier ? v->identifier : voice.name;
            // languages is a priority byte followed by a language string; the first is the main
            // one.
            if (v->languages && v->languages[0]) voice.language = v->languages + 1;
            result.push_back(voice);
        }
        return result;
    }

    bool SetVoice(const std::string& identifier) override {
        if (rate_ <= 0) return false;
        bool ok = espeak_SetVoiceByName(identifier.c_str()) == EE_OK;
        if (ok && wpm_ > 0) SetWordsPerMinute(wpm_);  // a new voice starts from its own rate
        return ok;
    }

    void SetWordsPerMinute(int wpm) override {
        wpm_ = wpm;
        if (rate_ <= 0) return;
        // espeak takes anything below 80 as 80; pauses between words slow it further.
        int gap = 0;
        if (wpm < 80) gap = wpm >= 70 ? 7 : 16;
        espeak_SetParameter(espeakRATE, std::max(wpm, espeakRATE_MINIMUM), 0);
        espeak_SetParameter(espeakWORDGAP, gap, 0);
    }

    bool Synthesize(const std::u32string& text, bool closing_pause,
                    const ChunkFunction& chunk) override {
        if (rate_ <= 0) return true;
        std::string utf8;
        utf8.reserve(text.size() + 16);
        for (char32_t c : text) AppendUtf8(utf8, CleanCodePoint(c));
        SynthContext context;
        context.chunk = &chunk;
        espeak_Synth(utf8.c_str(), utf8.size() + 1, 0, POS_CHARACTER, 0,
                     espeakCHARS_UTF8 | (closing_pause ? espeakENDPAUSE : 0), nullptr, &context);
        return !context.stopped;
    }

    bool CanSynthesizeInChild() const override { return true; }

  private:
    int rate_ = 0;
    int wpm_ = 0;
};

}  // namespace

std::unique_ptr<SpeechEngine> CreateEspeakEngine() {
    return std::make_unique<EspeakEngine>();
}
