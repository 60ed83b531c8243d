#include <memory>
#include <string>

#include "platform/audio_output.h"
#include "platform/program_module.h"

namespace {

using CreateFunction = AudioOutput* (*)();

// Stands in when the module cannot be loaded: no stream opens, so the caller falls back to the
// silent sink as it does for a machine without a sound device.
class NoDeviceOutput : public AudioOutput {
  public:
    bool Start(int, AudioPullFunction) override { return false; }
    void Close() override {}
    double LatencySeconds() const override { return 0.0; }
};

}  // namespace

// The sound device's libraries come in (platform/portaudio, a module) with the first stream.
std::unique_ptr<AudioOutput> CreatePortAudioOutput() {
    static const CreateFunction create = [] {
        std::string error;
        return reinterpret_cast<CreateFunction>(
            ProgramModuleFunction("parlance_portaudio", "ParlanceCreatePortAudioOutput", &error));
    }();
    if (create)
        if (AudioOutput* output = create()) return std::unique_ptr<AudioOutput>(output);
    return std::make_unique<NoDeviceOutput>();
}
