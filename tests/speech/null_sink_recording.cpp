/*
 * Runs a private PulseAudio server and records its null sink with parec, steering both through
 * shell commands and pid files in a temporary folder. Start must succeed before the samples mean
 * anything; they are read back from the growing raw file, even while recording goes on.
 */
#include "tests/speech/null_sink_recording.h"

#include <signal.h>

#include <cstdlib>
#include <fstream>
#include <iterator>

#include "tests/support/gui_test.h"

namespace {

// Gives 0 for a missing or unreadable file. Callers must test for that, because kill with pid 0
// signals the whole process group.
int ReadPid(const std::string& path) {
    std::ifstream in(path);
    int pid = 0;
    in >> pid;
    return pid;
}

}  // namespace

NullSinkRecording::~NullSinkRecording() {
    StopRecording();
    if (int pid = ReadPid(m_serverPid); pid > 0) kill(pid, SIGKILL);
}

bool NullSinkRecording::Start(std::string* why) {
    if (std::system("command -v pulseaudio >/dev/null && command -v parec >/dev/null") != 0) {
        *why = "pulseaudio or parec is not installed: no real audio test here";
        return false;
    }
    const std::string runtime = m_dir.File("runtime");
    std::system(("mkdir -p '" + runtime + "'").c_str());
    // Changes this process's environment, which pulseaudio, parec and pactl inherit; it stays
    // changed afterwards.
    setenv("XDG_RUNTIME_DIR", runtime.c_str(), 1);
    m_serverPid = runtime + "/pulse/pid";
    if (std::system("pulseaudio -n -D --exit-idle-time=-1 -L module-native-protocol-unix "
                    "-L 'module-null-sink sink_name=null rate=22050 channels=1' "
                    ">/dev/null 2>&1") != 0) {
        *why = "PulseAudio could not start here: no real audio test";
        return false;
    }
    m_raw = m_dir.File("sink.raw");
    m_recorderPid = m_dir.File("parec.pid");
    // Short fragments, so that the file grows as the sink plays and shows the sink's clock.
    std::system(("parec -d null.monitor --format=s16le --rate=22050 --channels=1 "
                 "--latency-msec=10 > '" +
                 m_raw + "' 2>/dev/null & echo $! > '" + m_recorderPid + "'")
                    .c_str());
    // Sound played before parec is connected would be missing from the recording.
    if (!WaitFor([] { return std::system("pactl list short source-outputs | grep -q .") == 0; },
                 60000)) {
        *why = "parec never started recording";
        return false;
    }
    // The program plays through PulseAudio, not the silent sink tests use elsewhere.
    unsetenv("PARLANCE_AUDIO");
    return true;
}

std::vector<float> NullSinkRecording::Samples() const {
    std::ifstream in(m_raw, std::ios::binary);
    const std::vector<char> bytes((std::istreambuf_iterator<char>(in)),
                                  std::istreambuf_iterator<char>());
    // Halving drops an odd last byte, as a file still being written may end inside a sample. Bytes
    // 00 80 give -1.0.
    std::vector<float> samples(bytes.size() / 2);
    for (size_t i = 0; i < samples.size(); ++i)
        samples[i] = static_cast<short>(static_cast<unsigned char>(bytes[2 * i]) |
                                        (static_cast<unsigned char>(bytes[2 * i + 1]) << 8)) /
                     32768.0f;
    return samples;
}

double NullSinkRecording::RecordedSamples() const {
    std::ifstream in(m_raw, std::ios::binary | std::ios::ate);
    return in ? static_cast<double>(in.tellg()) / 2 : 0.0;
}

void NullSinkRecording::StopRecording() {
    if (m_recorderPid.empty()) return;
    if (int pid = ReadPid(m_recorderPid); pid > 0) kill(pid, SIGTERM);
    // Cleared so that a second call, such as the destructor's, does not signal a pid that may have
    // been reused.
    m_recorderPid.clear();
}
