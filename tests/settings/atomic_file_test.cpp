/*
 * Exercises whole-file writing and reading: replacement through a temporary file, rewriting in
 * place when the caller allows it, the reasons given for failures, and reads from pipes. The tests
 * work in a TempDir, and StateFolder redirects XDG_STATE_HOME so that the copies made before a
 * rewrite in place can be found and counted. Checks that depend on permission bits are passed as
 * functions to AsUnprivilegedUser, and full-disk checks run on a SmallDisk or are skipped where it
 * cannot be mounted. Refusals that might block instead run in a forked child under an alarm.
 */
#include <gtest/gtest.h>

#include <fcntl.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <csignal>
#include <unistd.h>

#include <cerrno>
#include <cstdlib>
#include <filesystem>
#include <sys/time.h>
#include <functional>
#include <thread>

#include "settings/atomic_file.h"
#include "tests/support/small_disk.h"
#include "tests/support/temp_dir.h"

namespace fs = std::filesystem;

namespace {

// Points XDG_STATE_HOME at a folder of the test while it lives.
class StateFolder {
  public:
    explicit StateFolder(const std::string& folder = std::string())
        : m_folder(folder.empty() ? m_dir.Path() : folder) {
        // The value is copied into m_old before setenv runs, because setenv may invalidate the
        // pointer that getenv returned.
        const char* old = std::getenv("XDG_STATE_HOME");
        // Kept apart from m_old so that a variable set to an empty string and one not set at all
        // are each restored as they were.
        m_had = old != nullptr;
        if (old) m_old = old;
        fs::create_directories(m_folder);
        ::setenv("XDG_STATE_HOME", m_folder.c_str(), 1);
    }
    ~StateFolder() {
        if (m_had)
            ::setenv("XDG_STATE_HOME", m_old.c_str(), 1);
        else
            ::unsetenv("XDG_STATE_HOME");
    }
    // The copies left in the program's state folder.
    int Copies() const {
        const std::string folder = m_folder + "/parlance";
        // The program's subfolder may not have been made yet. That counts as no copies, where a
        // directory_iterator on it would throw.
        if (!fs::exists(folder)) return 0;
        return static_cast<int>(
            std::distance(fs::directory_iterator(folder), fs::directory_iterator()));
    }

  private:
    // Must stay declared before m_folder: members are initialised in declaration order, and
    // m_folder's initialiser calls Path() on this one.
    TempDir m_dir;
    std::string m_folder;
    bool m_had = false;
    std::string m_old;
};

}  // namespace

TEST(AtomicFile, ReplacesContentKeepsPermissionsAndLeavesNoTemporaryFile) {
    TempDir dir;
    const std::string path = dir.File("doc.txt");
    // Longer than the new text, so a write that failed to cut the file would leave a tail behind.
    WriteTextFile(path, "old content that is longer");
    ::chmod(path.c_str(), 0640);
    ASSERT_TRUE(AtomicWriteFile(path, "new"));
    EXPECT_EQ(ReadTextFile(path), "new");
    struct stat st;
    ASSERT_EQ(::stat(path.c_str(), &st), 0);
    // The mask drops the file type bits. 0640 differs from the 0600 that mkstemp gives, so the
    // mode has to be carried over to the new file.
    EXPECT_EQ(st.st_mode & 0777, 0640u);
    EXPECT_EQ(std::distance(fs::directory_iterator(dir.Path()), fs::directory_iterator()), 1);
}

TEST(AtomicFile, WritesThroughASymbolicLinkWhichStaysALink) {
    TempDir dir;
    fs::create_directory(dir.File("real"));
    const std::string target = dir.File("real/notes.txt");
    WriteTextFile(target, "old");
    // The target is relative to the link's own folder, not to the working directory, so the write
    // has to resolve it from there.
    fs::create_symlink("real/notes.txt", dir.File("link.txt"));
    ASSERT_TRUE(AtomicWriteFile(dir.File("link.txt"), "through"));
    // A rename onto the link's own path would turn it into a regular file and leave the target
    // with its old text.
    EXPECT_TRUE(fs::is_symlink(dir.File("link.txt")));
    EXPECT_EQ(ReadTextFile(target), "through");
}

