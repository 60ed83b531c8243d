/*
 * Runs a PulseAudio server with a silent sink and a speech-dispatcher that plays through it, both
 * kept in a temporary folder. Start brings them up in that order, waits for each to accept
 * connections, and points SPEECHD_ADDRESS at the new service only once its modules are listed.
 * Stop restores the variable and ends both processes; the destructor calls it too, which also
 * clears up after a Start that failed halfway.
 */
#include "tests/support/private_speechd.h"

#include <fcntl.h>
#include <signal.h>
#include <sys/socket.h>
#include <sys/stat.h>
#include <sys/un.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <vector>

#include "tests/support/e2e.h"

namespace {

// Starts `args` with XDG_RUNTIME_DIR set to `runtime`; its output goes to `log`.
pid_t Launch(const std::vector<std::string>& args, const std::string& runtime,
             const std::string& log) {
    // The parent gets the child's pid, or -1 when fork fails, which Alive reports as not running.
    const pid_t pid = fork();
    if (pid != 0) return pid;
    // The child leads a process group whose id is its own pid, so End can signal it and its
    // descendants in that group with a negative pid.
    setpgid(0, 0);
    setenv("XDG_RUNTIME_DIR", runtime.c_str(), 1);
    const int fd = ::open(log.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0600);
    if (fd >= 0) {
        dup2(fd, 1);
        dup2(fd, 2);
    }
    std::vector<char*> argv;
    for (const std::string& a : args) argv.push_back(const_cast<char*>(a.c_str()));
    argv.push_back(nullptr);
    execvp(argv[0], argv.data());
    // Reached only when execvp fails. _exit ends the child without running the exit handlers or
    // flushing the stdio buffers it inherited from the test.
    _exit(127);
}

bool Accepts(const std::string& path) {
    const int fd = socket(AF_UNIX, SOCK_STREAM, 0);
    if (fd < 0) return false;
    sockaddr_un address{};
    address.sun_family = AF_UNIX;
    // The address was zeroed, so copying at most one byte less than sun_path holds keeps a
    // terminating NUL.
    std::strncpy(address.sun_path, path.c_str(), sizeof(address.sun_path) - 1);
    const bool ok = connect(fd, reinterpret_cast<sockaddr*>(&address), sizeof(address)) == 0;
    close(fd);
    return ok;
}

// waitpid gives 0 only while the child has not ended. The first call after its end reaps it, and
// later ones get -1, which counts as not alive too.
bool Alive(pid_t pid) {
    return pid > 0 && waitpid(pid, nullptr, WNOHANG) == 0;
}

// Ends a server and everything it started (its output modules), and reaps it.
void End(pid_t* pid) {
    // Must come before any kill: pid 0 would signal the test's own group and -1 every process it
    // may signal. It also makes a second Stop do nothing here.
    if (*pid <= 0) return;
    kill(*pid, SIGTERM);
    int status = 0;
    // A successful poll also reaps the server. After 30 seconds the whole group is killed, and the
    // blocking waitpid then collects the server itself.
    if (!WaitUntil([&] { return waitpid(*pid, &status, WNOHANG) == *pid; }, 30000)) {
        kill(-*pid, SIGKILL);
        waitpid(*pid, &status, 0);
    }
    // Modules that outlive their server go with its process group.
    kill(-*pid, SIGKILL);
    *pid = -1;
}

}  // namespace

PrivateSpeechDispatcher::~PrivateSpeechDispatcher() {
    Stop();
}

