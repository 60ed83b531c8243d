#include "tests/support/e2e.h"

#include <algorithm>
#include <cerrno>
#include <chrono>
#include <csignal>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <set>
#include <vector>
#include <sstream>
#include <fstream>
#include <thread>

#include <fcntl.h>
#include <sys/wait.h>
#include <unistd.h>

#include <gtest/gtest.h>

#include "tests/support/toolkit_guard.h"

// After gtest: Xlib's macros (None, Bool, Status) would rename gtest's own names.
#include <X11/Xlib.h>
#include <X11/extensions/XRes.h>

namespace fs = std::filesystem;

std::string RunCommand(const std::string& command, int* status) {
    std::string out;
    FILE* p = ::popen(command.c_str(), "r");
    if (!p) return out;
    char buf[4096];
    size_t n;
    while ((n = fread(buf, 1, sizeof buf, p)) > 0) out.append(buf, n);
    int st = ::pclose(p);
    if (status) *status = st;
    return out;
}

bool WaitUntil(const std::function<bool()>& done, int timeoutMs) {
    const auto end = std::chrono::steady_clock::now() + std::chrono::milliseconds(timeoutMs);
    while (!done()) {
        if (std::chrono::steady_clock::now() >= end) return false;
        std::this_thread::sleep_for(std::chrono::milliseconds(20));
    }
    return true;
}

// Follows the top-level windows of the X server from before a program is launched, so that the
// splash window's short life is seen however quickly it comes and goes, and tells which
// programs still have a connection to the server.
class StartupWatch {
  public:
    StartupWatch() : m_display(XOpenDisplay(nullptr)) {
        if (!m_display) return;
        // A window watched here may be destroyed before it is asked about.
        XSetErrorHandler(&IgnoreError);
        int event = 0, error = 0;
        if (!XResQueryExtension(m_display, &event, &error)) {
            XCloseDisplay(m_display);
            m_display = nullptr;
            return;
        }
        XSelectInput(m_display, DefaultRootWindow(m_display), SubstructureNotifyMask);
        XSync(m_display, False);
    }
    ~StartupWatch() {
        if (m_display) XCloseDisplay(m_display);
    }
    StartupWatch(const StartupWatch&) = delete;
    StartupWatch& operator=(const StartupWatch&) = delete;

    bool Ok() const { return m_display != nullptr; }

    // Start-up is over once exactly one window of the program is on screen and another one (the
    // splash) has been on screen and gone.
    // Once over, it stays over, whatever windows the test opens or closes later.
    bool StartedUp(pid_t pid) {
        Drain();
        Windows& w = m_windows[pid];
        if (w.shown.size() == 1 && (w.gone > 0 || w.destroyed > 0)) w.startedUp = true;
        return w.startedUp;
    }

    // Whether any connection of the program is still open on the server (its windows and key
    // grabs go only when the server has closed them all).
    bool Connected(pid_t pid) {
        XResClientIdSpec all{0, XRES_CLIENT_ID_PID_MASK};
        long count = 0;
        XResClientIdValue* ids = nullptr;
        if (XResQueryClientIds(m_display, 1, &all, &count, &ids) != Success) return false;
        bool found = false;
        for (long i = 0; i < count; ++i)
            if (XResGetClientIdType(&ids[i]) == XRES_CLIENT_ID_PID &&
                XResGetClientPid(&ids[i]) == pid)
                found = true;
        XResClientIdsDestroy(count, ids);
        return found;
    }

  private:
    static int IgnoreError(Display*, XErrorEvent*) { return 0; }

    struct Windows {
        std::set<Window> shown;
        int gone = 0;
        // Under a window manager a splash destroyed at once may never be put on screen: a
        // top-level window made and destroyed again counts as gone as well.
        std::set<Window> made;
        int destroyed = 0;
        bool startedUp = false;
    };

    // The server finds the client by the window's id, so this works even after the window has
    // been destroyed, as long as its program is still connected.
    pid_t PidOf(Window window) {
        XResClientIdSpec wanted{window, XRES_CLIENT_ID_PID_MASK};
        long count = 0;
        XResClientIdValue* ids = nullptr;
        if (XResQueryClientIds(m_display, 1, &wanted, &count, &ids) != Success) return -1;
        pid_t pid = -1;
        for (long i = 0; i < count; ++i)
            if (XResGetClientIdType(&ids[i]) == XRES_CLIENT_ID_PID) pid = XResGetClientPid(&ids[i]);
        XResClientIdsDestroy(count, ids);
        return pid;
    }