TEST(AtomicFile, NewFileIsCreatedAndFolderOrMissingFolderFails) {
    TempDir dir;
    ASSERT_TRUE(AtomicWriteFile(dir.File("fresh.txt"), "x"));
    EXPECT_EQ(ReadTextFile(dir.File("fresh.txt")), "x");
    fs::create_directory(dir.File("folder"));
    EXPECT_FALSE(AtomicWriteFile(dir.File("folder"), "x"));
    EXPECT_FALSE(AtomicWriteFile(dir.File("missing/file.txt"), "x"));
    EXPECT_FALSE(AtomicWriteFile("", "x"));
}

bool InPlaceFallbackOnlyWhenAllowed(const std::string& folder) {
    // The steps build on each other: the refused write must leave the old text, the allowed one
    // puts "new" there, and the last check expects that "new" to survive. Mode 0555 stops new
    // names in the folder while the file itself stays writable; 0444 then closes the file too.
    const std::string path = folder + "/ro/doc.txt";
    ::chmod((folder + "/ro").c_str(), 0555);
    const bool refused = !AtomicWriteFile(path, "new") && ReadTextFile(path) == "old old old";
    const bool inPlace =
        AtomicWriteFile(path, "new", InPlaceFallback::Allowed) && ReadTextFile(path) == "new";
    const bool readOnlyFileRefused = ::chmod(path.c_str(), 0444) == 0 &&
                                     !AtomicWriteFile(path, "x", InPlaceFallback::Allowed) &&
                                     ReadTextFile(path) == "new";
    ::chmod((folder + "/ro").c_str(), 0755);
    // The folder is writable again by now, so its contents can be deleted when the test cleans up.
    return refused && inPlace && readOnlyFileRefused;
}

TEST(AtomicFile, ReadOnlyFolderFallsBackToInPlaceOnlyWhenAllowed) {
    TempDir dir;
    fs::create_directory(dir.File("ro"));
    WriteTextFile(dir.File("ro/doc.txt"), "old old old");
    // The rewrite keeps a complete copy in the state folder first: the user must own one.
    StateFolder state(dir.File("state"));
    // Root is not held back by permission bits, so the modes set in the function would refuse
    // nothing if it ran as root.
    EXPECT_TRUE(AsUnprivilegedUser(dir.Path(), &InPlaceFallbackOnlyWhenAllowed));
}

// A write killed before its rename leaves ".name.XXXXXX"; the next successful write of the same
// file removes such leftovers, and nothing that could be a live write or someone else's file.
TEST(AtomicFile, SuccessfulWriteRemovesOnlyStaleTemporariesOfItsTarget) {
    TempDir dir;
    const std::string path = dir.File("doc.txt");
    WriteTextFile(path, "old");
    struct Entry {
        const char* name;
        bool old;
        bool removed;
    };
    const Entry entries[] = {
        {".doc.txt.a1B2c3", true, true},     // a leftover of this target
        {".doc.txt.Z9y8X7", false, false},   // young: a write may be under way
        {".doc.txt.a1B2c", true, false},     // not what mkstemp makes
        {".doc.txt.a1B2c-", true, false},    //
        {".doc.txt.a1B2c34", true, false},   //
        {".notes.txt.a1B2c3", true, false},  // another file's
        {"doc.txt.a1B2c3", true, false},     // not hidden
    };
    // The first element is the access time and the second the modification time, both 120 seconds
    // back.
    const timeval twoMinutesAgo[2] = {{::time(nullptr) - 120, 0}, {::time(nullptr) - 120, 0}};
    for (const Entry& e : entries) {
        WriteTextFile(dir.File(e.name), "partial");
        // The young entry keeps the time of its creation a moment ago, so only its age sets it
        // apart from the first one.
        if (e.old) {
            ASSERT_EQ(::utimes(dir.File(e.name).c_str(), twoMinutesAgo), 0);
        }
    }
    // A link and a folder with a leftover's name are not ours to remove.
    fs::create_symlink("doc.txt", dir.File(".doc.txt.L1nk00"));
    ::lutimes(dir.File(".doc.txt.L1nk00").c_str(), twoMinutesAgo);
    fs::create_directory(dir.File(".doc.txt.Fo1der"));
    ::utimes(dir.File(".doc.txt.Fo1der").c_str(), twoMinutesAgo);

    ASSERT_TRUE(AtomicWriteFile(path, "new"));
    EXPECT_EQ(ReadTextFile(path), "new");
    for (const Entry& e : entries) EXPECT_EQ(FileExists(dir.File(e.name)), !e.removed) << e.name;
    // The link was aged with lutimes because utimes would have followed it to doc.txt. Link and
    // folder both have a fitting name and age, so only their type spares them.
    EXPECT_TRUE(fs::is_symlink(dir.File(".doc.txt.L1nk00")));
    EXPECT_TRUE(fs::is_directory(dir.File(".doc.txt.Fo1der")));
}

