/*
 * Checks how a finished audio file is handed to the desktop's music library: tagged in place,
 * linked into a "Parlance Audio" folder under the user's music folder and, on request, opened with
 * xdg-open. The hand-off tests first build a DesktopSandbox, which points HOME, the configuration
 * folder and PATH at a temporary folder and puts a logging xdg-open in front of the real one. It
 * must exist before the first library call, because the environment is how the tests steer the
 * code. The opener runs as a separate process, so tests poll its log or the process table before
 * judging what was opened.
 */
#include <dirent.h>
#include <sys/stat.h>
#include <unistd.h>

#include <chrono>
#include <cmath>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <functional>
#include <string>
#include <thread>
#include <vector>

#include <gtest/gtest.h>
#include <sndfile.h>
#include <taglib/aifffile.h>
#include <taglib/id3v2tag.h>

#include "platform/media_library.h"
#include "tests/support/temp_dir.h"

namespace fs = std::filesystem;

namespace {

// Every awkward character a path can carry: quotes, backslash, apostrophe, spaces, accents.
const std::string kAwkwardFolder = "Dossier \"cité\" \\ l'été";
const std::string kAwkwardName = "talk \"quoted\" \\ it's café Ünïcødé.aiff";

// Returns void because gtest's ASSERT macros need that. A failed ASSERT leaves only this helper,
// and the calling test runs on. Callers pass different frame counts where they want files that
// differ.
void WriteAiff(const std::string& path, int frames) {
    SF_INFO info{};
    info.samplerate = 22050;
    info.channels = 1;
    info.format = SF_FORMAT_AIFF | SF_FORMAT_PCM_16;
    SNDFILE* f = sf_open(path.c_str(), SFM_WRITE, &info);
    ASSERT_NE(f, nullptr) << sf_strerror(nullptr);
    std::vector<short> samples(static_cast<size_t>(frames));
    for (int i = 0; i < frames; ++i)
        samples[static_cast<size_t>(i)] = static_cast<short>(8000 * std::sin(i * 0.05));
    EXPECT_EQ(sf_write_short(f, samples.data(), frames), frames);
    sf_close(f);
}

// Takes the frame count that sf_open fills in from the file, without decoding samples. The -1 for
// a file that cannot be opened keeps it apart from a valid file with 0 frames.
sf_count_t FramesIn(const std::string& path) {
    SF_INFO info{};
    SNDFILE* f = sf_open(path.c_str(), SFM_READ, &info);
    if (!f) return -1;
    sf_close(f);
    return info.frames;
}

void WriteScript(const std::string& path, const std::string& body) {
    WriteTextFile(path, "#!/bin/sh\n" + body);
    fs::permissions(path, fs::perms::owner_all);
}

// Arguments of every xdg-open call so far, one record per call, arguments separated by NUL.
std::vector<std::string> OpenCalls(const std::string& log) {
    std::vector<std::string> calls;
    std::string text = ReadTextFile(log);
    size_t start = 0;
    while (start < text.size()) {
        const size_t end = text.find("\n--end--\n", start);
        // A record without its end marker is still being written, so it is left out. A test that
        // polls the log therefore never counts half a call.
        if (end == std::string::npos) break;
        calls.push_back(text.substr(start, end - start));
        // The marker is 9 bytes long: two newlines around the 7 characters of "--end--".
        start = end + 9;
    }
    return calls;
}

// Waits until `done` holds; the deadline only ends a hang.
bool WaitUntil(const std::function<bool()>& done) {
    // The steady clock keeps the deadline right even if the system time is changed during the
    // wait.
    const auto end = std::chrono::steady_clock::now() + std::chrono::seconds(60);
    while (!done()) {
        if (std::chrono::steady_clock::now() >= end) return false;
        std::this_thread::sleep_for(std::chrono::milliseconds(10));
    }
    return true;
}

// Child processes of this test still in the process table (running or unreaped).
int ChildCount() {
    int count = 0;
    DIR* proc = opendir("/proc");
    // With -1 a wait for zero children can never succeed, so a system without /proc fails the test
    // instead of passing it unchecked.
    if (!proc) return -1;
    while (dirent* e = readdir(proc)) {
        // Only the entries with numeric names are processes.
        if (e->d_name[0] < '0' || e->d_name[0] > '9') continue;
        const std::string stat = ReadTextFile(std::string("/proc/") + e->d_name + "/stat");
        // The command name stands in parentheses and may itself contain spaces or a closing one,
        // so the search runs from the end: in "12 (a) b) S 7" the fields after the last one are
        // state S and parent 7. A process that ended since the listing leaves no text to search
        // and is skipped.
        const size_t close = stat.rfind(')');
        if (close == std::string::npos) continue;
        char state = 0;
        int ppid = 0;
        // The state is read only to step over it. Zombies are counted on purpose, so a count of 0
        // means that children have been reaped and not merely ended.
        if (sscanf(stat.c_str() + close + 1, " %c %d", &state, &ppid) == 2 && ppid == getpid())
            ++count;
    }
    closedir(proc);
    return count;
}

// A home folder, configuration folder and PATH of the test's own, with stand-ins for the
// desktop's programs where the test needs them.
class DesktopSandbox {
  public:
    // Sets up the folders and the environment. The saved values come from member initialisers,
    // which run before this body, so they hold the state from before the first Set.
    DesktopSandbox() {
        home = dir.File("home-é");  // xdg-user-dir itself breaks on a space here
        bin = dir.File("bin");
        openLog = dir.File("xdg-open.log");
        fs::create_directories(home);
        fs::create_directories(bin);
        fs::create_directories(home + "/.config");
        Set("HOME", home);
        Set("XDG_CONFIG_HOME", home + "/.config");
        // A value from the environment the tests were started in would otherwise decide the music
        // folder. The destructor clears it again, since some tests set it.
        unsetenv("XDG_MUSIC_DIR");
        // The script writes each argument followed by a NUL, then the end marker that OpenCalls
        // looks for. It appends, so several calls pile up in one log. The log path sits inside
        // single quotes in the script and so must not contain an apostrophe.
        WriteScript(bin + "/xdg-open", "for a in \"$@\"; do printf '%s\\0' \"$a\"; done >> '" +
                                           openLog + "'\nprintf '\\n--end--\\n' >> '" + openLog +
                                           "'\n");
        // The test's folder goes first so that its xdg-open wins; the old PATH stays behind it so
        // that the shell tools and a real xdg-user-dir are still found.
        Set("PATH", bin + ":" + savedPath);
    }
    ~DesktopSandbox() {
        Restore("HOME", savedHome);
        Restore("XDG_CONFIG_HOME", savedConfig);
        Restore("PATH", savedPath);
        unsetenv("XDG_MUSIC_DIR");
    }