    void Drain() {
        while (XPending(m_display)) {
            XEvent e;
            XNextEvent(m_display, &e);
            const Window root = DefaultRootWindow(m_display);
            if (e.type == CreateNotify && e.xcreatewindow.parent == root &&
                !e.xcreatewindow.override_redirect) {
                m_windows[PidOf(e.xcreatewindow.window)].made.insert(e.xcreatewindow.window);
            } else if (e.type == ReparentNotify && e.xreparent.event == root) {
                // A window manager frames a window that asks to be shown; from then on its
                // mapping is reported to the frame, not to the root. It may be gone already
                // by now: that is seen when the windows shown are next looked at.
                const Window w = e.xreparent.window;
                if (e.xreparent.parent != root) {
                    XSelectInput(m_display, w, StructureNotifyMask);
                    m_windows[PidOf(w)].shown.insert(w);
                } else {
                    Gone(w);  // withdrawn: handed back to the root
                }
            } else if (e.type == MapNotify && !e.xmap.override_redirect) {
                m_windows[PidOf(e.xmap.window)].shown.insert(e.xmap.window);
            } else if (e.type == UnmapNotify || e.type == DestroyNotify) {
                Gone(e.type == UnmapNotify ? e.xunmap.window : e.xdestroywindow.window);
            }
        }
        // A framed window destroyed before it was followed sent nothing here.
        std::vector<Window> vanished;
        for (auto& [pid, w] : m_windows)
            for (Window shown : w.shown) {
                XWindowAttributes a{};
                if (!XGetWindowAttributes(m_display, shown, &a)) vanished.push_back(shown);
            }
        for (Window w : vanished) Gone(w);
        for (auto& [pid, w] : m_windows)
            for (auto it = w.made.begin(); it != w.made.end();) {
                XWindowAttributes a{};
                if (XGetWindowAttributes(m_display, *it, &a)) {
                    ++it;
                } else {
                    it = w.made.erase(it);
                    ++w.destroyed;
                }
            }
    }

    void Gone(Window window) {
        for (auto& [pid, w] : m_windows)
            if (w.shown.erase(window)) ++w.gone;
    }

    Display* m_display;
    std::map<pid_t, Windows> m_windows;
};

ProgramCopy::ProgramCopy() {
    m_dir = m_temp.File("program");
    m_home = m_temp.File("home");
    fs::create_directories(m_dir);
    fs::create_directories(m_home);
    for (const char* sub : {".config", ".local/share", ".cache", "Music", "runtime"})
        fs::create_directories(fs::path(m_home) / sub);
    fs::permissions(fs::path(m_home) / "runtime", fs::perms::owner_all, fs::perm_options::replace);
    fs::copy(PARLANCE_BIN_DIR, m_dir, fs::copy_options::recursive);
    m_env = {
        {"HOME", m_home},
        {"XDG_CONFIG_HOME", m_home + "/.config"},
        {"XDG_DATA_HOME", m_home + "/.local/share"},
        {"XDG_CACHE_HOME", m_home + "/.cache"},
        {"XDG_RUNTIME_DIR", m_home + "/runtime"},
        {"XDG_MUSIC_DIR", m_home + "/Music"},
        {"LC_ALL", "C.UTF-8"},
        {"LANG", "C.UTF-8"},
        {"PARLANCE_AUDIO", "null"},
        // A desktop keeps GTK's settings (the file chooser's) in dconf over its session bus;
        // without one GTK warns at every write.
        {"GSETTINGS_BACKEND", "memory"},
    };
}

ProgramCopy::~ProgramCopy() {
    KillAll();
}

pid_t ProgramCopy::Launch(const std::vector<std::string>& args) {
    // Watching starts before the first program does, so none of its windows is missed.
    if (!m_watch && std::getenv("DISPLAY")) {
        EXPECT_EQ(WindowManagerMismatch(), "");
        m_watch = std::make_unique<StartupWatch>();
        EXPECT_TRUE(m_watch->Ok()) << "no X display with the X-Resource extension";
        if (!m_watch->Ok()) m_watch.reset();
    }

    std::vector<std::string> envStrings;
    for (char** e = environ; *e; ++e) {
        std::string kv = *e;
        std::string key = kv.substr(0, kv.find('='));
        if (!m_env.count(key)) envStrings.push_back(kv);
    }
    for (auto& [k, v] : m_env) envStrings.push_back(k + "=" + v);
    std::vector<char*> envp;
    for (auto& s : envStrings) envp.push_back(s.data());
    envp.push_back(nullptr);

    std::string exe = File("parlance");
    std::vector<std::string> argStrings{exe};
    argStrings.insert(argStrings.end(), args.begin(), args.end());
    std::vector<char*> argv;
    for (auto& s : argStrings) argv.push_back(s.data());
    argv.push_back(nullptr);

    // The program's error output goes to a file, read for toolkit problems while it starts and
    // when it has ended.
    const std::string errors = m_temp.File("stderr-" + std::to_string(++m_launches) + ".txt");
    pid_t pid = ::fork();
    if (pid == 0) {
        const int fd = ::open(errors.c_str(), O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC, 0600);
        if (fd < 0 || ::dup2(fd, 2) < 0) _exit(127);
        if (::chdir(m_home.c_str()) != 0) _exit(127);
        ::execve(exe.c_str(), argv.data(), envp.data());
        _exit(127);
    }
    m_pids.push_back(pid);
    m_errorFiles[pid] = errors;
    return pid;
}