namespace {

// Adds whole words until the size is reached, so the result can run over: "old line\n" has 9
// bytes, and asking for 20000 gives 2223 of them, 20007 bytes. The word must not be empty, or the
// loop would never end.
std::string Repeated(const char* word, size_t bytes) {
    std::string text;
    while (text.size() < bytes) text += word;
    return text;
}

}  // namespace

TEST(AtomicFile, AHardLinkedFileIsRewrittenSoEveryNameSeesTheNewText) {
    TempDir dir;
    const std::string path = dir.File("notes.txt");
    // 35 bytes against the 8 of "new text", so the first rewrite has to shorten the file; the
    // later one with 100000 bytes has to make it grow.
    WriteTextFile(path, "old text, a bit longer than the new");
    ASSERT_EQ(::link(path.c_str(), dir.File("also.txt").c_str()), 0);
    struct stat before;
    ASSERT_EQ(::stat(path.c_str(), &before), 0);

    ASSERT_TRUE(AtomicWriteFile(path, "new text", InPlaceFallback::Allowed));
    struct stat after;
    ASSERT_EQ(::stat(path.c_str(), &after), 0);
    // A rename would give this name a new inode and leave also.txt on the old text.
    EXPECT_EQ(after.st_ino, before.st_ino) << "the same file, not a new one";
    EXPECT_EQ(after.st_nlink, 2u);
    EXPECT_EQ(ReadTextFile(dir.File("also.txt")), "new text");
    EXPECT_EQ(ReadTextFile(path), "new text");
    ASSERT_TRUE(AtomicWriteFile(path, Repeated("longer ", 100000), InPlaceFallback::Allowed));
    EXPECT_EQ(ReadTextFile(dir.File("also.txt")), Repeated("longer ", 100000));
    // The two entries are the two names of the file.
    EXPECT_EQ(std::distance(fs::directory_iterator(dir.Path()), fs::directory_iterator()), 2)
        << "the complete copy made first is gone once the file is written";

    // The program's own files keep the plain atomic replace.
    ASSERT_TRUE(AtomicWriteFile(path, "settings"));
    EXPECT_EQ(ReadTextFile(path), "settings");
    // Without the fallback the new file is renamed over notes.txt, which parts the names: also.txt
    // still refers to the old inode and its long text.
    EXPECT_EQ(ReadTextFile(dir.File("also.txt")), Repeated("longer ", 100000));
}

