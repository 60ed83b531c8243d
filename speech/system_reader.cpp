#include "speech/system_reader.h"

#include <algorithm>
#include <chrono>
#include <cstdlib>
#include <thread>

#include "platform/utf8.h"
#include "speech/word_tokens.h"

namespace {

void AppendEscaped(std::string& out, const std::u32string& text, size_t from, size_t to) {
    for (size_t i = from; i < to && i < text.size(); ++i) {
        const char32_t c = text[i];
        switch (c) {
            case U'&':
                out += "&amp;";
                break;
            case U'<':
                out += "&lt;";
                break;
            case U'>':
                out += "&gt;";
                break;
            case U'"':
                out += "&quot;";
                break;
            case U'\'':
                out += "&apos;";
                break;
            default:
                // XML allows no other control characters, and a tag character in the text
                // must stay text.
                if ((c < 0x20 && c != U'\t' && c != U'\n' && c != U'\r') || c == 0xFFFE ||
                    c == 0xFFFF)
                    out += ' ';
                else
                    AppendUtf8(out, c);
        }
    }
}

std::string RateTag(int percent) {
    return "<prosody rate=\"" + std::to_string(std::clamp(percent, 10, 1000)) + "%\">";
}

// A voice named by its position among the service's voices, in decimal.
bool VoicePosition(const std::string& voice, size_t* index) {
    if (voice.empty() || voice.size() > 9) return false;
    size_t value = 0;
    for (char c : voice) {
        if (c < '0' || c > '9') return false;
        value = value * 10 + static_cast<size_t>(c - '0');
    }
    *index = value;
    return true;
}

// How long the program's end waits for a service still starting; one that hangs longer is
// left behind, fenced off from everything outside the reader.
constexpr double kConnectWaitSeconds = 5;

}  // namespace

SystemScriptBuilder::SystemScriptBuilder(std::shared_ptr<const SpeechPlan> plan)
    : plan_(std::move(plan)) {}

bool SystemScriptBuilder::Done() const {
    return !plan_ || step_ >= plan_->steps.size();
}

void SystemScriptBuilder::Extend(SystemScript* script, size_t bytes) {
    using Item = SystemScript::Item;
    auto add = [&](Item::Kind kind, int value) {
        Item item;
        item.kind = kind;
        item.value = value;
        script->items.push_back(std::move(item));
    };
    size_t added = 0;
    while (added < bytes && !Done()) {
        const SpeechStep& step = plan_->steps[step_];
        switch (step.kind) {
            case SpeechStep::Kind::Pause:
                add(Item::Kind::Break, step.value);
                ++step_;
                continue;
            case SpeechStep::Kind::Speed:
                add(Item::Kind::Rate, step.value);
                ++step_;
                continue;
            case SpeechStep::Kind::Voice:
                ++step_;
                continue;
            case SpeechStep::Kind::Say:
                break;
        }
        if (!in_step_) {
            in_step_ = true;
            scanned_ = 0;
            have_next_ = NextWordFrom(step.text, &scanned_, &next_);
            Item lead;
            lead.ssml = said_before_ ? " " : "";
            said_before_ = true;
            const size_t first = have_next_ ? static_cast<size_t>(next_.start) : step.text.size();
            AppendEscaped(lead.ssml, step.text, 0, first);
            added += lead.ssml.size();
            if (!lead.ssml.empty()) script->items.push_back(std::move(lead));
        }
        if (!have_next_) {
            in_step_ = false;
            ++step_;
            continue;
        }
        // A word's item runs up to the next word, so the text between them is said with it.
        const WordSpan word = next_;
        have_next_ = NextWordFrom(step.text, &scanned_, &next_);
        const size_t to = have_next_ ? static_cast<size_t>(next_.start) : step.text.size();
        Item item;
        AppendEscaped(item.ssml, step.text, static_cast<size_t>(word.start), to);
        int start = 0, end = 0;
        if (step.ToSource(word.start, word.length, &start, &end) && start != last_source_) {
            item.kind = Item::Kind::Word;
            item.pos = start;
            item.len = end - start;
            last_source_ = start;
        }
        added += item.ssml.size();
        script->items.push_back(std::move(item));
    }
}