std::vector<std::string> ProgramCopy::NewToolkitProblems(pid_t pid, bool ended) {
    auto file = m_errorFiles.find(pid);
    if (file == m_errorFiles.end()) return {};
    std::ifstream in(file->second, std::ios::binary);
    std::string text((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
    // While the program runs, a line still being written is left for the next look.
    if (!ended) text.erase(text.find_last_of('\n') == std::string::npos ? 0 : text.rfind('\n') + 1);
    const std::vector<std::string> lines = ToolkitProblemLines(text);
    size_t& seen = m_problemsSeen[pid];
    std::vector<std::string> fresh(lines.begin() + std::min(seen, lines.size()), lines.end());
    seen = std::max(seen, lines.size());
    for (const std::string& line : fresh)
        ADD_FAILURE() << "program " << pid << " reported a toolkit problem: " << line;
    return fresh;
}

void ProgramCopy::CheckErrorOutput(pid_t pid) {
    auto file = m_errorFiles.find(pid);
    if (file == m_errorFiles.end()) return;
    std::ifstream in(file->second, std::ios::binary);
    const std::string text((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
    if (!text.empty())
        std::fprintf(stderr, "[parlance %d stderr]\n%s%s", static_cast<int>(pid), text.c_str(),
                     text.back() == '\n' ? "" : "\n");
    NewToolkitProblems(pid, true);
    m_errorFiles.erase(pid);
    m_problemsSeen.erase(pid);
}

void ProgramCopy::Forget(pid_t pid) {
    m_pids.erase(std::remove(m_pids.begin(), m_pids.end(), pid), m_pids.end());
    CheckErrorOutput(pid);
    // The process is gone, but the server may not have noticed its closed connections yet:
    // until it has, its windows are there and its key combinations are still taken.
    if (m_watch)
        EXPECT_TRUE(WaitUntil([&] { return !m_watch->Connected(pid); }))
            << "the X server still holds the connection of " << pid;
}

bool ProgramCopy::WaitExit(pid_t pid, int timeoutMs, int* status) {
    const auto end = std::chrono::steady_clock::now() + std::chrono::milliseconds(timeoutMs);
    for (;;) {
        int st = 0;
        pid_t r = ::waitpid(pid, &st, WNOHANG);
        if (r == pid) {
            if (status) *status = st;
            Forget(pid);
            return true;
        }
        if (r < 0) return true;
        if (std::chrono::steady_clock::now() >= end) return false;
        std::this_thread::sleep_for(std::chrono::milliseconds(20));
    }
}

bool ProgramCopy::Running(pid_t pid) {
    // Leaves an ended process to WaitExit, which reports its status.
    siginfo_t info{};
    if (::waitid(P_PID, static_cast<id_t>(pid), &info, WEXITED | WNOHANG | WNOWAIT) != 0)
        return false;
    return info.si_pid == 0;
}

void ProgramCopy::WaitStartedUp() {
    if (!m_watch) return;
    for (pid_t pid : m_pids) {
        // A program that ends during start-up (a second instance) has nothing to wait for.
        // A toolkit problem during start-up often comes as a dialog in front of the window:
        // waiting longer would only end at the deadline.
        const bool started = WaitUntil([&] {
            NewToolkitProblems(pid, false);
            return m_watch->StartedUp(pid) || !Running(pid) || m_problemsSeen[pid] > 0;
        });
        EXPECT_TRUE(started) << "program " << pid << " did not finish starting";
    }
}

std::vector<unsigned long> ProgramCopy::Windows(const std::string& titleRegex) {
    WaitStartedUp();
    std::istringstream in(
        RunCommand("xdotool search --onlyvisible --name '" + titleRegex + "' 2>/dev/null"));
    std::vector<unsigned long> ids;
    unsigned long id;
    while (in >> id) ids.push_back(id);
    return ids;
}

unsigned long ProgramCopy::WaitForWindow(const std::string& titleRegex, int timeoutMs) {
    unsigned long found = 0;
    WaitUntil(
        [&] {
            auto ids = Windows(titleRegex);
            if (!ids.empty()) found = ids.front();
            return found != 0;
        },
        timeoutMs);
    return found;
}

void ProgramCopy::StopWatchingDisplay() {
    m_watch.reset();
}

void ProgramCopy::SendKeys(unsigned long window, const std::string& keys) {
    WaitStartedUp();
    const std::string w = std::to_string(window);
    RunCommand("xdotool windowfocus --sync " + w + " 2>/dev/null; xdotool key --clearmodifiers " +
               keys + " 2>/dev/null");
}

void ProgramCopy::KillAll() {
    for (pid_t pid : std::vector<pid_t>(m_pids)) {
        ::kill(pid, SIGKILL);
        while (::waitpid(pid, nullptr, 0) < 0 && errno == EINTR) {
        }
        Forget(pid);
    }
    m_pids.clear();
}
