/*
 * Builds the Python environment that runs Piper, and tells whether it is there or what keeps it
 * from being made. Install works under a file lock: it makes a virtual environment in a temporary
 * folder, lets pip fill it, rewrites the paths in its scripts and only then renames it into place.
 * Both long steps run through m_child, which is what Cancel acts on, and their output is kept so
 * that a failure can be sorted into an outcome by the phrases in it.
 */
#include "platform/piper/piper_setup.h"

#include <sys/statvfs.h>
#include <unistd.h>

#include <algorithm>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <vector>

#include "platform/piper/piper_lock.h"
#include "platform/piper/piper_paths.h"
#include "platform/program_module.h"

namespace fs = std::filesystem;

namespace {

// The packages pip collects for the requirements (piper-tts, onnx, huggingface_hub and what
// they need): enough to show progress, not a limit.
constexpr double kExpectedPackages = 24;

bool Contains(const std::string& text, const char* part) {
    return text.find(part) != std::string::npos;
}

bool SaysDiskFull(const std::string& text) {
    // Errno 28 is ENOSPC on Linux, so Python's error still matches where the system's message is
    // translated.
    return Contains(text, "No space left on device") || Contains(text, "Errno 28") ||
           Contains(text, "Disk quota exceeded");
}

// venv hides why ensurepip failed; a folder with hardly any room left says it.
bool NearlyFull(const std::string& folder) {
    struct statvfs fs;
    // f_bavail counts the blocks open to ordinary users, in units of f_frsize. With 4096-byte
    // blocks, 15000 free ones are 61.4 million bytes and count as nearly full; 16000 are 65.5
    // million and do not. When statvfs fails the answer is false.
    return ::statvfs(folder.c_str(), &fs) == 0 &&
           static_cast<double>(fs.f_bavail) * static_cast<double>(fs.f_frsize) < 64e6;
}

bool SaysNoNetwork(const std::string& text) {
    // The first two are how pip ends when the index offered it no candidates, which is also how a
    // run without a network ends; the rest come from the connection errors before that. Matching
    // is by exact case.
    static const char* const kSigns[] = {"Could not find a version that satisfies",
                                         "No matching distribution found",
                                         "Failed to establish a new connection",
                                         "Network is unreachable",
                                         "Connection refused",
                                         "Temporary failure in name resolution",
                                         "Name or service not known",
                                         "Read timed out",
                                         "ConnectTimeout",
                                         "NewConnectionError",
                                         "ProxyError"};
    for (const char* sign : kSigns)
        if (Contains(text, sign)) return true;
    return false;
}

std::string LastLines(const std::vector<std::string>& lines, size_t count) {
    std::string text;
    // With 5 lines and a count of 2 this starts at line index 3. The comparison comes first
    // because the sizes are unsigned: 1 - 2 would wrap round to a huge index.
    for (size_t i = lines.size() > count ? lines.size() - count : 0; i < lines.size(); ++i)
        text += (text.empty() ? "" : " ") + lines[i];
    return text;
}

PiperOutcome Outcome(PiperOutcome::Kind kind, std::string message) {
    PiperOutcome outcome;
    outcome.kind = kind;
    outcome.message = std::move(message);
    return outcome;
}

// The folder of a package inside the environment's site-packages.
bool HasPackage(const fs::path& env, const char* package) {
    std::error_code ec;
    // The folder under lib carries Python's minor version, as in python3.11, so it is searched for
    // by prefix. A missing or unreadable lib sets ec, which ends the loop and gives false.
    for (fs::directory_iterator it(env / "lib", ec), end; !ec && it != end; it.increment(ec)) {
        const std::string name = it->path().filename().string();
        if (name.rfind("python3", 0) != 0) continue;
        if (fs::exists(it->path() / "site-packages" / package / "__init__.py", ec)) return true;
    }
    return false;
}

// The environment's scripts name the folder they were made in; it moves once it is complete.
void RetargetScripts(const fs::path& env, const std::string& from, const std::string& to) {
    std::error_code ec;
    for (fs::directory_iterator it(env / "bin", ec), end; !ec && it != end; it.increment(ec)) {
        // Links are left alone because writing through one, such as bin/python3, would change a
        // file outside the environment. Files over 1 MiB are taken for programs rather than
        // scripts.
        if (!it->is_regular_file(ec) || it->is_symlink(ec) || it->file_size(ec) > (1 << 20))
            continue;
        std::ifstream in(it->path(), std::ios::binary);
        std::stringstream read;
        read << in.rdbuf();
        std::string text = read.str();
        // A NUL byte marks a binary, where a path of another length would shift everything after
        // it.
        if (text.find('\0') != std::string::npos || !Contains(text, from.c_str())) continue;
        // The search goes on behind the inserted text, so it ends even if the new path contains
        // the old one.
        for (size_t at = 0; (at = text.find(from, at)) != std::string::npos; at += to.size())
            text.replace(at, from.size(), to);
        const fs::perms mode = it->status(ec).permissions();
        std::ofstream out(it->path(), std::ios::binary | std::ios::trunc);
        out << text;
        out.close();
        fs::permissions(it->path(), mode, ec);
    }
}

std::string ExecutablePath() {
    char exe[4096];
    const ssize_t n = ::readlink("/proc/self/exe", exe, sizeof exe - 1);
    // readlink writes no terminating NUL, so the string is built from the returned length.
    return n > 0 ? std::string(exe, static_cast<size_t>(n)) : std::string();
}

}  // namespace

