// A later `parlance FILE` hands its document to the running program, which opens it as
// File > Open does; whatever else reaches its socket changes nothing.
#include <gtest/gtest.h>

#include <poll.h>
#include <sys/socket.h>
#include <sys/stat.h>
#include <sys/un.h>
#include <sys/wait.h>
#include <unistd.h>

#include <atomic>
#include <csignal>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>
#include <thread>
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

// A client that sends a byte now and then, never ending its message: the old listener read it
// as long as bytes kept coming. It is dropped at its deadline, and a launch meanwhile is not
// held back.
TEST(HandOverE2E, AClientThatDribblesIsDroppedAndHoldsUpNoLaunch) {
    ProgramCopy program;
    const std::string home = program.Home();
    WritePdf(home + "/Good.pdf", {{"Opened beside a slow client."}});
    const pid_t first = program.Launch();
    const unsigned long window = WaitForMainWindow(program);
    ASSERT_NE(window, 0u);
    const std::string socketPath = SocketOf(program);
    ASSERT_FALSE(socketPath.empty());

    sockaddr_un address{};
    address.sun_family = AF_UNIX;
    std::strncpy(address.sun_path, socketPath.c_str(), sizeof address.sun_path - 1);
    const int slow = ::socket(AF_UNIX, SOCK_STREAM | SOCK_CLOEXEC, 0);
    ASSERT_GE(slow, 0);
    ASSERT_EQ(::connect(slow, reinterpret_cast<sockaddr*>(&address), sizeof address), 0);
    std::atomic<bool> stop{false};
    std::atomic<bool> dropped{false};
    std::atomic<int> sent{0};
    // A byte each second, well inside any wait for the next byte, until the program hangs up.
    std::thread dribble([&] {
        const std::string greeting = kGreeting;
        for (size_t i = 0; !stop; ++i) {
            const char byte = greeting[i % greeting.size()];
            if (::send(slow, &byte, 1, MSG_NOSIGNAL) != 1) break;
            ++sent;
            pollfd p{slow, POLLIN, 0};
            if (::poll(&p, 1, 1000) > 0) {
                char c;
                if (::recv(slow, &c, 1, MSG_DONTWAIT) == 0) break;
            }
        }
        dropped = !stop;
    });
    ASSERT_TRUE(WaitUntil([&] { return sent >= 2; }));

    EXPECT_EQ(LaunchAndWait(program, {home + "/Good.pdf"}), 0);
    const bool opened = EditorShows(program, window, "Opened beside a slow client.");
    EXPECT_TRUE(opened) << "the launch waited behind the slow client";
    EXPECT_TRUE(WaitUntil([&] { return dropped.load(); })) << "the slow client was never dropped";
    stop = true;
    dribble.join();
    ::close(slow);
    EXPECT_TRUE(program.Running(first));

    program.SendKeys(window, "ctrl+q");
    ASSERT_TRUE(program.WaitExit(first, 20000));
}

}  // namespace

namespace {

std::string Repeat(const std::string& s, size_t n) {
    std::string out;
    out.reserve(s.size() * n);
    for (size_t i = 0; i < n; ++i) out += s;
    return out;
}

// The document readers the program runs, children of any of its threads.
std::vector<pid_t> ReadersOf(pid_t program) {
    std::vector<pid_t> found;
    const std::string tasks = "/proc/" + std::to_string(program) + "/task";
    std::error_code ec;
    for (const auto& task : fs::directory_iterator(tasks, ec)) {
        std::istringstream children(ReadTextFile(task.path().string() + "/children"));
        for (pid_t pid; children >> pid;) {
            std::string cmdline;
            std::ifstream(("/proc/" + std::to_string(pid) + "/cmdline").c_str()) >> cmdline;
            if (cmdline.find("parlance-import") != std::string::npos) found.push_back(pid);
        }
    }
    return found;
}

}  // namespace

TEST(HandOverE2E, CraftedDocumentsHandedToTheRunningWindowLeaveItRunning) {
    ProgramCopy program;
    // Nested deeper than the reader's stack once held: it took the window down.
    WriteTextFile(program.Home() + "/deep.html",
                  Repeat("<span>", 200000) + "Deep words still open." + Repeat("</span>", 200000));
    // 24 MB of paragraphs keep its reader busy for seconds: time to crash it while it reads.
    WriteTextFile(program.Home() + "/slow.html",
                  "<p>never shown</p>\n" + Repeat("<p>a</p>\n", 3000000));
    const pid_t first = program.Launch();
    const unsigned long window = WaitForMainWindow(program);
    ASSERT_NE(window, 0u);

    EXPECT_EQ(LaunchAndWait(program, {"deep.html"}), 0);
    // Clicked each time: the progress dialog of the reading may have taken the click before.
    EXPECT_TRUE(WaitUntil([&] {
        RunCommand("xdotool mousemove --window " + std::to_string(window) +
                   " 400 250 click 1 2>/dev/null");
        return EditorText(program, window) == "Deep words still open.\n";
    })) << EditorText(program, window);
    ASSERT_TRUE(program.Running(first));

    TypeText(program, window, "Unsaved words");
    EXPECT_EQ(LaunchAndWait(program, {"slow.html"}), 0);
    unsigned long question = 0;
    ASSERT_TRUE(WaitUntil([&] {
        const auto dialogs = Dialogs();
        question = dialogs.empty() ? 0 : dialogs.front();
        return question != 0;
    })) << "no question about the unsaved text";
    Answer(question, "alt+n");
    pid_t reader = 0;
    ASSERT_TRUE(WaitUntil([&] {
        const auto readers = ReadersOf(first);
        reader = readers.empty() ? 0 : readers.front();
        return reader != 0;
    })) << "the page is not read by a child";
    ::kill(reader, SIGSEGV);
    // The window says so in a message and keeps the unsaved text.
    unsigned long message = 0;
    ASSERT_TRUE(WaitUntil([&] {
        const auto dialogs = Dialogs();
        message = dialogs.empty() ? 0 : dialogs.front();
        return message != 0;
    })) << "no message about the failed reading";
    Answer(message, "Return");
    ASSERT_TRUE(WaitUntil([&] { return Dialogs().empty(); }));
    EXPECT_TRUE(program.Running(first));
    EXPECT_EQ(EditorText(program, window), "Unsaved words");
    EXPECT_TRUE(ReadersOf(first).empty());
}
