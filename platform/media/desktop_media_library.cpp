#include "platform/media_library.h"

#include <fcntl.h>
#include <pwd.h>
#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cerrno>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <thread>
#include <vector>

#include "platform/audio_format.h"
#include "platform/program_module.h"

extern char** environ;

// The desktop's music library is a folder: a track joins it as a symbolic link in
// "Parlance Audio" inside the user's music folder, and the desktop's default player opens it.
// Every program is started from an argument list, so no character of a path is ever
// interpreted by a shell.

namespace fs = std::filesystem;

namespace {

constexpr const char* kLibraryFolder = "Parlance Audio";
constexpr int kMaxLinkNames = 10000;

std::string HomeFolder() {
    if (const char* home = std::getenv("HOME"); home && *home) return home;
    if (const passwd* pw = getpwuid(getuid()); pw && pw->pw_dir) return pw->pw_dir;
    return "/";
}

pid_t Spawn(const std::vector<std::string>& args, int stdoutFd) {
    std::vector<char*> argv;
    argv.reserve(args.size() + 1);
    for (const auto& a : args) argv.push_back(const_cast<char*>(a.c_str()));
    argv.push_back(nullptr);

    posix_spawn_file_actions_t actions;
    posix_spawn_file_actions_init(&actions);
    posix_spawn_file_actions_addopen(&actions, 0, "/dev/null", O_RDONLY, 0);
    if (stdoutFd >= 0) {
        posix_spawn_file_actions_adddup2(&actions, stdoutFd, 1);
        posix_spawn_file_actions_addopen(&actions, 2, "/dev/null", O_WRONLY, 0);
    }
    pid_t pid = -1;
    const int rc = posix_spawnp(&pid, argv[0], &actions, nullptr, argv.data(), environ);
    posix_spawn_file_actions_destroy(&actions);
    return rc == 0 ? pid : -1;
}

void Reap(pid_t pid) {
    while (waitpid(pid, nullptr, 0) < 0 && errno == EINTR) {
    }
}

// Runs a program to its end and returns what it printed; empty when it could not start.
std::string RunForOutput(const std::vector<std::string>& args) {
    int fds[2];
    if (pipe2(fds, O_CLOEXEC) != 0) return {};
    const pid_t pid = Spawn(args, fds[1]);
    close(fds[1]);
    std::string out;
    if (pid > 0) {
        char buf[4096];
        for (;;) {
            const ssize_t n = read(fds[0], buf, sizeof buf);
            if (n > 0) {
                out.append(buf, static_cast<size_t>(n));
            } else if (n < 0 && errno == EINTR) {
                continue;
            } else {
                break;
            }
        }
        Reap(pid);
    }
    close(fds[0]);
    return out;
}

bool SameFolder(const fs::path& a, const fs::path& b) {
    std::error_code ec;
    if (fs::equivalent(a, b, ec) && !ec) return true;
    auto bare = [](const fs::path& p) {
        std::string s = p.lexically_normal().string();
        while (s.size() > 1 && s.back() == '/') s.pop_back();
        return s;
    };
    return bare(a) == bare(b);
}

bool LiesInside(const fs::path& file, const fs::path& folder) {
    std::error_code ec;
    const fs::path f = fs::weakly_canonical(file, ec);
    if (ec) return false;
    const fs::path d = fs::weakly_canonical(folder, ec);
    if (ec) return false;
    auto fi = f.begin();
    for (auto di = d.begin(); di != d.end(); ++di, ++fi) {
        if (di->empty() && std::next(di) == d.end()) break;  // trailing separator
        if (fi == f.end() || *fi != *di) return false;
    }
    return fi != f.end();
}

// TagLib opens many files that are not of the kind it is asked for and reports saving them:
// the file's own header says which format it is, and nothing else is tagged.
bool FormatOfContent(const std::string& path, AudioFormat* format) {
    const int fd = open(path.c_str(), O_RDONLY | O_CLOEXEC);
    if (fd < 0) return false;
    unsigned char head[64] = {};
    const ssize_t n = read(fd, head, sizeof head);
    close(fd);
    if (n < 12) return false;
    if (std::memcmp(head, "FORM", 4) == 0 &&
        (std::memcmp(head + 8, "AIFF", 4) == 0 || std::memcmp(head + 8, "AIFC", 4) == 0))
        *format = AudioFormat::Aiff;
    else if (std::memcmp(head, "RIFF", 4) == 0 && std::memcmp(head + 8, "WAVE", 4) == 0)
        *format = AudioFormat::Wav;
    else if (std::memcmp(head, "fLaC", 4) == 0)
        *format = AudioFormat::Flac;
    // The first Ogg page holds the codec's identification packet from byte 28 on.
    else if (n >= 36 && std::memcmp(head, "OggS", 4) == 0 &&
             std::memcmp(head + 28, "\x01vorbis", 7) == 0)
        *format = AudioFormat::OggVorbis;
    else if (n >= 36 && std::memcmp(head, "OggS", 4) == 0 &&
             std::memcmp(head + 28, "OpusHead", 8) == 0)
        *format = AudioFormat::Opus;
    else if (std::memcmp(head, "ID3", 3) == 0 || (head[0] == 0xFF && (head[1] & 0xE0) == 0xE0))
        *format = AudioFormat::Mp3;
    else
        return false;
    return true;
}

using TagTrackFunction = bool (*)(const char* path, int format, const char* title);

// TagLib comes in (platform/media/track_tags.cpp, a module) with the first file tagged.
bool TagFile(const std::string& path) {
    AudioFormat format;
    if (!FormatOfContent(path, &format)) return false;
    static const TagTrackFunction tag = [] {
        std::string error;
        return reinterpret_cast<TagTrackFunction>(
            ProgramModuleFunction("parlance_tags", "ParlanceTagTrack", &error));
    }();
    return tag && tag(path.c_str(), static_cast<int>(format), TrackTitleForPath(path).c_str());
}

// Returns the link that now stands for `target` in `folder`, or empty on failure.
std::string LinkInto(const fs::path& folder, const fs::path& target) {
    std::error_code ec;
    fs::create_directories(folder, ec);
    if (!fs::is_directory(folder, ec)) return {};
    const std::string name = target.filename().string();
    for (int n = 1; n <= kMaxLinkNames; ++n) {
        const fs::path candidate = folder / NumberedLinkName(name, n);
        const fs::file_status st = fs::symlink_status(candidate, ec);
        if (st.type() == fs::file_type::not_found) {
            fs::create_symlink(target, candidate, ec);
            if (!ec) return candidate.string();
            if (ec != std::errc::file_exists) return {};
            continue;  // someone took the name meanwhile
        }
        // An entry that already stands for this very file is reused; any other is kept.
        if (fs::equivalent(candidate, target, ec) && !ec) return candidate.string();
    }
    return {};
}

// Opens the file in the desktop's default player. Outside GNOME and KDE xdg-open may run the
// player in the foreground, so it is never waited for here; a detached thread reaps it.
void OpenInPlayer(const std::string& path) {
    const pid_t pid = Spawn({"xdg-open", path}, -1);
    if (pid <= 0) return;
    std::thread([pid] { Reap(pid); }).detach();
}

}  // namespace

