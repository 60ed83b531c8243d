// Where an export may write and the temporary files it writes first.
#include <gtest/gtest.h>

#include <sys/stat.h>
#include <sys/sysmacros.h>
#include <sys/time.h>
#include <sys/wait.h>
#include <unistd.h>

#include <sched.h>

#include <csignal>
#include <filesystem>

#include <wx/string.h>

#include "platform/export_target.h"
#include "tests/support/temp_dir.h"

namespace fs = std::filesystem;

namespace {

// A pid that names no running process: a child that has ended and been reaped.
pid_t DeadPid() {
    const pid_t child = ::fork();
    // `_exit` ends the child without running the test program's exit handlers or flushing stdio
    // buffers it copied from the parent, which would print pending output twice.
    if (child == 0) _exit(0);
    ::waitpid(child, nullptr, 0);
    // Until `waitpid` has returned, the ended child is a zombie and its number still names a
    // process, so the pid is handed out only after that.
    return child;
}

// Sets both the access and the modification time two minutes back. A failed assertion leaves only
// this helper; the calling test goes on.
void MakeOld(const std::string& path) {
    const timeval longAgo[2] = {{::time(nullptr) - 120, 0}, {::time(nullptr) - 120, 0}};
    ASSERT_EQ(::utimes(path.c_str(), longAgo), 0);
}

TEST(ExportTarget, OnlyARegularFileOrANewNameInAFolderIsWritten) {
    TempDir dir;
    WriteTextFile(dir.File("old.aiff"), "old");
    WriteTextFile(dir.File("real.aiff"), "real");
    fs::create_symlink(dir.File("real.aiff"), dir.File("link.aiff"));
    // A relative link target counts from the link's own folder, so this one leads to a name in
    // `dir` that does not exist yet. It must be accepted like a plain new name.
    fs::create_symlink("new-through-link.aiff", dir.File("dangling.aiff"));
    fs::create_symlink("/dev/null", dir.File("device.aiff"));
    fs::create_directory(dir.File("folder.aiff"));
    ASSERT_EQ(::mkfifo(dir.File("pipe.aiff").c_str(), 0600), 0);
    fs::create_symlink(dir.File("pipe.aiff"), dir.File("link-to-pipe.aiff"));
    // The link names itself, so following it never reaches a file.
    fs::create_symlink("loop.aiff", dir.File("loop.aiff"));

    struct Case {
        const char* name;
        std::string target;  // empty: refused
        // Compared only when the target is refused; accepted cases leave it empty.
        const char* reason;
    } cases[] = {
        {"old.aiff", dir.File("old.aiff"), ""},
        {"new.aiff", dir.File("new.aiff"), ""},
        {"link.aiff", dir.File("real.aiff"), ""},
        {"dangling.aiff", dir.File("new-through-link.aiff"), ""},
        {"device.aiff", "", "it is a device"},
        {"folder.aiff", "", "it is a folder"},
        {"pipe.aiff", "", "it is a pipe"},
        {"link-to-pipe.aiff", "", "it is a pipe"},
        {"loop.aiff", "", "too many symbolic links"},
        {"no/such/folder.aiff", "", "its folder does not exist"},
    };
    for (const Case& c : cases) {
        std::string target, reason;
        const bool ok = ResolveExportTarget(dir.File(c.name), &target, &reason);
        EXPECT_EQ(ok, !c.target.empty()) << c.name << ": " << reason;
        if (ok)
            EXPECT_EQ(target, c.target) << c.name;
        else
            EXPECT_EQ(reason, c.reason) << c.name;
    }
    // A device node of its own (as root the old writer replaced /dev/full with a file).
    if (::geteuid() == 0) {
        // Making a character device needs root, hence the check of the effective user above.
        // Unlike `device.aiff`, this node is reached without a link.
        ASSERT_EQ(::mknod(dir.File("node.aiff").c_str(), S_IFCHR | 0600, makedev(1, 7)), 0);
        std::string target, reason;
        EXPECT_FALSE(ResolveExportTarget(dir.File("node.aiff"), &target, &reason));
        EXPECT_EQ(reason, "it is a device");
    }
}

TEST(ExportTarget, SameFileSeesThroughLinks) {
    TempDir dir;
    WriteTextFile(dir.File("in.txt"), "text");
    fs::create_symlink(dir.File("in.txt"), dir.File("soft.aiff"));
    // A hard link has a path of its own and no link to follow, so comparing resolved paths would
    // miss it; both names share one inode.
    fs::create_hard_link(dir.File("in.txt"), dir.File("hard.aiff"));
    // The same content as `in.txt`, so a comparison by content would wrongly call the two the same
    // file.
    WriteTextFile(dir.File("other.txt"), "text");
    EXPECT_TRUE(IsSameFile(dir.File("in.txt"), dir.File("in.txt")));
    EXPECT_TRUE(IsSameFile(dir.File("in.txt"), dir.File("soft.aiff")));
    EXPECT_TRUE(IsSameFile(dir.File("in.txt"), dir.File("hard.aiff")));
    EXPECT_FALSE(IsSameFile(dir.File("in.txt"), dir.File("other.txt")));
    EXPECT_FALSE(IsSameFile(dir.File("in.txt"), dir.File("missing.aiff")));
}

TEST(ExportTarget, PartFileNamesStayValidForNamesNearTheLimit) {
    const std::string folder = "/some/folder/";
    // 255 bytes, the longest name a Linux file system takes, in two-byte letters plus one.
    std::string longName;
    while (longName.size() < 250) longName += "\xc3\xa9";
    // The loop stops at 250 bytes, 125 letters of two bytes; these five bring the name to 255.
    longName += "x.aif";
    ASSERT_EQ(longName.size(), 255u);
    struct Case {
        std::string name;
        bool shortened;
    } cases[] = {{"talk.aiff", false}, {std::string(200, 'a') + ".aiff", false}, {longName, true}};
    for (const Case& c : cases) {
        // The second number is 2^64 - 1, which has 20 digits, so the suffix is 1 + 7 + 1 + 20 + 5
        // = 34 bytes. With the leading dot, the 205-byte name comes to 240 and fits whole; the
        // 255-byte one would come to 290 and has to be cut.
        const std::string part = PartFileName(folder + c.name, 4194304, 18446744073709551615ul);
        ASSERT_EQ(part.rfind(folder, 0), 0u);
        const std::string name = part.substr(folder.size());
        EXPECT_LE(name.size(), 255u) << c.name;
        EXPECT_EQ(name.rfind(".", 0), 0u) << "hidden";
        // The suffix must survive the cut intact, since the process number in it is what tells a
        // dead writer's file from a live one's.
        EXPECT_EQ(name.substr(name.size() - 34), ".4194304-18446744073709551615.part");
        EXPECT_EQ(name.find(c.name) != std::string::npos, !c.shortened) << name;
        // Never cut inside a UTF-8 sequence: the name stays valid text.
        EXPECT_TRUE(wxString::FromUTF8(name).length() > 0) << name;
    }
}

// A process that stays until the test closes its input: `program` runs in it, or this test
// program itself (a copy of us, as an export's helpers are) when empty.
class LiveProcess {
  public:
    // The child's standard input is the read end of a pipe whose write end the parent keeps. The
    // child closes its own copy of the write end, or it would never see end of input.
    explicit LiveProcess(const char* program) {
        int in[2];
        if (::pipe(in) != 0) return;
        m_pid = ::fork();
        if (m_pid == 0) {
            ::dup2(in[0], 0);
            ::close(in[1]);
            if (program) {
                execlp(program, program, static_cast<char*>(nullptr));
                // Reached only when `execlp` fails, as it does not return otherwise.
                _exit(127);
            }
            char c;
            // Blocks until the write end is closed; `read` then gives 0 and the child ends.
            while (::read(0, &c, 1) > 0) {
            }
            _exit(0);
        }
        ::close(in[0]);
        m_input = in[1];
    }
    // Closing the input comes first: it is what lets the child end, and waiting before it would
    // block for ever.
    ~LiveProcess() {
        ::close(m_input);
        ::waitpid(m_pid, nullptr, 0);
    }
    pid_t Pid() const { return m_pid; }

