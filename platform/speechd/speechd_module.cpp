// speech-dispatcher's client library, a module loaded when the system voices are first looked
// for: libspeechd stays out of every run that needs none of them.
#include "platform/module_abi.h"
#include "platform/speechd/speechd_speech.h"

PARLANCE_MODULE_ABI_DEFINITION

/// ConnectSpeechDispatcher in the module: the connection, or null when there is none.
extern "C" __attribute__((visibility("default"))) SystemSpeech* ParlanceConnectSpeechDispatcher(
    const SystemSpeech::Listener* listener) {
    return ConnectSpeechDispatcher(*listener).release();
}
