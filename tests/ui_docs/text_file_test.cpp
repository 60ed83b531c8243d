#include <gtest/gtest.h>

#include <sys/stat.h>
#include <unistd.h>

#include <clocale>
#include <filesystem>

#include "tests/support/temp_dir.h"
#include "ui/main/text_file.h"

namespace fs = std::filesystem;

TEST(TextFile, ExtensionRuleAppendsTxtUnlessItEndsInTxtInAnyCase) {
    struct Case {
        const char* path;
        const char* expect;
    } cases[] = {
        {"/home/ann/report", "/home/ann/report.txt"},
        {"/home/ann/report.TXT", "/home/ann/report.TXT"},
        {"/home/ann/Notes.Txt", "/home/ann/Notes.Txt"},
        {"/home/ann/notes.text", "/home/ann/notes.text.txt"},
        {"/home/ann/notes.txt.bak", "/home/ann/notes.txt.bak.txt"},
        {"a.txt", "a.txt"},
        {".txt", ".txt.txt"},  // fewer than 5 characters always gets the extension
        {"a", "a.txt"},
        {"", ".txt"},
        {"/tmp/xtxt", "/tmp/xtxt.txt"},
    };
    for (const auto& c : cases) EXPECT_EQ(WithTextExtension(c.path), c.expect) << c.path;
}

TEST(TextFile, EveryLineEndBecomesALineFeedAndTheLastLineGetsOne) {
    struct Case {
        const char* in;
        const char* expect;
    } cases[] = {
        {"", ""},
        {"a\r\nb", "a\nb\n"},
        {"a\nb\n", "a\nb\n"},
        {"a\rb\r", "a\nb\n"},
        {"a\r\rb", "a\n\nb\n"},
        {"a\n\r\nb", "a\n\nb\n"},
        {"a\r\n\r\n", "a\n\n"},
        {"\r", "\n"},
        {"\n", "\n"},
        {"x", "x\n"},
        {"one\ntwo\r\nthree\rfour", "one\ntwo\nthree\nfour\n"},
        {"a\n\rb", "a\n\nb\n"},  // LF then CR are two line ends, not one
    };
    for (const auto& c : cases) EXPECT_EQ(NormalizeLineEnds(c.in), c.expect) << c.in;
}

TEST(TextFile, Utf8StaysAndAnythingElseIsReadAsWindows1252) {
    struct Case {
        const char* bytes;
        const char* expect;
    } cases[] = {
        {"caf\xc3\xa9", "caf\xc3\xa9"},                                // UTF-8
        {"caf\xe9", "caf\xc3\xa9"},                                    // Latin-1/1252 é
        {"\x80 \x93q\x94", "\xe2\x82\xac \xe2\x80\x9cq\xe2\x80\x9d"},  // € and curly quotes
        {"\x81\x8d\x8f\x90\x9d", "\xc2\x81\xc2\x8d\xc2\x8f\xc2\x90\xc2\x9d"},  // unassigned bytes
        {"\xef\xbb\xbfhi", "\xef\xbb\xbfhi"},              // a BOM is a character
        {"\xc0\xaf", "\xc3\x80\xc2\xaf"},                  // overlong form is not UTF-8
        {"\xed\xa0\x80", "\xc3\xad\xc2\xa0\xe2\x82\xac"},  // surrogate is not UTF-8
        {"\xf0\x9f\x98\x80", "\xf0\x9f\x98\x80"},          // 4-byte UTF-8
        {"ab\xc3", "ab\xc3\x83"},                          // truncated sequence
    };
    for (const auto& c : cases) EXPECT_EQ(DecodeTextBytes(c.bytes), c.expect) << c.bytes;
}

