// PortAudio, a module loaded when the program first plays sound: its libraries (JACK, the
// Berkeley database behind it) stay out of the runs that write files or play nothing.
#include "platform/audio_output.h"
#include "platform/module_abi.h"

PARLANCE_MODULE_ABI_DEFINITION

/// CreatePortAudioOutput in the module.
extern "C" __attribute__((visibility("default"))) AudioOutput* ParlanceCreatePortAudioOutput() {
    return CreatePortAudioOutput().release();
}
