#include <memory>
#include <string>
#include <utility>

#include "platform/program_module.h"
#include "platform/speechd/speechd_speech.h"

namespace {

using ConnectFunction = SystemSpeech* (*)(const SystemSpeech::Listener* listener);

}  // namespace

// The service's client library comes in (platform/speechd, a module) with the first look for
// the system voices; without the module there are none, as without the service.
std::unique_ptr<SystemSpeech> ConnectSpeechDispatcher(SystemSpeech::Listener listener) {
    static const ConnectFunction connect = [] {
        std::string error;
        return reinterpret_cast<ConnectFunction>(
            ProgramModuleFunction("parlance_speechd", "ParlanceConnectSpeechDispatcher", &error));
    }();
    const SystemSpeech::Listener own = std::move(listener);
    return std::unique_ptr<SystemSpeech>(connect ? connect(&own) : nullptr);
}