  private:
    pid_t m_pid = -1;
    int m_input = -1;
};

TEST(ExportTarget, StalePartFilesOfDeadWritersGoOthersStay) {
    TempDir dir;
    const std::string target = dir.File("talk.aiff");
    const pid_t dead = DeadPid();
    // Declared before `other`, whose child inherits a copy of this pipe's write end. Destruction
    // runs in reverse, so `other` has ended and its copy is gone when this one waits for its
    // child.
    LiveProcess ofOurs(nullptr);
    // Another program now runs under the number a killed export had.
    LiveProcess other("cat");
    // Until `cat` is running, the child is still a copy of us.
    const std::string exe = "/proc/" + std::to_string(other.Pid()) + "/exe";
    for (;;) {
        std::error_code ec;
        const fs::path running = fs::read_symlink(exe, ec);
        if (!ec && running.filename() == "cat") break;
        // Permission denied is tried again; another error, such as the link being gone because the
        // child has ended, stops the test instead of looping on.
        ASSERT_FALSE(ec && ec != std::errc::permission_denied) << "cat did not start";
        ::sched_yield();
    }
    struct Case {
        std::string name;
        // Whether the file is back-dated. Age must not decide: a fresh file of a dead process
        // goes, and an old one of a live process stays.
        bool old;
        bool removed;
    } cases[] = {
        {".talk.aiff." + std::to_string(dead) + "-0.part", true, true},
        {".talk.aiff." + std::to_string(dead) + "-7.part", false, true},         // killed just now
        {".talk.aiff." + std::to_string(other.Pid()) + "-1.part", false, true},  // number reused
        {".talk.aiff." + std::to_string(::getpid()) + "-3.part", true, false},   // a live writer
        {".talk.aiff." + std::to_string(ofOurs.Pid()) + "-2.part", false, false},  // a copy of us
        {".other.aiff." + std::to_string(dead) + "-0.part", true, false},          // another target
        {".talk.aiff." + std::to_string(dead) + "-x.part", true, false},           // not ours
        {"talk.aiff", true, false},
    };
    for (const Case& c : cases) {
        WriteTextFile(dir.File(c.name), "x");
        if (c.old) MakeOld(dir.File(c.name));
    }
    // One call with all the files in place, so a case also shows that its neighbours do not affect
    // it.
    RemoveStalePartFiles(target);
    for (const Case& c : cases) EXPECT_EQ(FileExists(dir.File(c.name)), !c.removed) << c.name;
}

TEST(ExportTarget, AFolderSweepTakesTheDeadWritersPartsOfEveryTarget) {
    TempDir dir;
    const std::string dead = std::to_string(DeadPid());
    // The names vary one piece at a time: dots inside the target name, a live process, no leading
    // dot, no target name, no counter, and a longer ending.
    struct Case {
        std::string name;
        bool removed;
    } cases[] = {
        {".talk.aiff." + dead + "-0.part", true},
        {".book.v2.mp3." + dead + "-12.part", true},
        {".talk.aiff." + std::to_string(::getpid()) + "-3.part", false},
        {"talk.aiff." + dead + "-0.part", false},  // not hidden: not a name an export makes
        {"." + dead + "-0.part", false},
        {".talk.aiff." + dead + ".part", false},
        {".talk.aiff." + dead + "-0.partial", false},
    };
    for (const Case& c : cases) WriteTextFile(dir.File(c.name), "x");
    // A folder whose name fits the pattern in full, process number included; the sweep must still
    // leave it alone.
    fs::create_directory(dir.File(".folder.aiff." + dead + "-0.part"));
    RemoveStalePartFilesIn(dir.Path());
    for (const Case& c : cases) EXPECT_EQ(FileExists(dir.File(c.name)), !c.removed) << c.name;
    EXPECT_TRUE(fs::is_directory(dir.File(".folder.aiff." + dead + "-0.part")));
}

TEST(ExportTarget, TerminationSignalsRemoveThePartFilesBeingWritten) {
    for (int signal : {SIGINT, SIGTERM, SIGHUP}) {
        TempDir dir;
        // Made before the fork, so parent and child hold the same path.
        const std::string part = PartFileName(dir.File("talk.aiff"), 1, 0);
        int ready[2];
        ASSERT_EQ(::pipe(ready), 0);
        const pid_t child = ::fork();
        if (child == 0) {
            // The handlers and the registration come before the file exists, so there is no moment
            // when a signal would leave it behind.
            RemovePartFilesOnTerminationSignals();
            RegisterPartFile(part);
            WriteTextFile(part, "half an export");
            // An unrelated file of the same folder is not the writer's to remove.
            WriteTextFile(dir.File("keep.aiff"), "kept");
            // The byte goes out only after both files are written. The parent blocks on it, so the
            // signal cannot arrive too early.
            if (::write(ready[1], "r", 1) != 1) _exit(2);
            // The child never exits by itself, so its end can come only from the signal.
            for (;;) ::pause();
        }
        char byte;
        ASSERT_EQ(::read(ready[0], &byte, 1), 1);
        ASSERT_TRUE(FileExists(part));
        ASSERT_EQ(::kill(child, signal), 0);
        int status = 0;
        ASSERT_EQ(::waitpid(child, &status, 0), child);
        // The child must die of the signal itself, not exit with a code after cleaning up, so that
        // whoever started it can see why it ended.
        EXPECT_TRUE(WIFSIGNALED(status) && WTERMSIG(status) == signal) << "ends as the signal asks";
        EXPECT_FALSE(FileExists(part)) << strsignal(signal);
        EXPECT_TRUE(FileExists(dir.File("keep.aiff")));
        ::close(ready[0]);
        ::close(ready[1]);
    }
}

}  // namespace
