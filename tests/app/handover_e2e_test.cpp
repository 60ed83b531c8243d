// A later `parlance FILE` hands its document to the running program, which opens it as
// File > Open does; whatever else reaches its socket changes nothing.
#include <gtest/gtest.h>

#include <sys/socket.h>
#include <sys/stat.h>
#include <sys/un.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cstring>
#include <filesystem>
#include <sstream>
#include <string>
#include <vector>

#include "tests/documents/document_fixtures.h"
#include "tests/support/e2e.h"
#include "tests/support/temp_dir.h"

namespace fs = std::filesystem;

namespace {

// The main window, not the splash that shows the same title for a moment before it.
unsigned long WaitForMainWindow(ProgramCopy& program) {
    unsigned long found = 0;
    WaitUntil([&] {
        for (unsigned long id : program.Windows("Parlance$")) {
            const std::string geometry =
                RunCommand("xdotool getwindowgeometry " + std::to_string(id) + " 2>/dev/null");
            const size_t at = geometry.find("Geometry: ");
            if (at != std::string::npos && std::stoi(geometry.substr(at + 10)) >= 600) found = id;
        }
        return found != 0;
    });
    return found;
}

// Selects the editor's whole text: the PRIMARY selection then holds it.
std::string EditorText(ProgramCopy& program, unsigned long window) {
    program.SendKeys(window, "ctrl+a");
    return RunCommand("xclip -o -selection primary 2>/dev/null");
}

bool EditorShows(ProgramCopy& program, unsigned long window, const std::string& words) {
    return WaitUntil([&] { return EditorText(program, window).find(words) != std::string::npos; });
}

void TypeText(ProgramCopy& program, unsigned long window, const std::string& text) {
    for (int attempt = 0; attempt < 5; ++attempt) {
        RunCommand("xdotool mousemove --window " + std::to_string(window) +
                   " 400 250 click 1 2>/dev/null");
        program.SendKeys(window, "ctrl+a");
        RunCommand("xdotool type --delay 5 '" + text + "'");
        if (WaitUntil([&] { return EditorText(program, window) == text; }, 5000)) return;
    }
    FAIL() << "the editor never took the typed text";
}

// The program's dialog windows (GTK's message boxes carry no title to search by).
std::vector<unsigned long> Dialogs() {
    std::vector<unsigned long> found;
    std::istringstream in(RunCommand("xdotool search --onlyvisible --class parlance 2>/dev/null"));
    for (unsigned long id; in >> id;) {
        const std::string type =
            RunCommand("xprop -id " + std::to_string(id) + " _NET_WM_WINDOW_TYPE 2>/dev/null");
        if (type.find("_NET_WM_WINDOW_TYPE_DIALOG") != std::string::npos) found.push_back(id);
    }
    return found;
}

void Answer(unsigned long dialog, const std::string& keys) {
    const std::string w = std::to_string(dialog);
    RunCommand("xdotool windowfocus --sync " + w + " 2>/dev/null; xdotool key --clearmodifiers " +
               keys + " 2>/dev/null");
}

int LaunchAndWait(ProgramCopy& program, const std::vector<std::string>& args) {
    const pid_t pid = program.Launch(args);
    int status = -1;
    if (!program.WaitExit(pid, 30000, &status)) return -1;
    return WIFEXITED(status) ? WEXITSTATUS(status) : 128 + WTERMSIG(status);
}

// The running program's socket, found in its private folder beside the lock.
std::string SocketOf(ProgramCopy& program) {
    for (const auto& e : fs::directory_iterator(program.Home() + "/runtime")) {
        const std::string name = e.path().filename().string();
        if (name.rfind("PL9Lock-", 0) == 0 && e.is_directory())
            return e.path().string() + "/socket";
    }
    return std::string();
}

// Sends raw bytes as a peer would, then closes the connection.
bool SendRaw(const std::string& socketPath, const std::string& bytes) {
    sockaddr_un address{};
    address.sun_family = AF_UNIX;
    std::strncpy(address.sun_path, socketPath.c_str(), sizeof address.sun_path - 1);
    const int fd = ::socket(AF_UNIX, SOCK_STREAM, 0);
    if (fd < 0) return false;
    bool ok = ::connect(fd, reinterpret_cast<sockaddr*>(&address), sizeof address) == 0;
    size_t done = 0;
    while (ok && done < bytes.size()) {
        const ssize_t n = ::send(fd, bytes.data() + done, bytes.size() - done, MSG_NOSIGNAL);
        ok = n > 0;
        if (ok) done += static_cast<size_t>(n);
    }
    ::close(fd);
    return ok;
}

const char kGreeting[] = "parlance-launch 1\n";

TEST(HandOverE2E, ASecondLaunchOpensItsDocumentInTheRunningWindowAfterAskingAboutChanges) {
    ProgramCopy program;
    // Named relative to the second launch's working folder (its home), not the first's.
    WritePdf(program.Home() + "/Report.pdf", {{"Words handed over by a second launch."}});
    const pid_t first = program.Launch();
    const unsigned long window = WaitForMainWindow(program);
    ASSERT_NE(window, 0u);
    TypeText(program, window, "Unsaved words");

    EXPECT_EQ(LaunchAndWait(program, {"Report.pdf"}), 0);
    // The unsaved text is asked about first, as File > Open does.
    unsigned long question = 0;
    ASSERT_TRUE(WaitUntil([&] {
        const auto dialogs = Dialogs();
        question = dialogs.empty() ? 0 : dialogs.front();
        return question != 0;
    })) << "no question about the unsaved text";
    Answer(question, "alt+n");
    EXPECT_TRUE(EditorShows(program, window, "Words handed over by a second launch."))
        << EditorText(program, window);
    EXPECT_EQ(program.Windows("Parlance$").size(), 1u);

    // The private folder and socket of the running instance.
    struct stat st;
    const std::string socketPath = SocketOf(program);
    ASSERT_EQ(::stat(socketPath.substr(0, socketPath.rfind('/')).c_str(), &st), 0);
    EXPECT_EQ(st.st_mode & 0777, 0700u);
    ASSERT_EQ(::stat(socketPath.c_str(), &st), 0);
    EXPECT_TRUE(S_ISSOCK(st.st_mode));
    EXPECT_EQ(st.st_mode & 0777, 0600u);

    program.SendKeys(window, "ctrl+q");
    ASSERT_TRUE(program.WaitExit(first, 20000));
    EXPECT_FALSE(fs::exists(socketPath.substr(0, socketPath.rfind('/'))));
}

TEST(HandOverE2E, PeersSendingGarbageOrNoRegularFileChangeNothing) {
    ProgramCopy program;
    const std::string home = program.Home();
    // Were any of these opened, a message box would come up and stay: the damaged PDF, the
    // folder and the missing file are each refused with one, and a pipe would hang the reader.
    WriteTextFile(home + "/damaged.pdf", "%PDF-1.4\nnot really a PDF\n");
    ASSERT_EQ(::mkfifo((home + "/pipe.txt").c_str(), 0600), 0);
    WritePdf(home + "/Good.pdf", {{"The good document arrived."}});
    const pid_t first = program.Launch();
    const unsigned long window = WaitForMainWindow(program);
    ASSERT_NE(window, 0u);
    const std::string socketPath = SocketOf(program);
    ASSERT_FALSE(socketPath.empty());

    const std::string greeting = kGreeting;
    const std::string damaged = home + "/damaged.pdf";
    std::string oversized = greeting + "--";
    oversized.push_back('\0');
    while (oversized.size() < 70 * 1024) oversized += damaged + '\0';
    const std::string messages[] = {
        "hello\n",
        greeting + std::string("damaged.pdf\0", 12),
        greeting + "--" + '\0' + home + '\0',
        greeting + "--" + '\0' + home + "/pipe.txt" + '\0',
        greeting + "--" + '\0' + home + "/missing.pdf" + '\0',
        greeting + "--say" + '\0' + damaged + '\0',
        greeting + "--" + '\0' + damaged,
        std::string("parlance-launch 2\n--") + '\0' + damaged + '\0',
        oversized,
    };
    for (const std::string& m : messages) EXPECT_TRUE(SendRaw(socketPath, m));
    // A launch without a file only raises the window.
    EXPECT_EQ(LaunchAndWait(program, {}), 0);

    // Handed over in order after all of them: it opens at once, so none of them left a
    // dialog behind (one would hold it back) or opened anything.
    EXPECT_EQ(LaunchAndWait(program, {home + "/Good.pdf"}), 0);
    EXPECT_TRUE(EditorShows(program, window, "The good document arrived."))
        << EditorText(program, window);
    EXPECT_TRUE(Dialogs().empty());
    EXPECT_TRUE(program.Running(first));

    program.SendKeys(window, "ctrl+q");
    ASSERT_TRUE(program.WaitExit(first, 20000));
}

}  // namespace