SystemScript BuildSystemScript(const SpeechPlan& plan) {
    SystemScript script;
    // The builder only reads the plan, which outlives it here.
    SystemScriptBuilder builder(std::shared_ptr<const SpeechPlan>(&plan, [](const SpeechPlan*) {}));
    while (!builder.Done()) builder.Extend(&script, SIZE_MAX);
    return script;
}

size_t SystemPieceEnd(const SystemScript& script, size_t from, size_t length) {
    size_t bytes = 0;
    for (size_t i = from; i < script.items.size(); ++i) {
        const std::string& said = script.items[i].ssml;
        bytes += said.size();
        if (bytes < length || i + 1 >= script.items.size()) continue;
        size_t end = said.size();
        while (end > 0 && (said[end - 1] == ' ' || said[end - 1] == '\t')) --end;
        const char last = end > 0 ? said[end - 1] : 0;
        if (last == '.' || last == '!' || last == '?' || last == '\n' || last == '\r' ||
            bytes >= 4 * length)
            return i + 1;
    }
    return script.items.size();
}

std::string SystemSsml(const SystemScript& script, size_t from, size_t to) {
    using Item = SystemScript::Item;
    // The speed in effect where the text starts again.
    int percent = 100;
    for (size_t i = 0; i < from && i < script.items.size(); ++i)
        if (script.items[i].kind == Item::Kind::Rate) percent = script.items[i].value;
    std::string out = "<speak>";
    bool open = percent != 100;
    if (open) out += RateTag(percent);
    for (size_t i = from; i < script.items.size() && i < to; ++i) {
        const Item& item = script.items[i];
        switch (item.kind) {
            case Item::Kind::Word:
                out += "<mark name=\"" + std::to_string(i) + "\"/>";
                out += item.ssml;
                break;
            case Item::Kind::Text:
                out += item.ssml;
                break;
            case Item::Kind::Break:
                out += "<break time=\"" + std::to_string(std::max(0, item.value)) + "ms\"/>";
                break;
            case Item::Kind::Rate:
                if (open) out += "</prosody>";
                open = item.value != 100;
                if (open) out += RateTag(item.value);
                break;
        }
    }
    if (open) out += "</prosody>";
    out += "</speak>";
    return out;
}

int SystemRateForSpeed(int speed) {
    return std::clamp(speed, -10, 10) * 10;
}

struct SystemReader::Shared {
    Notify notify;
    Connect connect;
    std::shared_ptr<GenerationSource> generations;

    // Calls into the service, one at a time. Never held by the listener: the service answers
    // a call on the thread that also delivers its events.
    std::mutex call_mutex;

    mutable std::mutex mutex;  // the state below; held only briefly, never across a call
    std::condition_variable listed_cv;
    bool started = false;
    bool listed = false;
    std::vector<SystemVoice> voices;
    size_t voice = 0;
    int speed = 0;
    uint64_t generation = 0;  // of the text said now, from `generations`
    // The script so far; the builder adds to it as the service gets on. No builder: nothing to
    // say.
    SystemScript script;
    std::unique_ptr<SystemScriptBuilder> builder;
    bool speaking = false;  // a text is being said (or is paused)
    bool paused = false;
    bool awaiting = false;  // a Say is on its way: its events may come before its number
    long message = -1;      // the message being said now
    struct Early {
        SystemSpeech::Event event;
        long message;
        std::string mark;
    };
    std::vector<Early> early;
    size_t resume_item = 0;  // where the text goes on after a cut: the word being spoken
    size_t piece_end = 0;    // where the message being said ends in the script
    // About a paragraph per message: the service accepts it in milliseconds, and the short
    // step from one message to the next comes rarely.
    size_t piece_bytes = 2000;
    long notified_item = -1;