    TempDir dir;
    std::string home, bin, openLog;

  private:
    static void Set(const char* name, const std::string& value) { setenv(name, value.c_str(), 1); }
    // Get turns an unset variable into an empty string, so empty means unset here. A variable that
    // was set but empty ends up unset.
    static void Restore(const char* name, const std::string& value) {
        if (value.empty())
            unsetenv(name);
        else
            setenv(name, value.c_str(), 1);
    }
    static std::string Get(const char* name) {
        const char* v = std::getenv(name);
        return v ? v : "";
    }
    std::string savedHome = Get("HOME"), savedConfig = Get("XDG_CONFIG_HOME"),
                savedPath = Get("PATH");
};

// Only the last extension goes, so "talk.aif.aiff" gives "talk.aif". A name that starts with its
// only dot, such as ".aiff", has no extension and is kept whole.
TEST(MediaLibrary, TitleIsTheNameWithoutFolderAndLastExtension) {
    struct Case {
        const char* path;
        const char* title;
    } cases[] = {
        {"/a/b/talk.aiff", "talk"},
        {"/a/talk.aif.aiff", "talk.aif"},
        {"talk.AIFF", "talk"},
        {"/a.b/noext", "noext"},
        {"/a/.aiff", ".aiff"},
        {"/a/it's \"q\" \\.aiff", "it's \"q\" \\"},
        {"/é/café crème.aiff", "café crème"},
    };
    for (const auto& c : cases) EXPECT_EQ(TrackTitleForPath(c.path), c.title) << c.path;
}

// Number 1 means the plain name; from 2 on the number goes before the last extension. ".aiff"
// counts as a name without an extension, so its number goes at the end.
TEST(MediaLibrary, LinkNamesAreNumberedBeforeTheExtension) {
    struct Case {
        const char* name;
        int n;
        const char* expect;
    } cases[] = {
        {"talk.aiff", 1, "talk.aiff"},   {"talk.aiff", 2, "talk (2).aiff"},
        {"a.b.aiff", 3, "a.b (3).aiff"}, {"noext", 2, "noext (2)"},
        {".aiff", 2, ".aiff (2)"},
    };
    for (const auto& c : cases) EXPECT_EQ(NumberedLinkName(c.name, c.n), c.expect) << c.name;
}

TEST(MediaLibrary, MusicFolderFollowsXdgUserDirAndFallsBackToHomeMusic) {
    DesktopSandbox box;
    const std::string other = box.dir.File("Tunes \"x\"");
    struct Case {
        const char* what;
        std::string envValue;  // XDG_MUSIC_DIR; empty: unset
        std::string dirsFile;  // user-dirs.dirs content; empty: none
        std::string standIn;   // xdg-user-dir stand-in body; empty: the real one
        std::string expect;
    } cases[] = {
        {"unset answers home", "", "", "", box.home + "/Music"},
        {"environment", other, "", "", other},
        {"home itself with a slash", box.home + "/", "", "", box.home + "/Music"},
        {"user-dirs.dirs", "", "XDG_MUSIC_DIR=\"$HOME/Musik\"\n", "", box.home + "/Musik"},
        {"answers nothing", "", "", "exit 0\n", box.home + "/Music"},
        {"relative answer", "", "", "echo Music\n", box.home + "/Music"},
    };
    for (const auto& c : cases) {
        if (c.envValue.empty())
            unsetenv("XDG_MUSIC_DIR");
        else
            setenv("XDG_MUSIC_DIR", c.envValue.c_str(), 1);
        const std::string dirs = box.home + "/.config/user-dirs.dirs";
        fs::remove(dirs);
        if (!c.dirsFile.empty()) WriteTextFile(dirs, c.dirsFile);
        fs::remove(box.bin + "/xdg-user-dir");
        if (!c.standIn.empty()) WriteScript(box.bin + "/xdg-user-dir", c.standIn);
        // An answer equal to the home folder, even with a trailing slash, means that no music
        // folder is configured, and the result is Music under home. An empty or relative answer
        // falls back in the same way.
        EXPECT_EQ(UserMusicFolder(), c.expect) << c.what;
    }
}

TEST(MediaLibrary, AwkwardPathIsTaggedLinkedAndOpenedUnchanged) {
    DesktopSandbox box;
    const std::string folder = box.dir.File(kAwkwardFolder);
    fs::create_directories(folder);
    const std::string path = folder + "/" + kAwkwardName;
    WriteAiff(path, 22050);

    const HandOffResult r = HandOffToMusicLibrary(path, true);
    EXPECT_TRUE(r.tagged);
    EXPECT_TRUE(r.linked);

    {
        // The inner block closes TagLib's handle before libsndfile opens the same file below.
        TagLib::RIFF::AIFF::File f(path.c_str());
        ASSERT_TRUE(f.isValid());
        ASSERT_TRUE(f.hasID3v2Tag());
        EXPECT_EQ(f.tag()->artist().to8Bit(true), "Parlance");
        EXPECT_EQ(f.tag()->album().to8Bit(true), "Parlance Audio");
        EXPECT_EQ(f.tag()->genre().to8Bit(true), "Other");
        EXPECT_EQ(f.tag()->title().to8Bit(true), "talk \"quoted\" \\ it's café Ünïcødé");
    }
    EXPECT_EQ(FramesIn(path), 22050) << "the audio must survive the tagging";

    const std::string link = box.home + "/Music/Parlance Audio/" + kAwkwardName;
    EXPECT_EQ(r.libraryPath, link);
    ASSERT_TRUE(fs::is_symlink(link));
    // The link must hold the path exactly as it was handed over, with no quoting or escaping
    // added.
    EXPECT_EQ(fs::read_symlink(link).string(), path);

    // The hand-off does not wait for the player, so the log may still be missing or incomplete
    // when it returns.
    ASSERT_TRUE(WaitUntil([&] { return OpenCalls(box.openLog).size() == 1; }));
    // One NUL at the end means one argument; a path split at its spaces would leave several. The
    // string is built by count because a literal "\0" would append nothing.
    EXPECT_EQ(OpenCalls(box.openLog)[0], path + std::string(1, '\0'))
        << "xdg-open gets exactly one argument, the path";
    EXPECT_TRUE(WaitUntil([] { return ChildCount() == 0; })) << "the player launcher is reaped";
}

TEST(MediaLibrary, SecondFileOfTheSameNameIsLinkedBesideTheFirstAndLinksAreReused) {
    DesktopSandbox box;
    const std::string a = box.dir.File("one/" + kAwkwardName);
    const std::string b = box.dir.File("two/" + kAwkwardName);
    fs::create_directories(box.dir.File("one"));
    fs::create_directories(box.dir.File("two"));
    WriteAiff(a, 100);
    WriteAiff(b, 200);
    const std::string lib = box.home + "/Music/Parlance Audio/";
    const std::string second = lib + "talk \"quoted\" \\ it's café Ünïcødé (2).aiff";

    EXPECT_EQ(HandOffToMusicLibrary(a, true).libraryPath, lib + kAwkwardName);
    // Waits for the first opener to finish its record, so that the later one for the same file is
    // sure to be second in the log.
    ASSERT_TRUE(WaitUntil([&] { return OpenCalls(box.openLog).size() == 1; }));

    // The plain name is already taken by a link to another file, so this one gets the number 2.
    const HandOffResult rb = HandOffToMusicLibrary(b, false);
    EXPECT_TRUE(rb.linked);
    EXPECT_EQ(rb.libraryPath, second);
    EXPECT_EQ(fs::read_symlink(lib + kAwkwardName).string(), a) << "the first link is kept";
    EXPECT_EQ(fs::read_symlink(second).string(), b);

    // Handing either file over again finds its own link instead of adding a third.
    EXPECT_EQ(HandOffToMusicLibrary(b, false).libraryPath, second);
    EXPECT_EQ(HandOffToMusicLibrary(a, true).libraryPath, lib + kAwkwardName);
    // Counts the folder's entries: after four hand-offs of two files there must be exactly two
    // links.
    EXPECT_EQ(std::distance(fs::directory_iterator(lib), fs::directory_iterator()), 2);

    // Only the calls with play opened the player: a and a again, never b.
    // Every opener is a child of ours: once all have ended, the log holds every call.
    ASSERT_TRUE(WaitUntil([] { return ChildCount() == 0; }));
    const auto calls = OpenCalls(box.openLog);
    ASSERT_EQ(calls.size(), 2u);
    EXPECT_EQ(calls[1], a + std::string(1, '\0'));
}

TEST(MediaLibrary, DanglingLinkOfTheSameNameIsKept) {
    DesktopSandbox box;
    const std::string lib = box.home + "/Music/Parlance Audio/";
    fs::create_directories(lib);
    // The target does not exist, so a check that follows links would call the name free. The name
    // must count as taken, or the user's existing link would be replaced.
    fs::create_symlink(box.dir.File("gone.aiff"), lib + "talk.aiff");
    const std::string path = box.dir.File("talk.aiff");
    WriteAiff(path, 10);
    const HandOffResult r = HandOffToMusicLibrary(path, false);
    EXPECT_EQ(r.libraryPath, lib + "talk (2).aiff");
    EXPECT_EQ(fs::read_symlink(lib + "talk.aiff").string(), box.dir.File("gone.aiff"));
}

TEST(MediaLibrary, FileAlreadyInTheMusicFolderIsNotLinked) {
    // Linked is true here without a link being made: a file below the music folder, even in a
    // subfolder, already belongs to the library. The path reported is then the file's own, and no
    // "Parlance Audio" folder appears.
    DesktopSandbox box;
    const std::string music = box.dir.File("Tunes 'ü'");
    setenv("XDG_MUSIC_DIR", music.c_str(), 1);
    fs::create_directories(music + "/talks");
    const std::string path = music + "/talks/talk.aiff";
    WriteAiff(path, 10);
    const HandOffResult r = HandOffToMusicLibrary(path, false);
    EXPECT_TRUE(r.tagged);
    EXPECT_TRUE(r.linked);
    EXPECT_EQ(r.libraryPath, path);
    EXPECT_FALSE(fs::exists(music + "/Parlance Audio"));
}

TEST(MediaLibrary, FileThatIsNotAiffIsLinkedButNotTagged) {
    DesktopSandbox box;
    // The extension promises AIFF but the content is text. Tagging and linking succeed or fail
    // separately, so the refused tag does not stop the link.
    const std::string path = box.dir.File("notes.aiff");
    WriteTextFile(path, "plain words, no audio");
    const HandOffResult r = HandOffToMusicLibrary(path, false);
    EXPECT_FALSE(r.tagged);
    EXPECT_TRUE(r.linked);
    EXPECT_EQ(ReadTextFile(path), "plain words, no audio") << "a file TagLib refuses is untouched";
}

TEST(MediaLibrary, MissingFileIsNeitherTaggedNorLinkedNorOpened) {
    DesktopSandbox box;
    // Play is requested, yet the missing file has to stop the hand-off before the library folder
    // is created or a player is started.
    const HandOffResult r = HandOffToMusicLibrary(box.dir.File("never written.aiff"), true);
    EXPECT_FALSE(r.tagged);
    EXPECT_FALSE(r.linked);
    EXPECT_FALSE(fs::exists(box.home + "/Music/Parlance Audio"));
    // An opener would be a child of ours: once none is left, it would have written its log.
    ASSERT_TRUE(WaitUntil([] { return ChildCount() == 0; }));
    EXPECT_FALSE(fs::exists(box.openLog));
}

TEST(MediaLibrary, MusicFolderThatCannotHoldTheLibraryReportsNotLinked) {
    DesktopSandbox box;
    // A regular file named Music blocks the creation of the library folder beneath it. Tagging
    // works on the audio file itself and still succeeds, while the library path stays empty
    // because no link exists.
    WriteTextFile(box.home + "/Music", "a file where the folder should be");
    const std::string path = box.dir.File("talk.aiff");
    WriteAiff(path, 10);
    const HandOffResult r = HandOffToMusicLibrary(path, false);
    EXPECT_TRUE(r.tagged);
    EXPECT_FALSE(r.linked);
    EXPECT_TRUE(r.libraryPath.empty());
}

}  // namespace
