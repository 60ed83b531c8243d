// The audio file writer: only a complete file ever reaches the path, every failure leaves the
// old file and no temporary one, and no file passes its format's size limit.
#include <gtest/gtest.h>

#include <sndfile.h>
#include <sys/stat.h>

#include <filesystem>
#include <vector>

#include "platform/audio_file.h"
#include "tests/export/small_disk.h"
#include "tests/support/temp_dir.h"

namespace fs = std::filesystem;

namespace {

// The tests here drive the writer from CreateAudioFileWriter against real folders and judge it by
// what is left on disk. A test usually puts an old file in place, opens a writer on that path,
// feeds it through WriteSamples and ends it with Finish, Discard or destruction. Frames then reads
// the result back through libsndfile, Summary shows whether the old content survived, and the
// sorted folder listing exposes a leftover temporary file. Finish has to come before any look at
// the new content, since until then the path still holds the old file.
std::vector<std::string> Names(const std::string& folder) {
    std::vector<std::string> names;
    for (const auto& e : fs::directory_iterator(folder)) names.push_back(e.path().filename());
    std::sort(names.begin(), names.end());
    return names;
}

// The file's text when short, else its size: a test failure must not print megabytes.
std::string Summary(const std::string& path) {
    const std::string bytes = ReadTextFile(path);
    return bytes.size() < 100 ? bytes : std::to_string(bytes.size()) + " bytes";
}

long Frames(const std::string& path) {
    // libsndfile wants the format field zero when it opens a file for reading, hence the braces.
    SF_INFO info{};
    SNDFILE* f = sf_open(path.c_str(), SFM_READ, &info);
    // An unreadable file gives -1, which cannot be mistaken for a valid file with 0 frames.
    if (!f) return -1;
    sf_close(f);
    return static_cast<long>(info.frames);
}

// Writes `count` samples in pieces; the writer's own answer on the first failure.
bool WriteSamples(AudioFileWriter& w, size_t count) {
    std::vector<short> block(4096, 1000);
    // The last piece is cut to what is left: 22050 samples go out as five blocks of 4096 and one
    // of 1570. A count of 0 writes nothing and succeeds.
    for (size_t done = 0; done < count; done += block.size())
        if (!w.Write(block.data(), std::min(block.size(), count - done))) return false;
    return true;
}

std::unique_ptr<AudioFileWriter> Writer(const std::string& path, std::string* error,
                                        const AudioFileFormat& format = AiffFormat()) {
    // At this fixed rate, 22050 samples make one second of sound.
    return CreateAudioFileWriter(path, 22050, format, error);
}

TEST(AudioWriter, CompleteFileReplacesTheOldOneAndKeepsItsPermissions) {
    TempDir dir;
    WriteTextFile(dir.File("talk.aiff"), "old");
    // 0640 is neither the 0644 a new file usually gets nor the 0600 of mkstemp, so finding it
    // again at the end points to the old file's mode.
    ASSERT_EQ(::chmod(dir.File("talk.aiff").c_str(), 0640), 0);
    std::string error;
    auto w = Writer(dir.File("talk.aiff"), &error);
    ASSERT_TRUE(w) << error;
    ASSERT_TRUE(WriteSamples(*w, 22050));
    EXPECT_EQ(Summary(dir.File("talk.aiff")), "old") << "the path holds no partial file";
    EXPECT_EQ(Names(dir.Path()).size(), 2u) << "the temporary file sits beside it";
    ASSERT_TRUE(w->Finish()) << w->Error();
    EXPECT_EQ(Frames(dir.File("talk.aiff")), 22050);
    EXPECT_EQ(Names(dir.Path()), std::vector<std::string>{"talk.aiff"});
    struct stat st;
    ASSERT_EQ(::stat(dir.File("talk.aiff").c_str(), &st), 0);
    EXPECT_EQ(st.st_mode & 0777, 0640u);
}

TEST(AudioWriter, SymbolicLinkIsFollowedAndStaysALink) {
    TempDir dir;
    fs::create_directory(dir.File("library"));
    WriteTextFile(dir.File("library/real.aiff"), "old");
    // The link's text is relative, so it must be resolved against the folder holding the link, not
    // the working directory of the test.
    fs::create_symlink("library/real.aiff", dir.File("talk.aiff"));
    std::string error;
    auto w = Writer(dir.File("talk.aiff"), &error);
    ASSERT_TRUE(w) << error;
    EXPECT_EQ(w->Target(), dir.File("library/real.aiff"));
    ASSERT_TRUE(WriteSamples(*w, 100));
    ASSERT_TRUE(w->Finish()) << w->Error();
    EXPECT_TRUE(fs::is_symlink(dir.File("talk.aiff")));
    EXPECT_EQ(Frames(dir.File("library/real.aiff")), 100);
    EXPECT_EQ(Names(dir.File("library")), std::vector<std::string>{"real.aiff"});
}

TEST(AudioWriter, RefusesWhatIsNotARegularFileAndLeavesItAlone) {
    TempDir dir;
    // Opening a pipe for writing normally blocks until a reader comes, so a writer that tried it
    // would hang here instead of failing.
    ASSERT_EQ(::mkfifo(dir.File("pipe.aiff").c_str(), 0600), 0);
    fs::create_symlink("/dev/null", dir.File("device.aiff"));
    fs::create_directory(dir.File("folder.aiff"));
    for (const char* name : {"pipe.aiff", "device.aiff", "folder.aiff"}) {
        std::string error;
        EXPECT_FALSE(Writer(dir.File(name), &error)) << name;
        EXPECT_FALSE(error.empty()) << name;
    }
    EXPECT_TRUE(fs::is_fifo(dir.File("pipe.aiff")));
    EXPECT_TRUE(fs::is_symlink(dir.File("device.aiff")));
    // Replacing the link's target instead of refusing it would turn the device into a plain file,
    // which a run as root could really do.
    EXPECT_TRUE(fs::is_character_file("/dev/null"));
    EXPECT_EQ(Names(dir.Path()),
              (std::vector<std::string>{"device.aiff", "folder.aiff", "pipe.aiff"}));
}

TEST(AudioWriter, NamesNearTheFileSystemLimitAreWritten) {
    TempDir dir;
    for (size_t length : {240u, 250u, 255u}) {
        // The five characters of ".aiff" count towards the length: 255 gives 250 letters plus the
        // ending. A temporary name that merely added to such a name would be too long for the file
        // system.
        const std::string name = std::string(length - 5, 'n') + ".aiff";
        std::string error;
        auto w = Writer(dir.File(name), &error);
        ASSERT_TRUE(w) << length << ": " << error;
        ASSERT_TRUE(WriteSamples(*w, 10));
        ASSERT_TRUE(w->Finish()) << w->Error();
        EXPECT_EQ(Frames(dir.File(name)), 10) << length;
    }
    EXPECT_EQ(Names(dir.Path()).size(), 3u);
}

TEST(AudioWriter, NoFileGrowsPastItsFormatsLimit) {
    // AIFF's size fields are 32 bits wide: its writer stops short of 4 GiB.
    EXPECT_LE(AiffFormat().maxFileBytes, (uint64_t(1) << 32) + 8);
    // The lower bound catches a limit cut to the signed 32-bit range, which would refuse long
    // exports that AIFF can hold.
    EXPECT_GT(AiffFormat().maxFileBytes, uint64_t(1) << 31);

    // The same rule with a limit a test can reach: 2 MiB, of which 1 MiB is kept for the
    // header and the tags added later.
    AudioFileFormat small = AiffFormat();
    small.maxFileBytes = 2 << 20;
    TempDir dir;
    WriteTextFile(dir.File("book.aiff"), "the old book");
    std::string error;
    auto w = Writer(dir.File("book.aiff"), &error, small);
    ASSERT_TRUE(w) << error;
    EXPECT_TRUE(WriteSamples(*w, 200000)) << "400 kB fit";
    // The size adds up over both calls: 600000 samples are 1,200,000 bytes, past the 1,048,576
    // left for audio, though the 800,000 of this call alone would fit.
    EXPECT_FALSE(WriteSamples(*w, 400000)) << "1.2 MB do not";
    EXPECT_EQ(w->Error(), "the audio would pass the 2 MiB limit of an AIFF file");
    // Destroying the writer is what cleans up after the failure, so it has to happen before the
    // folder is checked.
    w.reset();
    EXPECT_EQ(Summary(dir.File("book.aiff")), "the old book");
    EXPECT_EQ(Names(dir.Path()), std::vector<std::string>{"book.aiff"}) << "no temporary file";
}

TEST(AudioWriter, EveryFailureLeavesTheOldFileAndNoTemporaryFile) {
    SmallDisk disk(256);
    if (!disk.Mounted()) GTEST_SKIP() << kNeedsRootToMount;
    WriteTextFile(disk.File("talk.aiff"), "old talk");
    {
        // The disk fills up half-way through the export.
        std::string error;
        auto w = Writer(disk.File("talk.aiff"), &error);
        ASSERT_TRUE(w) << error;
        EXPECT_FALSE(WriteSamples(*w, 500000));
        EXPECT_EQ(w->Error(), "No space left on device");
        // Finish must still refuse after a failed write, or a truncated recording would replace
        // the old file.
        EXPECT_FALSE(w->Finish());
    }
    EXPECT_EQ(Summary(disk.File("talk.aiff")), "old talk");
    EXPECT_EQ(Names(disk.Path()), std::vector<std::string>{"talk.aiff"});

    // The disk is full before the export starts.
    disk.Fill();
    std::string error;
    // With no space at all, creation itself fails, so the caller gets no writer and learns the
    // reason from the error string.
    EXPECT_FALSE(Writer(disk.File("talk.aiff"), &error));
    EXPECT_EQ(error, "No space left on device");
    EXPECT_EQ(Summary(disk.File("talk.aiff")), "old talk");
    EXPECT_EQ(Names(disk.Path()), (std::vector<std::string>{"filler", "talk.aiff"}));
}

TEST(AudioWriter, DiscardedOrUnfinishedExportLeavesNothing) {
    TempDir dir;
    std::string error;
    auto w = Writer(dir.File("a.aiff"), &error);
    ASSERT_TRUE(w);
    ASSERT_TRUE(WriteSamples(*w, 1000));
    w->Discard();
    EXPECT_FALSE(w->Finish());
    // The assignment also destroys the discarded writer, so cleaning up after Discard must do no
    // harm. The second writer is dropped without either Finish or Discard.
    w = Writer(dir.File("b.aiff"), &error);
    ASSERT_TRUE(WriteSamples(*w, 1000));
    w.reset();
    EXPECT_TRUE(Names(dir.Path()).empty());
}

}  // namespace