bool PrivateSpeechDispatcher::Start(std::string* error) {
    const std::string run = RuntimeDir();
    mkdir(run.c_str(), 0700);
    const std::string conf = m_dir.File("conf");
    // The settings below are appended to this private copy, so the system's own configuration
    // stays as it is.
    RunCommand("cp -r /etc/speech-dispatcher '" + conf + "'");
    // Only the two modules the tests know, audio through the private sound server.
    WriteTextFile(conf + "/speechd.conf",
                  ReadTextFile(conf + "/speechd.conf") +
                      "\nAddModule \"espeak-ng\" \"sd_espeak-ng\" \"espeak-ng.conf\"\n"
                      "AddModule \"flite\" \"sd_flite\" \"flite.conf\"\n"
                      "DefaultModule espeak-ng\nAudioOutputMethod \"pulse\"\n");
    m_pulse = Launch({"pulseaudio", "-n", "--daemonize=no", "--exit-idle-time=-1",
                      "--disallow-exit", "--use-pid-file=no", "--load=module-native-protocol-unix",
                      "--load=module-null-sink sink_name=silent rate=22050 channels=1"},
                     run, m_dir.File("pulse.log"));
    // A server that dies ends the wait at the next check instead of after the full timeout; the
    // second Alive then tells that case from success.
    if (!WaitUntil([&] { return Accepts(run + "/pulse/native") || !Alive(m_pulse); }) ||
        !Alive(m_pulse)) {
        *error = "PulseAudio did not start: " + ReadTextFile(m_dir.File("pulse.log"));
        return false;
    }
    m_speechd = Launch({"speech-dispatcher", "-s", "-t", "0", "-C", conf, "-S", Socket(), "-L",
                        m_dir.Path(), "-l", "3"},
                       run, m_dir.File("speechd.out"));
    if (!WaitUntil([&] { return Accepts(Socket()) || !Alive(m_speechd); }) || !Alive(m_speechd)) {
        *error = "speech-dispatcher did not start: " + ReadTextFile(m_dir.File("speechd.out"));
        return false;
    }
    // The socket is there before every output module is: ready is when both are listed.
    const std::string modules = "SPEECHD_ADDRESS='" + Address() + "' spd-say -O 2>/dev/null";
    // Each round runs spd-say anew, with the address given on its command line because this
    // process's own SPEECHD_ADDRESS is not changed yet.
    if (!WaitUntil([&] {
            const std::string out = RunCommand(modules);
            return (out.find("espeak-ng") != std::string::npos &&
                    out.find("flite") != std::string::npos) ||
                   !Alive(m_speechd);
        }) ||
        !Alive(m_speechd)) {
        *error = "speech-dispatcher has no modules: " + ReadTextFile(m_dir.File("speechd.out"));
        return false;
    }
    // The earlier value is copied before setenv, which may invalidate the pointer from getenv. An
    // unset variable is stored as an empty string, which Stop answers with unsetenv.
    const char* old = std::getenv("SPEECHD_ADDRESS");
    m_oldAddress = old ? old : "";
    m_addressSet = true;
    setenv("SPEECHD_ADDRESS", Address().c_str(), 1);
    return true;
}

void PrivateSpeechDispatcher::Stop() {
    if (m_addressSet) {
        if (m_oldAddress.empty())
            unsetenv("SPEECHD_ADDRESS");
        else
            setenv("SPEECHD_ADDRESS", m_oldAddress.c_str(), 1);
        m_addressSet = false;
    }
    // The dispatcher ends first because it plays through the sound server.
    End(&m_speechd);
    End(&m_pulse);
}

bool PrivateSpeechDispatcher::AnyRunning() const {
    // Any process started with this fixture's configuration or runtime folder: the service and
    // its output modules (the sound server is a child of ours, reaped by Stop).
    if (m_pulse > 0 || m_speechd > 0) return true;
    for (const auto& entry : std::filesystem::directory_iterator("/proc")) {
        const std::string name = entry.path().filename();
        // Process folders in /proc are named by pid, so names with anything but digits are
        // skipped.
        if (name.find_first_not_of("0123456789") != std::string::npos) continue;
        std::ifstream in(entry.path() / "cmdline", std::ios::binary);
        // The arguments in cmdline are separated by NUL bytes; building the string from iterators
        // keeps them all, so the search covers the whole command line. A process that has ended
        // meanwhile yields an empty string and no match.
        const std::string command((std::istreambuf_iterator<char>(in)),
                                  std::istreambuf_iterator<char>());
        if (command.find(m_dir.Path()) != std::string::npos) return true;
    }
    return false;
}