    // Notifications made under `mutex` wait here and go out after it is released, in order,
    // one deliverer at a time.
    struct Notice {
        uint64_t generation;
        ReadingEvent event;
        int pos, len;
    };
    std::vector<Notice> outbox;
    bool delivering = false;
    bool closed = false;              // the reader is gone: nothing more is notified or said
    int in_listed = 0;                // the `listed` function runs now
    bool connect_over = true;         // no connect under way
    std::condition_variable over_cv;  // connect_over, in_listed
    // The next piece is said from this thread: the service answers no call from its event
    // thread.
    std::thread caller;
    std::condition_variable caller_cv;
    bool piece_due = false;
    size_t piece_next = 0;
    uint64_t piece_generation = 0;

    std::unique_ptr<SystemSpeech> speech;  // last, so it goes first: no event comes after it

    void SayFrom(size_t item);  // call_mutex held

    // mutex held: enough of the script from `item` on for a message of the longest length.
    void BuildAhead(size_t item) {
        const size_t wanted = 4 * piece_bytes + 1;
        size_t have = 0;
        for (size_t i = item; i < script.items.size(); ++i) have += script.items[i].ssml.size();
        while (have < wanted && !builder->Done()) {
            const size_t before = script.items.size();
            builder->Extend(&script, wanted - have);
            for (size_t i = std::max(before, item); i < script.items.size(); ++i)
                have += script.items[i].ssml.size();
        }
    }

    // mutex held
    void Queue(ReadingEvent event, int pos, int len) {
        if (!closed) outbox.push_back({generation, event, pos, len});
    }

    // mutex not held: hands out what was notified so far.
    void Flush() {
        std::vector<Notice> out;
        {
            std::lock_guard<std::mutex> lock(mutex);
            if (delivering) return;  // the one delivering now takes these too
            delivering = true;
        }
        while (true) {
            {
                std::lock_guard<std::mutex> lock(mutex);
                out.clear();
                out.swap(outbox);
                if (out.empty()) {
                    delivering = false;
                    over_cv.notify_all();
                    return;
                }
            }
            for (const Notice& n : out) notify(n.generation, n.event, n.pos, n.len);
        }
    }

    // mutex held: the next piece goes from the caller thread.
    void SayNextPiece() {
        message = -1;
        resume_item = piece_end;
        piece_due = true;
        piece_next = piece_end;
        piece_generation = generation;
        caller_cv.notify_all();
    }

    void RunCaller() {
        while (true) {
            size_t next = 0;
            uint64_t current = 0;
            {
                std::unique_lock<std::mutex> lock(mutex);
                caller_cv.wait(lock, [this] { return closed || piece_due; });
                if (closed) return;
                piece_due = false;
                next = piece_next;
                current = piece_generation;
            }
            std::lock_guard<std::mutex> calls(call_mutex);
            {
                std::lock_guard<std::mutex> lock(mutex);
                // Stopped, paused or said again meanwhile: that took over.
                if (closed || generation != current || !speaking || paused || message != -1 ||
                    resume_item != next)
                    continue;
            }
            SayFrom(next);
        }
    }

    void OnEvent(SystemSpeech::Event event, long id, const std::string& mark) {
        {
            std::lock_guard<std::mutex> lock(mutex);
            if (awaiting) {
                early.push_back({event, id, mark});
                return;
            }
            Handle(event, id, mark);
        }
        Flush();
    }

    // mutex held
    void Handle(SystemSpeech::Event event, long id, const std::string& mark) {
        if (!speaking || paused || id != message) return;
        switch (event) {
            case SystemSpeech::Event::Mark: {
                char* end = nullptr;
                const unsigned long item = std::strtoul(mark.c_str(), &end, 10);
                if (mark.empty() || *end || !builder || item >= script.items.size()) return;
                resume_item = item;
                // The word said again after a cut was already shown.
                if (static_cast<long>(item) == notified_item) return;
                notified_item = static_cast<long>(item);
                const SystemScript::Item& word = script.items[item];
                Queue(ReadingEvent::Word, word.pos, word.len);
                break;
            }
            case SystemSpeech::Event::End:
                if (builder && (piece_end < script.items.size() || !builder->Done())) {
                    SayNextPiece();
                    break;
                }
                [[fallthrough]];
            case SystemSpeech::Event::Cancel:  // another program's speech took over
                speaking = false;
                message = -1;
                Queue(ReadingEvent::End, 0, 0);
                break;
            default:
                break;
        }
    }
};