std::string PiperHelperFile(const std::string& name) {
    // The first folder with a readable file wins, so the order of the folders matters. Folder and
    // name are joined as they are: the folder has to bring its own trailing slash.
    for (const std::string& folder : ProgramModuleFolders(ExecutablePath()))
        if (::access((folder + name).c_str(), R_OK) == 0) return folder + name;
    return std::string();
}

std::string PiperRequirementsFile() {
    return PiperHelperFile("piper-requirements.txt");
}

std::string PiperStateMessage(PiperState state) {
    switch (state) {
        case PiperState::Ready:
            return std::string();
        case PiperState::NoPython:
            return "Natural voices need Python 3, which is not installed. Install the Debian "
                   "packages python3 and python3-venv (sudo apt install python3-venv).";
        case PiperState::NoVenvSupport:
            return "Natural voices need Python's venv support, which is missing. Install the "
                   "Debian package python3-venv (sudo apt install python3-venv).";
        case PiperState::NotInstalled:
            return "The natural voice engine (Piper) is not installed yet. Install natural "
                   "voices to download it (about 80 MB).";
    }
    return std::string();
}

PiperSetup::PiperSetup(std::string basePython) : m_python(std::move(basePython)) {}

bool PiperSetup::EnvironmentReady() {
    const std::string env = PiperEnvironmentFolder();
    // access follows links, so an environment whose bin/python3 points to an interpreter that has
    // been removed is not ready, even with its packages still in place.
    if (env.empty() || ::access(PiperPython().c_str(), X_OK) != 0) return false;
    return HasPackage(env, "piper") && HasPackage(env, "onnx") &&
           HasPackage(env, "huggingface_hub");
}

PiperState PiperSetup::State() {
    if (EnvironmentReady()) return PiperState::Ready;
    // access does not search PATH, so m_python has to be a path; a bare "python3" would be looked
    // for in the current folder.
    if (::access(m_python.c_str(), X_OK) != 0) return PiperState::NoPython;
    // Debian keeps ensurepip (which venv needs for pip) in python3-venv.
    ChildLines ask;
    // A failed import makes Python exit with a code other than 0, which is told apart from an
    // interpreter that did not start at all. The question has a runner of its own and leaves
    // m_child alone.
    const ChildLines::Result asked = ask.Run({m_python, "-c", "import ensurepip, venv"}, nullptr);
    if (!asked.started) return PiperState::NoPython;
    if (asked.exitCode != 0) return PiperState::NoVenvSupport;
    return PiperState::NotInstalled;
}

void PiperSetup::Cancel() {
    m_child.Cancel();
}