std::string TrackTitleForPath(const std::string& path) {
    const size_t slash = path.find_last_of('/');
    std::string name = slash == std::string::npos ? path : path.substr(slash + 1);
    const size_t dot = name.find_last_of('.');
    if (dot != std::string::npos && dot > 0) name.erase(dot);
    return name;
}

std::string NumberedLinkName(const std::string& name, int n) {
    if (n <= 1) return name;
    const std::string number = " (" + std::to_string(n) + ")";
    const size_t dot = name.find_last_of('.');
    if (dot == std::string::npos || dot == 0) return name + number;
    return name.substr(0, dot) + number + name.substr(dot);
}

std::string UserMusicFolder() {
    const std::string home = HomeFolder();
    std::string answer = RunForOutput({"xdg-user-dir", "MUSIC"});
    if (!answer.empty() && answer.back() == '\n') answer.pop_back();
    if (answer.empty() || answer.front() != '/' || SameFolder(answer, home))
        return (fs::path(home) / "Music").string();
    return answer;
}

HandOffResult HandOffToMusicLibrary(const std::string& path, bool play) {
    HandOffResult result;
    std::error_code ec;
    if (path.empty() || !fs::is_regular_file(path, ec)) return result;

    result.tagged = TagFile(path);

    const fs::path target = fs::absolute(path, ec);
    if (!ec) {
        const fs::path music = UserMusicFolder();
        if (LiesInside(target, music)) {
            result.libraryPath = target.string();
        } else {
            result.libraryPath = LinkInto(music / kLibraryFolder, target);
        }
        result.linked = !result.libraryPath.empty();
    }

    if (play) OpenInPlayer(path);
    return result;
}
