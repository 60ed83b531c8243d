/*
 * Builds a module whose reported interface number is one above the program's own, while each of
 * its other entry points aborts, so a host that goes past the number check and calls one dies at
 * once.
 */
#include <cstdlib>

#include "platform/module_abi.h"

// A module built for another version of the program's module interface.

extern "C" __attribute__((visibility("default"))) int ParlanceModuleAbi() {
    return kParlanceModuleAbi + 1;
}

extern "C" __attribute__((visibility("default"))) void* ParlanceCreateFliteEngine() {
    std::abort();
}

extern "C" __attribute__((visibility("default"))) void ParlanceImportPdf() {
    std::abort();
}

extern "C" __attribute__((visibility("default"))) bool ParlanceTagTrack() {
    std::abort();
}

extern "C" __attribute__((visibility("default"))) void* ParlanceConnectSpeechDispatcher() {
    std::abort();
}

extern "C" __attribute__((visibility("default"))) void* ParlanceCreatePortAudioOutput() {
    std::abort();
}