// Blocks until the set-up has ended, including any wait for another process's lock. `progress` may
// be empty, and is called on the way with fractions that do not go down.
PiperOutcome PiperSetup::Install(const PiperProgressFunction& progress) {
    auto report = [&](const std::string& step, double fraction) {
        if (progress) progress(PiperProgress{step, fraction});
    };
    const std::string data = ParlanceDataFolder();
    if (data.empty())
        return Outcome(PiperOutcome::Kind::Failed,
                       "There is no folder for Parlance's data: HOME is not set.");
    std::error_code ec;
    fs::create_directories(data, ec);
    if (ec)
        return Outcome(
            ec.value() == ENOSPC ? PiperOutcome::Kind::DiskFull : PiperOutcome::Kind::Failed,
            "Cannot make the folder " + data + ": " + ec.message() + ".");
    // The folder has to exist by now, because the lock file is created in it. The lock is held
    // until whichever return is taken.
    PiperLock lock(data + "/.piper-setup.lock");
    m_child.Reset();
    // Asked again under the lock: another process may have finished the set-up while this one
    // waited.
    if (EnvironmentReady()) return Outcome(PiperOutcome::Kind::Done, std::string());

    const PiperState state = State();
    if (state == PiperState::NoPython || state == PiperState::NoVenvSupport)
        return Outcome(state == PiperState::NoPython ? PiperOutcome::Kind::NoPython
                                                     : PiperOutcome::Kind::NoVenvSupport,
                       PiperStateMessage(state));
    const std::string requirements = PiperRequirementsFile();
    if (requirements.empty())
        return Outcome(PiperOutcome::Kind::Failed,
                       "The list of Piper's packages (piper-requirements.txt) is not beside the "
                       "program.");

    // Whatever an interrupted set-up left goes first; the lock keeps other runs out.
    for (fs::directory_iterator it(data, ec), end; !ec && it != end; it.increment(ec)) {
        const std::string name = it->path().filename().string();
        if (name.rfind(".piper-new-", 0) == 0 || name.rfind(".piper-old-", 0) == 0) {
            std::error_code ignored;
            fs::remove_all(it->path(), ignored);
        }
    }
    const std::string final = PiperEnvironmentFolder();
    // A sibling of the final folder, so that the finished environment can be moved by a rename
    // instead of a copy. The prefix is the one the sweep above looks for; change both together.
    const std::string building = data + "/.piper-new-" + std::to_string(::getpid());
    auto discard = [&] {
        std::error_code ignored;
        fs::remove_all(building, ignored);
    };

    report("Making the Python environment", 0.02);
    std::vector<std::string> said;
    auto keep = [&](const std::string& line) {
        said.push_back(line);
        // Bounds the memory for a talkative child; the oldest line goes first, since errors come
        // last.
        if (said.size() > 200) said.erase(said.begin());
    };
    ChildLines::Result made = m_child.Run({m_python, "-m", "venv", building}, keep);
    // The order of the tests decides the outcome. Cancelling comes first, because a stopped child
    // looks like a failed one. A full disk comes before the ensurepip test, because venv names
    // ensurepip in that case too. What matches nothing becomes Failed with the child's last two
    // lines, or with the runner's error if it never started.
    auto failure = [&](const ChildLines::Result& run, const std::string& what) {
        discard();
        const std::string text = LastLines(said, 200);
        if (run.cancelled) return Outcome(PiperOutcome::Kind::Cancelled, "Cancelled.");
        if (SaysDiskFull(text) || (Contains(text, "ensurepip") && NearlyFull(data)))
            return Outcome(
                PiperOutcome::Kind::DiskFull,
                "The disk is full: " + what + " needs about 300 MB free in " + data + ".");
        if (Contains(text, "ensurepip"))
            return Outcome(PiperOutcome::Kind::NoVenvSupport,
                           PiperStateMessage(PiperState::NoVenvSupport));
        if (SaysNoNetwork(text))
            return Outcome(PiperOutcome::Kind::Network,
                           "The Python package index could not be reached: check the network "
                           "connection and try again. (" +
                               LastLines(said, 1) + ")");
        return Outcome(PiperOutcome::Kind::Failed,
                       what + " failed: " + (run.started ? LastLines(said, 2) : run.error));
    };
    if (!made.started || made.exitCode != 0) return failure(made, "Making the environment");

    report("Fetching Piper's packages", 0.1);
    int collected = 0;
    // The new environment's own interpreter runs pip, so the packages land in it and not in the
    // system's Python. Prompts are off because nobody is there to answer them.
    const ChildLines::Result installed =
        m_child.Run({building + "/bin/python3", "-m", "pip", "install", "--no-input",
                     "--progress-bar", "off", "-r", requirements},
                    [&](const std::string& line) {
                        keep(line);
                        if (line.rfind("Collecting ", 0) == 0) {
                            ++collected;
                            // "Collecting " is 11 characters long. For "Collecting onnx>=1.2" the
                            // '>' stands at 15, which leaves "onnx"; for a bare name the search
                            // gives npos, and substr then runs to the end of the line.
                            const std::string package =
                                line.substr(11, line.find_first_of(" <>=!~;[", 11) - 11);
                            // The 12th package reports 0.45. From the 24th on it stays at 0.8,
                            // below the 0.85 of the next step.
                            report("Fetching " + package,
                                   0.1 + 0.7 * std::min(1.0, collected / kExpectedPackages));
                        } else if (line.rfind("Installing collected packages", 0) == 0) {
                            report("Installing the packages", 0.85);
                        }
                    });
    if (!installed.started || installed.exitCode != 0)
        return failure(installed, "Installing Piper's packages");

    report("Finishing", 0.98);
    // Done before the move, while the scripts can still be reached under the building path; their
    // interpreter lines would otherwise point to a folder that no longer exists.
    RetargetScripts(building, building, final);
    const std::string old = data + "/.piper-old-" + std::to_string(::getpid());
    // An incomplete environment may stand there, and a rename onto a folder with files in it
    // fails, so it is moved aside first.
    if (fs::exists(final, ec)) fs::rename(final, old, ec);
    fs::rename(building, final, ec);
    if (ec) {
        discard();
        return Outcome(PiperOutcome::Kind::Failed,
                       "Cannot move the environment into " + final + ": " + ec.message() + ".");
    }
    // The old environment goes only after the new one is in place. An error here does not count:
    // the sweep of a later set-up takes what is left.
    fs::remove_all(old, ec);
    // pip's exit code alone is not taken as proof; the test is the one State uses, so Done means
    // that State will answer Ready.
    if (!EnvironmentReady())
        return Outcome(PiperOutcome::Kind::Failed,
                       "The environment at " + final + " lacks Piper's packages after pip ran.");
    report("Done", 1.0);
    return Outcome(PiperOutcome::Kind::Done, std::string());
}
