#include "tests/support/e2e.h"

#include <algorithm>
#include <chrono>
#include <csignal>
#include <cstdio>
#include <filesystem>
#include <sstream>
#include <thread>

#include <sys/wait.h>
#include <unistd.h>

#include <gtest/gtest.h>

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
    };
}

ProgramCopy::~ProgramCopy() {
    KillAll();
}

pid_t ProgramCopy::Launch(const std::vector<std::string>& args) {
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

    pid_t pid = ::fork();
    if (pid == 0) {
        if (::chdir(m_home.c_str()) != 0) _exit(127);
        ::execve(exe.c_str(), argv.data(), envp.data());
        _exit(127);
    }
    m_pids.push_back(pid);
    return pid;
}

bool ProgramCopy::WaitExit(pid_t pid, int timeoutMs, int* status) {
    const auto end = std::chrono::steady_clock::now() + std::chrono::milliseconds(timeoutMs);
    for (;;) {
        int st = 0;
        pid_t r = ::waitpid(pid, &st, WNOHANG);
        if (r == pid) {
            if (status) *status = st;
            m_pids.erase(std::remove(m_pids.begin(), m_pids.end(), pid), m_pids.end());
            return true;
        }
        if (r < 0) return true;
        if (std::chrono::steady_clock::now() >= end) return false;
        std::this_thread::sleep_for(std::chrono::milliseconds(20));
    }
}

std::vector<unsigned long> ProgramCopy::Windows(const std::string& titleRegex) const {
    std::istringstream in(
        RunCommand("xdotool search --onlyvisible --name '" + titleRegex + "' 2>/dev/null"));
    std::vector<unsigned long> ids;
    unsigned long id;
    while (in >> id) ids.push_back(id);
    return ids;
}

unsigned long ProgramCopy::WaitForWindow(const std::string& titleRegex, int timeoutMs) const {
    const auto end = std::chrono::steady_clock::now() + std::chrono::milliseconds(timeoutMs);
    while (std::chrono::steady_clock::now() < end) {
        auto ids = Windows(titleRegex);
        if (!ids.empty()) return ids.front();
        std::this_thread::sleep_for(std::chrono::milliseconds(100));
    }
    return 0;
}

void ProgramCopy::SendKeys(unsigned long window, const std::string& keys) const {
    const std::string w = std::to_string(window);
    RunCommand("xdotool windowfocus --sync " + w + " 2>/dev/null; xdotool key --clearmodifiers " +
               keys + " 2>/dev/null");
}

void ProgramCopy::KillAll() {
    for (pid_t pid : m_pids) {
        ::kill(pid, SIGKILL);
        ::waitpid(pid, nullptr, 0);
    }
    m_pids.clear();
}