TEST(TextFile, ReadsFixturesIntoDocumentText) {
    std::string text;
    ASSERT_TRUE(ReadTextDocument(DataFile("docs/legacy_cp1252.txt"), text));
    EXPECT_EQ(text.rfind("Caf\xc3\xa9 \xe2\x80\x9cquoted\xe2\x80\x9d costs \xe2\x82\xac 5", 0), 0u);
    EXPECT_EQ(text.substr(text.size() - 9), "CRLF end\n");

    ASSERT_TRUE(ReadTextDocument(DataFile("docs/mixed_line_ends.txt"), text));
    EXPECT_EQ(text, "mixed line ends: LF here\nCRLF here\nlone CR here\nlast line has no end\n");

    ASSERT_TRUE(ReadTextDocument(DataFile("docs/utf8_bom.txt"), text));
    EXPECT_EQ(text.rfind("\xef\xbb\xbfUTF-8 with", 0), 0u);
}

TEST(TextFile, Utf8OpensInTheCLocaleToo) {
    TempDir dir;
    WriteTextFile(dir.File("cafe.txt"), "caf\xc3\xa9\n");
    const std::string saved = std::setlocale(LC_ALL, nullptr);
    std::setlocale(LC_ALL, "C");
    std::string text;
    const bool ok = ReadTextDocument(wxString::FromUTF8(dir.File("cafe.txt")), text);
    std::setlocale(LC_ALL, saved.c_str());
    ASSERT_TRUE(ok);
    EXPECT_EQ(text, "caf\xc3\xa9\n");
    EXPECT_EQ(wxString::FromUTF8(text).length(), 5u);
}

TEST(TextFile, NulBytesAndBinaryDataSurviveReading) {
    TempDir dir;
    const std::string bytes("a\0b\r\n\xff\x00z", 8);
    WriteTextFile(dir.File("nul.bin"), bytes);
    std::string text;
    ASSERT_TRUE(ReadTextDocument(dir.File("nul.bin"), text));
    EXPECT_EQ(text, std::string("a\0b\n\xc3\xbf\0z\n", 9));
}

TEST(TextFile, UnreadablePathsLeaveTheTextAlone) {
    TempDir dir;
    fs::create_directory(dir.File("folder"));
    WriteTextFile(dir.File("locked.txt"), "secret");
    ::chmod(dir.File("locked.txt").c_str(), 0);
    std::string text = "unchanged";
    EXPECT_FALSE(ReadTextDocument(dir.File("missing.txt"), text));
    EXPECT_FALSE(ReadTextDocument(dir.File("folder"), text));
    EXPECT_FALSE(ReadTextDocument("", text));
    if (::geteuid() != 0) {
        EXPECT_FALSE(ReadTextDocument(dir.File("locked.txt"), text));
    }
    EXPECT_EQ(text, "unchanged");
    ::chmod(dir.File("locked.txt").c_str(), 0600);
}

TEST(TextFile, WritingReplacesThroughLinksAndInReadOnlyFolders) {
    TempDir dir;
    // Written exactly: no BOM, line feeds as they are.
    ASSERT_TRUE(WriteTextDocument(dir.File("a.txt"), "a\nb\n"));
    EXPECT_EQ(ReadTextFile(dir.File("a.txt")), "a\nb\n");
    EXPECT_FALSE(WriteTextDocument("", "x"));

    ::chmod(dir.File("a.txt").c_str(), 0604);
    fs::create_symlink("a.txt", dir.File("link.txt"));
    ASSERT_TRUE(WriteTextDocument(dir.File("link.txt"), "new\n"));
    EXPECT_TRUE(fs::is_symlink(dir.File("link.txt")));
    EXPECT_EQ(ReadTextFile(dir.File("a.txt")), "new\n");
    struct stat st;
    ASSERT_EQ(::stat(dir.File("a.txt").c_str(), &st), 0);
    EXPECT_EQ(st.st_mode & 0777, 0604u);

    if (::geteuid() == 0) return;  // root ignores folder permissions
    fs::create_directory(dir.File("ro"));
    WriteTextFile(dir.File("ro/doc.txt"), "old old old");
    ::chmod(dir.File("ro").c_str(), 0555);
    EXPECT_TRUE(WriteTextDocument(dir.File("ro/doc.txt"), "new"));
    EXPECT_FALSE(WriteTextDocument(dir.File("ro/other.txt"), "new"));
    ::chmod(dir.File("ro").c_str(), 0755);
    EXPECT_EQ(ReadTextFile(dir.File("ro/doc.txt")), "new");
}
