#include "platform/piper/piper_engine.h"

#include <unistd.h>

#include <algorithm>
#include <atomic>
#include <cstdint>
#include <cstring>
#include <deque>
#include <iterator>
#include <map>
#include <memory>
#include <string>
#include <vector>

#include "platform/piper/piper_forker.h"
#include "platform/piper/piper_helper.h"
#include "platform/piper/piper_paths.h"
#include "platform/piper/piper_sentences.h"
#include "platform/piper/piper_voice_list.h"
#include "platform/program_module.h"
#include "platform/speech_engine.h"
#include "platform/utf8.h"

namespace {

const char kScript[] = "parlance_piper.py";
// What Piper's voices say in a minute at their own pace (length scale 1).
constexpr double kNaturalWpm = 164.0;
// Samples handed on at a time: a stop is heard within one of them.
constexpr int kChunkSamples = 2048;
// Threads for reading aloud: the first sound comes soonest with two on two cores; an export's
// processes each take one (more threads in one process cost more CPU for the same audio).
constexpr int kReadingThreads = 2;
constexpr uint32_t kNoId = 0xffffffffu;
const char kLostHelper[] = "The Piper helper program ended unexpectedly.";
// espeak-ng's pauses at its natural speed, measured: every engine pauses alike between sentences.
constexpr double kSentencePauseMs = 320;
constexpr double kCommaPauseMs = 145;

uint32_t U32(const std::string& s, size_t at) {
    uint32_t v = 0;
    for (int i = 3; i >= 0; --i) v = (v << 8) | static_cast<unsigned char>(s[at + i]);
    return v;
}

// JSON's string escape for text that is already clean UTF-8.
std::string Quoted(const std::string& s) {
    std::string out = "\"";
    for (char c : s) {
        if (c == '"' || c == '\\') {
            out += '\\';
            out += c;
        } else if (static_cast<unsigned char>(c) < 0x20) {
            char hex[8];
            std::snprintf(hex, sizeof hex, "\\u%04x", c);
            out += hex;
        } else {
            out += c;
        }
    }
    return out + "\"";
}

// Characters Piper must not see; a space keeps every later offset where it was.
char32_t Clean(char32_t c) {
    if (c == U'\t' || c == U'\n' || c == U'\r') return c;
    if (c < 0x20 || c == 0x7f || (c >= 0xd800 && c <= 0xdfff) || c > 0x10ffff) return U' ';
    return c;
}

// The helper program: beside the executable, or where the modules of an installed program are.
std::string HelperScript() {
    char exe[4096];
    const ssize_t n = ::readlink("/proc/self/exe", exe, sizeof exe - 1);
    const std::string executable = n > 0 ? std::string(exe, static_cast<size_t>(n)) : "";
    for (const std::string& folder : ProgramModuleFolders(executable))
        if (::access((folder + kScript).c_str(), R_OK) == 0) return folder + kScript;
    return std::string();
}

struct Answer {
    std::vector<short> samples;
    std::vector<EngineWord> words;
    std::string error;
};

class PiperEngine : public SpeechEngine {
  public:
    explicit PiperEngine(std::string folder) : folder_(std::move(folder)) {}

    bool Initialize() override {
        voices_ = ListPiperVoices(folder_);
        // No environment, no voices: the program never sets Piper up unasked.
        if (voices_.empty() || ::access(PiperPython().c_str(), X_OK) != 0) return false;
        script_ = HelperScript();
        return !script_.empty();
    }

    int SampleRate() const override { return current_ ? current_->sampleRate : 22050; }

    std::vector<EngineVoice> Voices() override {
        std::vector<EngineVoice> result;
        for (const PiperVoiceFile& v : voices_)
            result.push_back({v.name, v.key, v.language, "", v.wordMarks});
        return result;
    }

    bool ReloadVoices() override {
        std::vector<PiperVoiceFile> found = ListPiperVoices(folder_);
        auto key = [](const PiperVoiceFile& v) { return v.key; };
        std::vector<std::string> before, after;
        std::transform(voices_.begin(), voices_.end(), std::back_inserter(before), key);
        std::transform(found.begin(), found.end(), std::back_inserter(after), key);
        if (before == after) return false;
        // The chosen and the loaded voice are held by their place in the list, which moves.
        const std::string current = current_ ? current_->key : std::string();
        const std::string loaded = loaded_ ? loaded_->key : std::string();
        voices_ = std::move(found);
        current_ = VoiceWithKey(current);
        loaded_ = VoiceWithKey(loaded);
        return true;
    }

    bool SetVoice(const std::string& identifier) override {
        for (const PiperVoiceFile& v : voices_) {
            if (v.key != identifier) continue;
            current_ = &v;
            return true;
        }
        return false;
    }

    void SetWordsPerMinute(int wpm) override {
        length_scale_ = wpm > 0 ? std::clamp(kNaturalWpm / wpm, 0.25, 4.0) : 1.0;
    }

