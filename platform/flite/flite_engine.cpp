#include <flite/flite.h>

#include <algorithm>
#include <cmath>
#include <cstdlib>
#include <filesystem>
#include <string>
#include <string_view>
#include <vector>

#include "platform/flite_voice_list.h"
#include "platform/module_abi.h"
#include "platform/speech_engine.h"
#include "platform/utf8.h"

// Flite's voice libraries carry some 130,000 relocations the loader applies before the first
// window could show: this module is loaded when a Flite voice is first used.

extern "C" {
cst_voice* register_cmu_us_slt(const char* voxdir);
cst_voice* register_cmu_us_rms(const char* voxdir);
cst_voice* register_cmu_us_awb(const char* voxdir);
cst_voice* register_cmu_us_kal16(const char* voxdir);
void usenglish_init(cst_voice* v);
cst_lexicon* cmu_lex_init(void);
}

namespace {

// A sentence is one utterance: Flite computes a whole utterance before its first sample, so a
// long one would keep the first word waiting. Longer sentences end at a blank past this length.
constexpr size_t kUtteranceLength = 240;

std::u32string FromUtf8(const char* s) {
    std::u32string out;
    const auto* p = reinterpret_cast<const unsigned char*>(s);
    while (p && *p) {
        char32_t c = *p;
        int extra = c >= 0xf0 ? 3 : c >= 0xe0 ? 2 : c >= 0xc0 ? 1 : 0;
        if (extra) c &= (0x3f >> extra);
        ++p;
        for (; extra > 0 && (*p & 0xc0) == 0x80; --extra, ++p) c = (c << 6) | (*p & 0x3f);
        out += c;
    }
    return out;
}

bool IsBlank(char32_t c) {
    return c == U' ' || c == U'\t' || c == U'\n' || c == U'\r';
}

// Quotes, dashes and spaces beyond ASCII, which Flite does not take for punctuation.
bool IsWideMark(char32_t c) {
    return (c >= 0x2000 && c <= 0x206f) || (c >= 0x3000 && c <= 0x303f) || c == 0xa0 || c == 0xa1 ||
           c == 0xab || c == 0xbb || c == 0xbf;
}

// A token's name without the wide marks around it.
std::u32string Core(const std::u32string& name) {
    size_t s = 0, e = name.size();
    while (s < e && IsWideMark(name[s])) ++s;
    while (e > s && IsWideMark(name[e - 1])) --e;
    return name.substr(s, e - s);
}

// Where the utterance that starts at `from` ends: after a sentence's closing mark and the blank
// that follows it, at a line end, or at a blank once it grows long.
size_t UtteranceEnd(const std::u32string& text, size_t from) {
    size_t last_blank = 0;
    for (size_t i = from; i < text.size(); ++i) {
        const char32_t c = text[i];
        if (c == U'\n') return i + 1;
        if (!IsBlank(c)) continue;
        if (i > from) {
            const char32_t before = text[i - 1];
            if (before == U'.' || before == U'!' || before == U'?' || before == U';' ||
                before == U':')
                return i + 1;
        }
        last_blank = i + 1;
        if (i - from >= kUtteranceLength) return last_blank;
    }
    return text.size();
}

// The running Synthesize, reached from Flite's audio callback through the voice's streaming
// record.
struct FliteRun {
    const SpeechEngine::ChunkFunction* chunk = nullptr;
    const std::u32string* text = nullptr;
    size_t piece_start = 0;  // the utterance's first code point in `text`
    size_t piece_end = 0;
    long base = 0;  // samples handed over before this utterance
    long streamed = 0;
    std::vector<EngineWord> words;  // of this utterance, samples from its start
    size_t next_word = 0;
    bool words_known = false;
    bool stopped = false;
    bool open_end = false;  // the speech runs on in the next call: no closing pause
    long end_sample = -1;   // where the utterance's closing pause starts; -1: keep it
    bool lead_in = false;   // the first utterance of the call: its opening pause goes
    long skip = 0;          // samples of the opening pause left out
};

// Each token of the utterance is one word of the text: its name is the text without the
// punctuation around it, found in order from where the last one ended. Its sample is the start
// of its first word's first sound.
void CollectWords(FliteRun* run, const cst_utterance* utt, int sample_rate) {
    run->words.clear();
    run->next_word = 0;
    run->words_known = true;
    run->end_sample = -1;
    run->skip = 0;
    const cst_item* first = relation_head(utt_relation(utt, "Segment"));
    if (run->lead_in && first && std::string(item_feat_string(first, "name")) == "pau") {
        // Flite opens every utterance with up to a quarter second of silence; at the start of
        // speech that only delays the first word. 10 ms of it stay.
        run->skip = std::max(
            0L, static_cast<long>(item_feat_float(first, "end") * sample_rate) - sample_rate / 100);
    }
    if (run->open_end) {
        // The last segment is the pause Flite closes every utterance with.
        const cst_item* last = relation_tail(utt_relation(utt, "Segment"));
        const cst_item* before = last ? item_prev(last) : nullptr;
        if (before && std::string(item_feat_string(last, "name")) == "pau")
            run->end_sample = static_cast<long>(item_feat_float(before, "end") * sample_rate);
    }
    const std::u32string& text = *run->text;
    size_t cursor = run->piece_start;
    for (const cst_item* token = relation_head(utt_relation(utt, "Token")); token;
         token = item_next(token)) {
        const std::u32string name = Core(FromUtf8(item_feat_string(token, "name")));
        const cst_item* word = item_daughter(token);
        if (name.empty() || !word) continue;
        // Only within the utterance: a long text would be searched to its end for every miss.
        const size_t at = std::u32string_view(text).substr(0, run->piece_end).find(name, cursor);
        if (at == std::u32string_view::npos) continue;
        const size_t length = name.size();
        cursor = at + length;
        const cst_item* before =
            flite_path_to_item(word, "R:SylStructure.daughter1.daughter1.R:Segment.p");
        const float seconds = before ? item_feat_float(before, "end") : 0.0f;
        EngineWord w;
        w.position = static_cast<int>(at);
        w.length = static_cast<int>(length);
        w.sample = std::max(0L, std::lround(seconds * sample_rate));
        if (!run->words.empty() && w.sample < run->words.back().sample)
            w.sample = run->words.back().sample;
        run->words.push_back(w);
    }
}

int OnAudio(const cst_wave* wave, int start, int size, int last, cst_audio_streaming_info* asi) {
    auto* run = static_cast<FliteRun*>(asi->userdata);
    if (!run || run->stopped) return CST_AUDIO_STREAM_STOP;
    if (!run->words_known && asi->utt) CollectWords(run, asi->utt, wave->sample_rate);
    // The part of this chunk that is handed on, in samples of the utterance.
    long from = std::max<long>(start, run->skip);
    long to = start + size;
    if (run->end_sample >= 0) to = std::min(to, run->end_sample);
    to = std::max(to, from);
    std::vector<EngineWord> words;
    while (run->next_word < run->words.size() && (last || run->words[run->next_word].sample < to)) {
        EngineWord w = run->words[run->next_word++];
        // A word is never placed outside the audio it arrives with.
        w.sample = run->base + std::clamp<long>(w.sample, from, std::max(from, to - 1)) - run->skip;
        words.push_back(w);
    }
    if (to == from && words.empty()) return CST_AUDIO_STREAM_CONT;
    if (!(*run->chunk)(wave->samples + from, static_cast<int>(to - from), words)) {
        run->stopped = true;
        return CST_AUDIO_STREAM_STOP;
    }
    run->streamed += to - from;
    return CST_AUDIO_STREAM_CONT;
}

struct FliteVoice {
    std::string identifier;  // the built-in's short name, or the voice file's path
    std::string name;
    std::string language;
    cst_voice* voice = nullptr;  // voice files load when first chosen
    float stretch = 1.0f;        // the voice's own duration stretch
    bool stretch_known = false;
    float natural_wpm = 170.0f;
    bool failed = false;
    bool from_file = false;  // loaded for this engine alone, so it is this engine's to free
};

cst_voice* Register(const std::string& id) {
    if (id == "slt") return register_cmu_us_slt(nullptr);
    if (id == "rms") return register_cmu_us_rms(nullptr);
    if (id == "awb") return register_cmu_us_awb(nullptr);
    if (id == "kal16") return register_cmu_us_kal16(nullptr);
    return nullptr;
}

class FliteEngine : public SpeechEngine {
  public:
    explicit FliteEngine(std::string folder) : folder_(std::move(folder)) {}
    ~FliteEngine() override {
        // The built-in voices belong to their libraries and are shared: only voice files go.
        for (FliteVoice& v : voices_)
            if (v.from_file && v.voice) delete_voice(v.voice);
    }
    FliteEngine(const FliteEngine&) = delete;
    FliteEngine& operator=(const FliteEngine&) = delete;