void SystemReader::Shared::SayFrom(size_t item) {
    // call_mutex held
    SystemVoice chosen;
    int rate = 0;
    std::string ssml;
    uint64_t asked = 0;
    SystemSpeech* service = nullptr;
    {
        std::lock_guard<std::mutex> lock(mutex);
        service = speech.get();
        asked = generation;
        if (service && voice < voices.size() && builder) BuildAhead(item);
        if (service && voice < voices.size() && builder && item < script.items.size()) {
            chosen = voices[voice];
            rate = SystemRateForSpeed(speed);
            piece_end = SystemPieceEnd(script, item, piece_bytes);
            ssml = SystemSsml(script, item, piece_end);
            awaiting = true;
            early.clear();
            resume_item = item;
        }
    }
    const long id = ssml.empty() ? -1 : service->Say(chosen, rate, ssml);
    {
        std::lock_guard<std::mutex> lock(mutex);
        awaiting = false;
        if (generation != asked) return;
        if (id < 0) {
            // Nothing will be said: the reading ends rather than waiting for ever.
            speaking = false;
            Queue(ReadingEvent::End, 0, 0);
        } else {
            message = id;
            std::vector<Early> held;
            held.swap(early);
            for (const Early& e : held) Handle(e.event, e.message, e.mark);
        }
    }
    Flush();
}

SystemReader::SystemReader(Notify notify, Connect connect, size_t piece_bytes,
                           std::shared_ptr<GenerationSource> generations)
    : shared_(std::make_shared<Shared>()) {
    shared_->piece_bytes = std::max<size_t>(piece_bytes, 1);
    shared_->notify = std::move(notify);
    shared_->connect = std::move(connect);
    shared_->generations =
        generations ? std::move(generations) : std::make_shared<GenerationSource>();
}

SystemReader::~SystemReader() {
    Stop();
    Shared& s = *shared_;
    bool connect_over = false;
    {
        std::unique_lock<std::mutex> lock(s.mutex);
        s.closed = true;
        s.caller_cv.notify_all();
        // Nothing is delivered after this returns: a delivery or `listed` under way ends first.
        s.over_cv.wait(lock, [&] { return !s.delivering && s.in_listed == 0; });
        connect_over = s.over_cv.wait_for(lock, std::chrono::duration<double>(kConnectWaitSeconds),
                                          [&] { return s.connect_over; });
    }
    if (s.caller.joinable()) s.caller.join();
    if (connect_thread_.joinable()) {
        if (connect_over)
            connect_thread_.join();
        else
            connect_thread_.detach();  // keeps only the shared state alive
    }
}

void SystemReader::Start(const std::function<void()>& listed) {
    {
        std::lock_guard<std::mutex> lock(shared_->mutex);
        if (shared_->started) return;
        shared_->started = true;
        shared_->connect_over = false;
    }
    // A service that takes long to start holds up no window; the program's end waits for it
    // a little. The thread keeps what it needs alive.
    std::shared_ptr<Shared> shared = shared_;
    shared->caller = std::thread([shared] { shared->RunCaller(); });
    connect_thread_ = std::thread([shared, listed] {
        Shared* raw = shared.get();
        std::unique_ptr<SystemSpeech> speech;
        if (shared->connect)
            speech =
                shared->connect([raw](SystemSpeech::Event event, long id, const std::string& mark) {
                    raw->OnEvent(event, id, mark);
                });
        std::vector<SystemVoice> voices;
        if (speech) voices = speech->Voices();
        bool tell = false;
        {
            std::lock_guard<std::mutex> lock(shared->mutex);
            shared->speech = std::move(speech);
            shared->voices = std::move(voices);
            shared->listed = true;
            tell = listed && !shared->closed;
            if (tell) ++shared->in_listed;
        }
        shared->listed_cv.notify_all();
        if (tell) listed();
        std::lock_guard<std::mutex> lock(shared->mutex);
        if (tell) --shared->in_listed;
        shared->connect_over = true;
        shared->over_cv.notify_all();
    });
}