    bool Synthesize(const std::u32string& text, bool closing_pause,
                    const ChunkFunction& chunk) override {
        if (!current_) current_ = voices_.empty() ? nullptr : &voices_.front();
        if (!current_) return true;
        if (!Ready()) {
            preparing_ = false;
            return false;
        }
        std::u32string clean(text);
        for (char32_t& c : clean) c = Clean(c);
        const std::vector<size_t> ends = PiperPieceEnds(clean, true);
        if (ends.empty()) return true;
        // One piece is made while the one before it is heard: the helper holds the next request.
        size_t asked = 0, handed = 0;
        size_t start_of[2] = {0, 0};
        const uint32_t first_id = next_id_;
        auto ask = [&]() {
            const size_t from = asked == 0 ? 0 : ends[asked - 1];
            start_of[asked % 2] = from;
            const std::u32string piece = clean.substr(from, ends[asked] - from);
            ++asked;
            const bool last = asked == ends.size();
            return Ask(next_id_++, ToUtf8(piece), last && !closing_pause ? 0 : PauseAfter(piece));
        };
        long base = 0;
        bool ok = ask();
        while (ok && handed < ends.size()) {
            if (asked < ends.size() && asked == handed + 1) ok = ask();
            Answer answer;
            if (ok) ok = Receive(first_id + static_cast<uint32_t>(handed), &answer);
            preparing_ = false;
            if (!ok) break;
            if (!answer.error.empty()) {
                failure_ = "Piper could not say a sentence: " + answer.error;
                ok = false;
                break;
            }
            const int offset = static_cast<int>(start_of[handed % 2]);
            ++handed;
            size_t next_word = 0;
            const long count = static_cast<long>(answer.samples.size());
            for (long at = 0; at < count || next_word < answer.words.size(); at += kChunkSamples) {
                const long end = std::min(count, at + kChunkSamples);
                std::vector<EngineWord> words;
                while (next_word < answer.words.size() &&
                       (answer.words[next_word].sample < end || end >= count)) {
                    EngineWord w = answer.words[next_word++];
                    w.position += offset;
                    w.sample = base + std::clamp<long>(w.sample, at, std::max(at, end - 1));
                    words.push_back(w);
                }
                if (!chunk(answer.samples.data() + at, static_cast<int>(std::max(0L, end - at)),
                           words)) {
                    Drop();
                    return false;
                }
                if (end >= count) break;
            }
            base += count;
        }
        if (!ok) {
            Drop();
            return false;
        }
        return true;
    }

    // Asked as an export is cut into parts for forked copies of this process: they will ask
    // the forker for their helpers, so that the voice is loaded once for all of them. A voice
    // that does not load there is said here, where its failure is told in words.
    bool CanSynthesizeInChild() const override {
        if (getpid() != process_ || script_.empty() || !current_) return true;
        std::string error;
        if (!forker_.Running()) {
            forker_checked_.clear();
            // Without a forker each part starts a helper of its own, as it can.
            if (!forker_.Start(PiperPython(), script_, &error)) return true;
        }
        auto checked = forker_checked_.find(current_);
        if (checked != forker_checked_.end()) return checked->second;
        // The first part's helper, forked once the voice is loaded, says whether it is.
        PiperHelper probe;
        const int fd = forker_.Fork(LoadRequest(1));
        if (fd < 0) return true;
        probe.Adopt(fd);
        char kind = 0;
        std::string payload;
        bool loads = true;
        if (probe.Read(&kind, &payload))
            loads = !(kind == 'E' && payload.size() >= 4 && U32(payload, 0) == kNoId);
        forker_checked_[current_] = loads;
        return loads;
    }

    bool Preparing() const override { return preparing_; }

    std::string TakeFailure() override {
        std::string failure;
        failure.swap(failure_);
        return failure;
    }

    ~PiperEngine() override {
        helper_.Stop();
        forker_.Stop();
    }

  private:
    const PiperVoiceFile* VoiceWithKey(const std::string& key) const {
        for (const PiperVoiceFile& v : voices_)
            if (v.key == key) return &v;
        return nullptr;
    }

    // The helper runs with the current voice loaded; false with failure_ set when it cannot.
    bool Ready() {
        if (getpid() != process_) {
            // A forked copy (a part of a parallel export, one of several side by side): the
            // parent's helper, if it has one, is not ours, and ours takes one core.
            process_ = getpid();
            helper_.Abandon();
            loaded_ = nullptr;
            threads_ = 1;
            // The parent's forker forks a helper with the voice loaded there once for every
            // part; without one the part starts a helper of its own.
            const int fd = forker_.Fork(LoadRequest(1));
            if (fd >= 0) {
                helper_.Adopt(fd);
                preparing_ = true;
                if (AwaitVoice()) return true;
                // A voice that would not load fails the part; a forker that is gone does not.
                if (helper_.Running()) return false;
                failure_.clear();
            }
        } else if (forker_.Running()) {
            // This process speaks again itself: the export that wanted the forker is over.
            forker_.Stop();
        }
        if (!helper_.Running() || loaded_ != current_) preparing_ = true;
        if (!helper_.Running()) {
            loaded_ = nullptr;
            std::string error;
            if (!helper_.Start(PiperPython(), script_, &error)) {
                failure_ = "Piper could not be started: " + error;
                return false;
            }
        }
        if (loaded_ == current_) return true;
        if (!helper_.Send('J', LoadRequest(threads_))) return Lost();
        return AwaitVoice();
    }