bool ReadOnlyFolderRewriteCopiesFirst(const std::string& folder) {
    // Expects ro/doc.txt and the state folder under the given folder, as the test below sets them
    // up.
    const std::string path = folder + "/ro/doc.txt";
    ::chmod((folder + "/ro").c_str(), 0555);
    const bool written = AtomicWriteFile(path, "new, complete", InPlaceFallback::Allowed) &&
                         ReadTextFile(path) == "new, complete";
    ::chmod((folder + "/ro").c_str(), 0755);
    // The copy went to the state folder first and was removed once the file was complete.
    const std::string copies = folder + "/state/parlance";
    // StateFolder creates only the outer folder. That parlance exists inside it shows the write
    // went there, and that it is empty shows the copy was removed.
    const bool copyGone = fs::is_directory(copies) && fs::is_empty(copies);
    return written && copyGone;
}

TEST(AtomicFile, ReadOnlyFolderRewriteWritesACompleteCopyToTheStateFolderFirst) {
    TempDir dir;
    fs::create_directory(dir.File("ro"));
    WriteTextFile(dir.File("ro/doc.txt"), "old old old");
    StateFolder state(dir.File("state"));
    EXPECT_TRUE(AsUnprivilegedUser(dir.Path(), &ReadOnlyFolderRewriteCopiesFirst));
}

TEST(AtomicFile, FailuresSayWhy) {
    TempDir dir;
    fs::create_directory(dir.File("folder"));
    ASSERT_EQ(::mkfifo(dir.File("pipe").c_str(), 0600), 0);
    // The expected value is either an errno or one of the module's own codes, such as
    // kNotRegularFile, held in the same int. /proc exists, but creating a file in it fails with
    // ENOENT.
    struct Case {
        std::string path;
        int error;
    } cases[] = {
        {dir.File("folder"), EISDIR},
        {dir.File("pipe"), kNotRegularFile},
        {dir.File("missing/file.txt"), ENOENT},
        {"/proc/parlance.txt", ENOENT},
        {"", ENOENT},
    };
    // The fallback is allowed here, so these paths must fail even when rewriting in place is open
    // to them.
    for (const auto& c : cases) {
        WriteFailure failure;
        EXPECT_FALSE(AtomicWriteFile(c.path, "x", InPlaceFallback::Allowed, &failure)) << c.path;
        EXPECT_EQ(failure.error, c.error) << c.path;
        EXPECT_TRUE(failure.keptCopy.empty()) << c.path;
    }
    EXPECT_EQ(DescribeFileError(ENOSPC, true), "the disk is full");
    EXPECT_EQ(DescribeFileError(kNotRegularFile, false), "it is not a regular file");
    EXPECT_EQ(DescribeFileError(ENOENT, false), "the file does not exist");
    EXPECT_EQ(DescribeFileError(EACCES, true), "you do not have permission to write there");
    EXPECT_EQ(DescribeFileError(EROFS, true), "the disk is read-only");
}

TEST(AtomicFileFullDisk, AFullDiskLeavesTheOldFileWholeOnEveryPath) {
    SmallDisk disk(256);
    SKIP_UNLESS_MOUNTED(disk);
    // Lies apart from the small disk, so filling that disk does not use up the room for copies
    // here.
    StateFolder state;
    const std::string oldText = Repeated("old line\n", 20000);
    const std::string newText = Repeated("the new, longer line\n", 120000);

    // A plain replace and a hard-linked file: the complete copy does not fit.
    WriteTextFile(disk.File("plain.txt"), oldText);
    WriteTextFile(disk.File("linked.txt"), oldText);
    ASSERT_EQ(::link(disk.File("linked.txt").c_str(), disk.File("link2.txt").c_str()), 0);
    // Comes after the files and the link are made, since they need space of their own.
    disk.Fill();
    for (const char* name : {"plain.txt", "linked.txt"}) {
        WriteFailure failure;
        EXPECT_FALSE(AtomicWriteFile(disk.File(name), newText, InPlaceFallback::Allowed, &failure))
            << name;
        EXPECT_EQ(failure.error, ENOSPC) << name;
        // Compared inside EXPECT_TRUE so that a failure does not print thousands of bytes of text.
        EXPECT_TRUE(ReadTextFile(disk.File(name)) == oldText) << name;
        EXPECT_TRUE(failure.keptCopy.empty()) << name;
    }
    EXPECT_TRUE(ReadTextFile(disk.File("link2.txt")) == oldText);
    // Temporaries have names that begin with a dot. The one such name expected here is .filler,
    // which takes up the free space.
    for (const auto& entry : fs::directory_iterator(disk.File(""))) {
        const std::string name = entry.path().filename().string();
        EXPECT_TRUE(name[0] != '.' || name == ".filler") << "a temporary was left: " << name;
    }
}