bool SystemReader::WaitUntilListed(double seconds) {
    std::unique_lock<std::mutex> lock(shared_->mutex);
    return shared_->listed_cv.wait_for(lock, std::chrono::duration<double>(seconds),
                                       [this] { return shared_->listed; });
}

std::vector<SystemVoice> SystemReader::Voices() const {
    std::lock_guard<std::mutex> lock(shared_->mutex);
    return shared_->voices;
}

uint64_t SystemReader::Generation() const {
    std::lock_guard<std::mutex> lock(shared_->mutex);
    return shared_->generation;
}

void SystemReader::SetVoice(const std::string& voice) {
    size_t index = 0;
    if (!VoicePosition(voice, &index)) return;
    {
        std::lock_guard<std::mutex> lock(shared_->mutex);
        if (shared_->voice == index) return;
        shared_->voice = index;
    }
    Restart();
}

void SystemReader::SetSpeed(int speed) {
    {
        std::lock_guard<std::mutex> lock(shared_->mutex);
        if (shared_->speed == speed) return;
        shared_->speed = speed;
    }
    Restart();
}

uint64_t SystemReader::Speak(std::shared_ptr<const SpeechPlan> plan, const std::string& voice) {
    auto builder = std::make_unique<SystemScriptBuilder>(std::move(plan));
    size_t index = 0;
    const bool chosen = VoicePosition(voice, &index);
    std::lock_guard<std::mutex> calls(shared_->call_mutex);
    SystemSpeech* speech;
    uint64_t generation;
    SystemScript old;
    {
        std::lock_guard<std::mutex> lock(shared_->mutex);
        // The new text starts in its voice: nothing is said again in it first.
        if (chosen) shared_->voice = index;
        generation = shared_->generation = shared_->generations->Next();
        speech = shared_->speech.get();
        old.items.swap(shared_->script.items);
        shared_->builder = std::move(builder);
        shared_->speaking = true;
        shared_->paused = false;
        shared_->message = -1;
        shared_->notified_item = -1;
    }
    if (speech) speech->Cancel();
    shared_->SayFrom(0);
    return generation;
}

void SystemReader::Pause() {
    std::lock_guard<std::mutex> calls(shared_->call_mutex);
    SystemSpeech* speech;
    {
        std::lock_guard<std::mutex> lock(shared_->mutex);
        if (!shared_->speaking || shared_->paused) return;
        shared_->paused = true;
        shared_->message = -1;
        speech = shared_->speech.get();
    }
    // The service's own pause does not hold every module: cut it off and say the rest later.
    if (speech) speech->Cancel();
}

void SystemReader::Resume() {
    std::lock_guard<std::mutex> calls(shared_->call_mutex);
    size_t item;
    {
        std::lock_guard<std::mutex> lock(shared_->mutex);
        if (!shared_->speaking || !shared_->paused) return;
        shared_->paused = false;
        item = shared_->resume_item;
    }
    shared_->SayFrom(item);
}

void SystemReader::Restart() {
    std::lock_guard<std::mutex> calls(shared_->call_mutex);
    size_t item;
    SystemSpeech* speech;
    {
        std::lock_guard<std::mutex> lock(shared_->mutex);
        if (!shared_->speaking || shared_->paused) return;
        shared_->message = -1;
        item = shared_->resume_item;
        speech = shared_->speech.get();
    }
    if (speech) speech->Cancel();
    shared_->SayFrom(item);
}

void SystemReader::Stop() {
    std::lock_guard<std::mutex> calls(shared_->call_mutex);
    SystemSpeech* speech;
    bool was_speaking;
    SystemScript old;  // freed after the lock: a long reading leaves many items
    {
        std::lock_guard<std::mutex> lock(shared_->mutex);
        shared_->generation = shared_->generations->Next();
        was_speaking = shared_->speaking;
        shared_->speaking = false;
        shared_->paused = false;
        shared_->message = -1;
        old.items.swap(shared_->script.items);
        shared_->builder.reset();
        speech = shared_->speech.get();
    }
    if (speech && was_speaking) speech->Cancel();
}