    std::string LoadRequest(int threads) const {
        return "{\"op\":\"load\",\"model\":" + Quoted(current_->model) +
               ",\"aligned\":" + Quoted(PiperAlignedModel(current_->key)) +
               ",\"threads\":" + std::to_string(threads) + "}";
    }

    // Waits for the helper's answer to the load of current_.
    bool AwaitVoice() {
        char kind = 0;
        std::string payload;
        while (true) {
            if (!helper_.Read(&kind, &payload)) return Lost();
            if (kind == 'V' && payload.size() >= 8) {
                loaded_ = current_;
                aligned_ = U32(payload, 4) != 0;
                return true;
            }
            if (kind == 'E' && payload.size() >= 4 && U32(payload, 0) == kNoId) {
                failure_ = "The Piper voice \"" + current_->name + "\" could not be loaded (" +
                           current_->model + "): " + payload.substr(4);
                return false;
            }
            // Anything else is the answer to a request dropped before the load.
        }
    }

    bool Lost() {
        loaded_ = nullptr;
        failure_ = kLostHelper;
        return false;
    }

    // The pause after a piece, as espeak-ng makes it at the same speed: after a sentence and
    // after a comma where a long first sentence was cut.
    int PauseAfter(const std::u32string& piece) const {
        size_t end = piece.size();
        while (end > 0 && (piece[end - 1] == U' ' || piece[end - 1] == U'\t')) --end;
        if (end == 0) return 0;
        const char32_t last = piece[end - 1];
        const double scale = length_scale_;
        if (last == U',') return static_cast<int>(kCommaPauseMs * scale);
        if (last == U'.' || last == U'!' || last == U'?' || last == U';' || last == U':' ||
            last == U'\n' || last == U'\r' || last == 0x2026 || last == 0x3002)
            return static_cast<int>(kSentencePauseMs * scale);
        return 0;
    }

    bool Ask(uint32_t id, const std::string& text, int pause_ms) {
        const std::string request = "{\"op\":\"say\",\"id\":" + std::to_string(id) +
                                    ",\"text\":" + Quoted(text) +
                                    ",\"length_scale\":" + std::to_string(length_scale_) +
                                    ",\"pause\":" + std::to_string(pause_ms) + "}";
        if (!helper_.Send('J', request)) return Lost();
        return true;
    }

    // Waits for the answer to request `id`; answers to dropped requests are passed over.
    bool Receive(uint32_t id, Answer* answer) {
        char kind = 0;
        std::string payload;
        while (true) {
            if (!helper_.Read(&kind, &payload)) return Lost();
            if (payload.size() < 4) continue;
            const uint32_t got = U32(payload, 0);
            if (got != id) continue;
            if (kind == 'E') {
                answer->error = payload.substr(4);
                return true;
            }
            if (kind != 'A' || payload.size() < 12) continue;
            const uint32_t words = U32(payload, 4), samples = U32(payload, 8);
            const size_t need = 12 + static_cast<size_t>(words) * 12 + size_t{samples} * 2;
            if (payload.size() != need) {
                answer->error = "a garbled answer";
                return true;
            }
            for (uint32_t i = 0; i < words; ++i) {
                const size_t at = 12 + static_cast<size_t>(i) * 12;
                answer->words.push_back({static_cast<int>(U32(payload, at)),
                                         static_cast<int>(U32(payload, at + 4)),
                                         static_cast<long>(U32(payload, at + 8))});
            }
            answer->samples.resize(samples);
            std::memcpy(answer->samples.data(), payload.data() + 12 + size_t{words} * 12,
                        size_t{samples} * 2);
            return true;
        }
    }

    // Forgets every request not yet answered: the helper skips those it has not begun.
    void Drop() {
        if (helper_.Running() && next_id_ > 0)
            helper_.Send('J', "{\"op\":\"drop\",\"upto\":" + std::to_string(next_id_ - 1) + "}");
    }

    std::string folder_;
    std::string script_;
    std::vector<PiperVoiceFile> voices_;
    const PiperVoiceFile* current_ = nullptr;
    const PiperVoiceFile* loaded_ = nullptr;
    bool aligned_ = false;
    double length_scale_ = 1.0;
    int threads_ = kReadingThreads;
    pid_t process_ = getpid();  // the process this engine's helper belongs to
    PiperHelper helper_;
    mutable PiperForker forker_;  // started by the parent for its export's parts
    // The voices asked of the forker so far, and whether each loaded there.
    mutable std::map<const PiperVoiceFile*, bool> forker_checked_;
    uint32_t next_id_ = 0;
    std::string failure_;
    // From a helper's start or a voice's load to the first sound after it.
    std::atomic<bool> preparing_{false};
};

}  // namespace

std::unique_ptr<SpeechEngine> CreatePiperEngine(const std::string& voice_folder) {
    return std::make_unique<PiperEngine>(voice_folder);
}