TEST(AtomicFileFullDisk, ReadOnlyFolderRewriteThatDoesNotFitLeavesTheOldFileWhole) {
    SmallDisk disk(256);
    SKIP_UNLESS_MOUNTED(disk);
    StateFolder state;
    // Sizes in bytes: the new text needs many more blocks than the old one holds.
    const std::string oldText = Repeated("old line\n", 20000);
    const std::string newText = Repeated("the new, longer line\n", 120000);
    WriteTextFile(disk.File("doc.txt"), oldText);
    const std::string path = disk.ReadOnlyFolderWith("doc.txt");
    // An empty path means the setup failed; going on would test some other error.
    ASSERT_FALSE(path.empty()) << "could not set up the read-only folder";
    const int probe = ::open((path + ".probe").c_str(), O_WRONLY | O_CREAT, 0600);
    // Saved at once, because the assertions that follow may make calls that change errno.
    const int probeError = errno;
    ASSERT_LT(probe, 0);
    // Proves that no temporary can be made beside the file, so the write below has to take the
    // in-place route. A read-only mount refuses root as well, so no change of user is needed.
    ASSERT_EQ(probeError, EROFS) << "the folder takes no new file";
    disk.Fill();

    WriteFailure failure;
    EXPECT_FALSE(AtomicWriteFile(path, newText, InPlaceFallback::Allowed, &failure));
    EXPECT_EQ(failure.error, ENOSPC);
    EXPECT_TRUE(ReadTextFile(path) == oldText) << "overwritten before the space was there";
    EXPECT_TRUE(failure.keptCopy.empty());
    EXPECT_EQ(state.Copies(), 0) << "the old file is whole, so the copy is not needed";

    // With room again the same write goes through, and its copy is gone afterwards.
    fs::remove(disk.File(".filler"));
    // Reset so that the error of the failed write cannot be taken for one from this write.
    failure = WriteFailure();
    EXPECT_TRUE(AtomicWriteFile(path, newText, InPlaceFallback::Allowed, &failure))
        << DescribeFileError(failure.error, true);
    EXPECT_TRUE(ReadTextFile(path) == newText);
    EXPECT_EQ(state.Copies(), 0);
}

// Reads run in a child process with a watchdog: a read that blocks fails the test instead of
// hanging it.
int ReadInChild(const std::function<int()>& read) {
    // The child has its own copy of memory, so what the function changes there is lost to the
    // parent. It must do its comparisons itself and report through its return value.
    const pid_t child = ::fork();
    if (child == 0) {
        ::alarm(30);
        // _exit skips the exit handlers and buffered output inherited from the test program, which
        // would otherwise run or appear twice.
        _exit(read());
    }
    int status = 0;
    ::waitpid(child, &status, 0);
    // A normal exit gives the child's own code; death by a signal gives 100 plus its number, so
    // SIGALRM, 14 on Linux, shows as 114. Codes returned by the function should stay below 100 to
    // be told apart.
    return WIFEXITED(status) ? WEXITSTATUS(status) : 100 + WTERMSIG(status);
}

