/*
 * Speaks through speech-dispatcher over a libspeechd connection and passes its events to a
 * listener. ConnectSpeechDispatcher opens the connection; Voices lists what the output modules
 * offer, and Say takes one of those voices and returns the message id that later events carry.
 * Events come in on libspeechd's own thread, where Deliver looks up the object by client id. Two
 * locks keep this in order: mutex_ for requests, the registry's for finding an object and keeping
 * it alive while its listener runs.
 */
#include <libspeechd.h>

#include <cstdlib>
#include <map>
#include <mutex>

#include "platform/speechd/voice_list.h"
#include "platform/speechd/speechd_speech.h"

namespace {

class SpeechdSpeech;

// libspeechd's callbacks carry no pointer of ours: each connection is found by its client id.
// Never destroyed: a connection may close while the program's statics are torn down.
std::mutex& RegistryMutex() {
    static auto* mutex = new std::mutex;
    return *mutex;
}
std::map<size_t, SpeechdSpeech*>& Registry() {
    static auto* registry = new std::map<size_t, SpeechdSpeech*>;
    return *registry;
}

class SpeechdSpeech : public SystemSpeech {
  public:
    SpeechdSpeech(SPDConnection* connection, Listener listener)
        : connection_(connection), listener_(std::move(listener)) {
        client_ = static_cast<size_t>(spd_get_client_id(connection_));
        {
            std::lock_guard<std::mutex> lock(RegistryMutex());
            Registry()[client_] = this;
        }
        // The object is in the registry and the callbacks are set before any notification is
        // turned on, so the first event finds both.
        connection_->callback_end = &SpeechdSpeech::OnEvent;
        connection_->callback_cancel = &SpeechdSpeech::OnEvent;
        connection_->callback_pause = &SpeechdSpeech::OnEvent;
        connection_->callback_resume = &SpeechdSpeech::OnEvent;
        connection_->callback_im = &SpeechdSpeech::OnMark;
        spd_set_notification_on(connection_, SPD_INDEX_MARKS);
        spd_set_notification_on(connection_, SPD_END);
        spd_set_notification_on(connection_, SPD_CANCEL);
        spd_set_notification_on(connection_, SPD_PAUSE);
        spd_set_notification_on(connection_, SPD_RESUME);
        // From here on Say's text is read as SSML; its mark elements are what come back through
        // OnMark.
        spd_set_data_mode(connection_, SPD_DATA_SSML);
    }

    // Leaving the registry first waits for a listener call in progress and turns away later
    // events, so the cancel below is not reported and no callback reaches a half-destroyed object.
    ~SpeechdSpeech() override {
        {
            std::lock_guard<std::mutex> lock(RegistryMutex());
            Registry().erase(client_);
        }
        spd_cancel(connection_);
        spd_close(connection_);
    }

    std::vector<SystemVoice> Voices() override {
        std::lock_guard<std::mutex> lock(mutex_);
        std::vector<SystemVoice> result;
        char** modules = spd_list_modules(connection_);
        if (!modules) return result;
        for (char** m = modules; *m; ++m) {
            if (spd_set_output_module(connection_, *m) != 0) continue;
            // Listing has moved the connection to *m, so the remembered module no longer holds. If
            // it stayed at A while the listing ended on B, Say would skip the switch for a voice
            // of A and ask B for it.
            module_.clear();
            // The raw reply, read in one pass: libspeechd's own list reads it line by line from
            // the start each time, which takes seconds for espeak-ng's 13,000 entries.
            char* reply = nullptr;
            if (spd_execute_command_with_reply(connection_, "LIST SYNTHESIS_VOICES", &reply) != 0 ||
                !reply) {
                free(reply);
                continue;
            }
            for (SystemVoice& v : ParseSynthesisVoices(*m, reply)) result.push_back(std::move(v));
            free(reply);
        }
        for (char** m = modules; *m; ++m) free(*m);
        free(modules);
        return result;
    }

    // The module is set before the voice because the voice name is looked up in the current
    // module. Gives -1 when either is refused or the message is not accepted; module_ changes only
    // after a successful switch.
    long Say(const SystemVoice& voice, int rate, const std::string& ssml) override {
        std::lock_guard<std::mutex> lock(mutex_);
        if (voice.module != module_) {
            if (spd_set_output_module(connection_, voice.module.c_str()) != 0) return -1;
            module_ = voice.module;
        }
        if (spd_set_synthesis_voice(connection_, voice.name.c_str()) != 0) return -1;
        // Held to speech-dispatcher's range of -100 to 100: a rate of 250 becomes 100.
        spd_set_voice_rate(connection_, rate < -100 ? -100 : rate > 100 ? 100 : rate);
        const int id = spd_say(connection_, SPD_TEXT, ssml.c_str());
        return id < 0 ? -1 : id;
    }

    void Pause() override {
        std::lock_guard<std::mutex> lock(mutex_);
        spd_pause(connection_);
    }
    void Resume() override {
        std::lock_guard<std::mutex> lock(mutex_);
        spd_resume(connection_);
    }
    void Cancel() override {
        std::lock_guard<std::mutex> lock(mutex_);
        spd_cancel(connection_);
    }

  private:
    // The registry lock is held throughout the listener's call, so a listener must not open or
    // destroy a connection from inside it: both take the same lock and would wait forever. An
    // event for a client already gone is dropped.
    static void Deliver(size_t client, Event event, size_t message, const char* mark) {
        std::lock_guard<std::mutex> lock(RegistryMutex());
        auto it = Registry().find(client);
        if (it == Registry().end()) return;
        it->second->listener_(event, static_cast<long>(message), mark ? mark : "");
    }
    static void OnEvent(size_t message, size_t client, SPDNotificationType type) {
        switch (type) {
            case SPD_EVENT_END:
                Deliver(client, Event::End, message, nullptr);
                break;
            case SPD_EVENT_CANCEL:
                Deliver(client, Event::Cancel, message, nullptr);
                break;
            case SPD_EVENT_PAUSE:
                Deliver(client, Event::Pause, message, nullptr);
                break;
            case SPD_EVENT_RESUME:
                Deliver(client, Event::Resume, message, nullptr);
                break;
            default:
                break;
        }
    }
    static void OnMark(size_t message, size_t client, SPDNotificationType, char* mark) {
        Deliver(client, Event::Mark, message, mark);
    }

    std::mutex mutex_;  // one request at a time on the connection
    SPDConnection* connection_;
    Listener listener_;
    size_t client_ = 0;
    std::string module_;  // the output module set last
};

}  // namespace

std::unique_ptr<SystemSpeech> ConnectSpeechDispatcher(SystemSpeech::Listener listener) {
    char* error = nullptr;
    SPDConnectionAddress* address = spd_get_default_address(&error);
    free(error);
    // Reset so that the free after spd_open2 cannot release the first message again when that call
    // sets no error.
    error = nullptr;
    if (!address) return nullptr;
    // Autospawn starts the user's service as a screen reader would; when it is not installed
    // or refuses to start, there are simply no system voices.
    SPDConnection* connection =
        spd_open2("parlance", "main", nullptr, SPD_MODE_THREADED, address, 1, &error);
    SPDConnectionAddress__free(address);
    free(error);
    if (!connection) return nullptr;
    return std::make_unique<SpeechdSpeech>(connection, std::move(listener));
}