    bool Initialize() override {
        flite_init();
        // Voice files name their language; these are the ones the installed libraries serve.
        flite_add_lang("eng", usenglish_init, cmu_lex_init);
        flite_add_lang("usenglish", usenglish_init, cmu_lex_init);
        for (const FliteBuiltinVoice& b : kFliteBuiltinVoices) {
            FliteVoice v;
            v.identifier = b.id;
            v.name = b.name;
            v.language = "en-us";
            v.natural_wpm = b.natural_wpm;
            v.stretch = b.stretch;
            v.stretch_known = true;
            // Registering again hands out the same voice, whose features may have changed.
            v.voice = Register(b.id);
            if (v.voice) voices_.push_back(v);
        }
        for (const auto& file : FliteVoiceFiles(folder_)) {
            FliteVoice v;
            v.identifier = file.string();
            v.name = FliteVoiceFileName(file);
            v.from_file = true;
            voices_.push_back(v);
        }
        return !voices_.empty();
    }

    int SampleRate() const override {
        if (!current_ || !current_->voice) return 16000;
        return flite_get_param_int(current_->voice->features, "sample_rate", 16000);
    }

    std::vector<EngineVoice> Voices() override {
        std::vector<EngineVoice> result;
        for (const FliteVoice& v : voices_) {
            EngineVoice voice;
            voice.name = v.name;
            voice.identifier = v.identifier;
            voice.language = v.language;
            result.push_back(voice);
        }
        return result;
    }

