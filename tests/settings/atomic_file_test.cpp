#include <gtest/gtest.h>

#include <sys/stat.h>
#include <unistd.h>

#include <filesystem>
#include <sys/time.h>

#include "settings/atomic_file.h"
#include "tests/support/temp_dir.h"

namespace fs = std::filesystem;

TEST(AtomicFile, ReplacesContentKeepsPermissionsAndLeavesNoTemporaryFile) {
    TempDir dir;
    const std::string path = dir.File("doc.txt");
    WriteTextFile(path, "old content that is longer");
    ::chmod(path.c_str(), 0640);
    ASSERT_TRUE(AtomicWriteFile(path, "new"));
    EXPECT_EQ(ReadTextFile(path), "new");
    struct stat st;
    ASSERT_EQ(::stat(path.c_str(), &st), 0);
    EXPECT_EQ(st.st_mode & 0777, 0640u);
    EXPECT_EQ(std::distance(fs::directory_iterator(dir.Path()), fs::directory_iterator()), 1);
}

TEST(AtomicFile, WritesThroughASymbolicLinkWhichStaysALink) {
    TempDir dir;
    fs::create_directory(dir.File("real"));
    const std::string target = dir.File("real/notes.txt");
    WriteTextFile(target, "old");
    fs::create_symlink("real/notes.txt", dir.File("link.txt"));
    ASSERT_TRUE(AtomicWriteFile(dir.File("link.txt"), "through"));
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
    const std::string path = folder + "/ro/doc.txt";
    ::chmod((folder + "/ro").c_str(), 0555);
    const bool refused = !AtomicWriteFile(path, "new") && ReadTextFile(path) == "old old old";
    const bool inPlace = AtomicWriteFile(path, "new", InPlaceFallback::WhenFolderReadOnly) &&
                         ReadTextFile(path) == "new";
    const bool readOnlyFileRefused =
        ::chmod(path.c_str(), 0444) == 0 &&
        !AtomicWriteFile(path, "x", InPlaceFallback::WhenFolderReadOnly) &&
        ReadTextFile(path) == "new";
    ::chmod((folder + "/ro").c_str(), 0755);
    return refused && inPlace && readOnlyFileRefused;
}

TEST(AtomicFile, ReadOnlyFolderFallsBackToInPlaceOnlyWhenAllowed) {
    TempDir dir;
    fs::create_directory(dir.File("ro"));
    WriteTextFile(dir.File("ro/doc.txt"), "old old old");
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
    const timeval twoMinutesAgo[2] = {{::time(nullptr) - 120, 0}, {::time(nullptr) - 120, 0}};
    for (const Entry& e : entries) {
        WriteTextFile(dir.File(e.name), "partial");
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
    EXPECT_TRUE(fs::is_symlink(dir.File(".doc.txt.L1nk00")));
    EXPECT_TRUE(fs::is_directory(dir.File(".doc.txt.Fo1der")));
}