TEST(AtomicFile, ANamedPipeIsRefusedWithoutWaitingForAWriter) {
    TempDir dir;
    const std::string pipe = dir.File("pipe.txt");
    ASSERT_EQ(::mkfifo(pipe.c_str(), 0600), 0);
    const int result = ReadInChild([&] {
        std::string bytes = "unchanged";
        int error = 0;
        const bool read = ReadWholeFile(pipe, bytes, &error);
        // All three must hold: the read is refused, for the right reason, and the caller's string
        // is left alone.
        return !read && error == kNotRegularFile && bytes == "unchanged" ? 0 : 1;
    });
    EXPECT_EQ(result, 0) << (result == 100 + SIGALRM ? "the read blocked" : "not refused");
    // /dev/zero never reaches an end, so it has to be refused by its type and not by reading it.
    const int device = ReadInChild([] {
        std::string bytes;
        int error = 0;
        return !ReadWholeFile("/dev/zero", bytes, &error) && error == kNotRegularFile ? 0 : 1;
    });
    EXPECT_EQ(device, 0);
}

TEST(AtomicFile, PipesAreReadToTheirEndOrGivenUpWhenNothingComes) {
    TempDir dir;
    const std::string fifo = dir.File("fifo");
    ASSERT_EQ(::mkfifo(fifo.c_str(), 0600), 0);
    // A writer that comes after the reader has started.
    std::thread writer([&] {
        // Opening a FIFO for writing blocks until a reader opens it, so the thread waits here for
        // the read below.
        const int fd = ::open(fifo.c_str(), O_WRONLY);
        if (fd < 0) return;
        // More than the 64 KiB a Linux pipe holds by default, so the reader has to drain it while
        // the writer is still writing.
        const std::string text = Repeated("piped text\n", 200000);
        size_t done = 0;
        while (done < text.size()) {
            const ssize_t n = ::write(fd, text.data() + done, text.size() - done);
            if (n <= 0) break;
            done += static_cast<size_t>(n);
        }
        ::close(fd);
    });
    std::string bytes;
    int error = 0;
    // EXPECT and not ASSERT: returning here would destroy a thread not yet joined, which ends the
    // whole program.
    EXPECT_TRUE(ReadFileOrPipe(fifo, bytes, 30000, &error)) << error;
    writer.join();
    EXPECT_EQ(bytes, Repeated("piped text\n", 200000));

    // A pipe whose writer stays but never writes, as "<(sleep 1000)": given up.
    int fds[2];
    // fds[0] is the read end and fds[1] the write end. The test keeps fds[1] open, so the reader
    // sees neither data nor an end of file.
    ASSERT_EQ(::pipe(fds), 0);
    bytes = "unchanged";
    EXPECT_FALSE(ReadFileOrPipe("/dev/fd/" + std::to_string(fds[0]), bytes, 200, &error));
    EXPECT_EQ(error, kNothingCame);
    EXPECT_EQ(bytes, "unchanged");
    std::string blocks;
    // Gathers the blocks in the order they are handed over, so an empty result means that none was
    // delivered.
    const auto collect = [&blocks](const char* b, size_t n) { blocks.append(b, n); };
    EXPECT_FALSE(ReadDescriptorBlocks(fds[0], 200, collect, &error));
    EXPECT_EQ(error, kNothingCame);
    EXPECT_EQ(blocks, "");
    // Once the writer has written and gone, the same pipe reads to its end.
    ASSERT_EQ(::write(fds[1], "late", 4), 4);
    ::close(fds[1]);
    // The 4 bytes wait in the pipe and the closed write end marks its end. The earlier timeout
    // left fds[0] open and usable; closing it is up to the caller.
    EXPECT_TRUE(ReadDescriptorBlocks(fds[0], 200, collect, &error));
    EXPECT_EQ(blocks, "late");
    ::close(fds[0]);

    // A regular file reads as ever; a folder is still refused.
    WriteTextFile(dir.File("plain.txt"), "plain");
    EXPECT_TRUE(ReadFileOrPipe(dir.File("plain.txt"), bytes, 200, &error));
    // bytes still held "unchanged", so a successful read replaces the content and does not append
    // to it.
    EXPECT_EQ(bytes, "plain");
    EXPECT_FALSE(ReadFileOrPipe(dir.Path(), bytes, 200, &error));
    EXPECT_EQ(error, EISDIR);
}