    bool SetVoice(const std::string& identifier) override {
        for (FliteVoice& v : voices_) {
            if (v.identifier != identifier) continue;
            if (!v.voice && !v.failed) {
                v.voice = flite_voice_load(v.identifier.c_str());
                v.failed = !v.voice;
            }
            if (!v.voice) return false;
            if (!v.stretch_known) {
                v.stretch = flite_get_param_float(v.voice->features, "duration_stretch", 1.0f);
                v.stretch_known = true;
            }
            current_ = &v;
            return true;
        }
        return false;
    }

    void SetWordsPerMinute(int wpm) override { wpm_ = wpm; }

    bool Synthesize(const std::u32string& text, bool closing_pause,
                    const ChunkFunction& chunk) override {
        if (!current_) SetVoice(voices_.front().identifier);
        if (!current_) return true;
        ApplyRate();
        FliteRun run;
        run.chunk = &chunk;
        run.text = &text;
        // A fresh record each time: the voice's features own it and free the one it replaces.
        cst_audio_streaming_info* streaming = new_audio_streaming_info();
        streaming->asc = OnAudio;
        streaming->min_buffsize = 512;
        streaming->userdata = &run;
        feat_set(current_->voice->features, "streaming_info", audio_streaming_info_val(streaming));
        size_t from = 0;
        while (from < text.size() && !run.stopped) {
            const size_t end = UtteranceEnd(text, from);
            std::string utf8;
            for (size_t i = from; i < end; ++i) {
                // NUL would end Flite's text; other controls are blanks to it.
                const char32_t c = text[i];
                AppendUtf8(utf8,
                           c < 0x20 || c == 0x7f || (c >= 0xd800 && c <= 0xdfff) || c > 0x10ffff
                               ? U' '
                               : c);
            }
            run.piece_start = from;
            run.piece_end = end;
            run.open_end = !closing_pause && UtteranceEnd(text, end) == end;
            run.lead_in = run.base == 0;
            run.words_known = false;
            run.streamed = 0;
            from = end;
            if (utf8.find_first_not_of(" ") == std::string::npos) continue;
            cst_utterance* utt = flite_synth_text(utf8.c_str(), current_->voice);
            if (utt) delete_utterance(utt);
            run.base += run.streamed;
        }
        streaming->userdata = nullptr;
        return !run.stopped;
    }

    bool CanSynthesizeInChild() const override { return true; }

  private:
    // Flite's rate is a stretch of every sound's length, set on the voice just before it speaks:
    // built-in voices are shared by everything in the process that registers them. Below 80 words a
    // minute espeak-ng slows down further with pauses between words; the same slowdown here keeps
    // the slow end of the speed scale equally slow with every engine.
    void ApplyRate() {
        if (!current_ || !current_->voice) return;
        if (wpm_ <= 0) {
            feat_set_float(current_->voice->features, "duration_stretch", current_->stretch);
            return;
        }
        float stretch = current_->stretch * current_->natural_wpm / static_cast<float>(wpm_);
        if (wpm_ < 80) stretch *= 1.0f + 0.0145f * static_cast<float>(80 - wpm_);
        feat_set_float(current_->voice->features, "duration_stretch", stretch);
    }

    std::string folder_;
    std::vector<FliteVoice> voices_;
    FliteVoice* current_ = nullptr;
    int wpm_ = 0;
};

}  // namespace

PARLANCE_MODULE_ABI_DEFINITION

extern "C" __attribute__((visibility("default"))) SpeechEngine* ParlanceCreateFliteEngine(
    const std::string& voice_folder) {
    return new FliteEngine(voice_folder);
}
