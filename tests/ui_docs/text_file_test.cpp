/*
 * Checks how the bytes of a file become document text and how that text goes back to disk. Reading
 * decodes the bytes to UTF-8, then turns line ends into line feeds and closes the last line;
 * writing puts the text down unchanged. The same result must come from reading a file whole and
 * from TextBlockDecoder, which is fed blocks in order and then finished once. StreamTextDocument
 * hands blocks to a sink that can stop it, and returns 1 for done, 0 for stopped and -1 for
 * failed. Failed reads leave the caller's text alone and can report a code through an optional
 * pointer.
 */
#include <gtest/gtest.h>

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <clocale>
#include <filesystem>

#include "documents/text_limit.h"
#include "tests/documents/capped_child.h"
#include "tests/support/temp_dir.h"
#include "documents/text_file.h"

namespace fs = std::filesystem;

// The dot is part of the ending, so "/tmp/xtxt" still gets the extension. Just the end of the path
// counts, which is why "notes.txt.bak" gets it too. A path that already qualifies keeps its own
// spelling, such as ".TXT".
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

// CR LF counts as one line end, while a lone CR or LF counts as one by itself: "a\n\r\nb" is LF
// then CR LF, so it has one empty line. Empty input stays empty instead of becoming a blank line,
// and text that already ends in a line end gets no second one.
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

// Bytes that do not form valid UTF-8 are mapped one at a time. The surrogate case "\xed\xa0\x80"
// therefore yields three characters: í, a no-break space and €. Bytes that Windows-1252 leaves
// unassigned become the control character of the same number, 0x81 to U+0081, so no byte is
// dropped.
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

// The choice of encoding is made sequence by sequence, not for the whole text. In the cut case,
// \xe2\x82 lacks its third byte, so the two bytes become â and a low quotation mark, while the
// whole € signs on both sides stay as they are.
TEST(TextFile, OneStrayByteDamagesOnlyItselfNotTheUtf8AroundIt) {
    struct Case {
        const char* what;
        std::string bytes;
        std::string expect;
    } cases[] = {
        {"UTF-8 letters around one Windows-1252 byte", "caf\xc3\xa9 na\xefve \xe9t\xc3\xa9",
         "caf\xc3\xa9 na\xc3\xafve \xc3\xa9t\xc3\xa9"},
        {"a cut sequence between whole ones", "\xe2\x82\xac \xe2\x82 \xe2\x82\xac",
         "\xe2\x82\xac \xc3\xa2\xe2\x80\x9a \xe2\x82\xac"},
        {"4-byte UTF-8 beside a stray byte", "\xf0\x9f\x98\x80\x93",
         "\xf0\x9f\x98\x80\xe2\x80\x9c"},
        {"a UTF-8 mark stays a character", "\xef\xbb\xbf\x80", "\xef\xbb\xbf\xe2\x82\xac"},
    };
    for (const auto& c : cases) EXPECT_EQ(DecodeTextBytes(c.bytes), c.expect) << c.what;
}

// The UTF-32 LE mark FF FE 00 00 begins with the UTF-16 LE mark FF FE, so the longer one has to be
// tried first; otherwise the text would start with a NUL. These marks are dropped from the result,
// unlike the UTF-8 one. A lone surrogate and a leftover odd byte each become U+FFFD. Line ends
// stay as they are, since decoding does not normalize them.
TEST(TextFile, Utf16AndUtf32ByteOrderMarksNameTheEncoding) {
    struct Case {
        const char* what;
        // Held as std::string with explicit lengths, because these encodings contain zero bytes
        // that would end a C string.
        std::string bytes;
        std::string expect;
    } cases[] = {
        {"UTF-16 LE", std::string("\xff\xfeH\0\xe9\0\r\0\n\0", 10), "H\xc3\xa9\r\n"},
        {"UTF-16 BE", std::string("\xfe\xff\0H\0\xe9", 6), "H\xc3\xa9"},
        {"UTF-16 surrogate pair", std::string("\xff\xfe\x3d\xd8\x00\xde", 6), "\xf0\x9f\x98\x80"},
        {"UTF-16 lone surrogate and odd byte", std::string("\xff\xfe\x3d\xd8x", 5),
         "\xef\xbf\xbd\xef\xbf\xbd"},
        {"UTF-32 LE", std::string("\xff\xfe\0\0H\0\0\0\x00\xf6\x01\0", 12), "H\xf0\x9f\x98\x80"},
        {"UTF-32 BE", std::string("\0\0\xfe\xff\0\0\0H", 8), "H"},
        {"only the mark", std::string("\xff\xfe", 2), ""},
    };
    for (const auto& c : cases) EXPECT_EQ(DecodeTextBytes(c.bytes), c.expect) << c.what;

    std::string text;
    ASSERT_TRUE(ReadTextDocument(DataFile("batch_notepad_utf16le.txt"), text));
    // In UTF-16 an ASCII letter carries a zero byte, so reading byte by byte would leave NULs in
    // the text.
    EXPECT_EQ(text.find('\0'), std::string::npos) << "read as UTF-16, not byte by byte";
    EXPECT_TRUE(IsValidUtf8(text));
}

// This holds for files that are already UTF-8 with line feeds and a closed last line, as these
// are. A file holding "x\r\n" would come back as "x\n". The empty file matters too: a line feed
// added to it would change it on saving.
TEST(TextFile, AnUneditedUtf8FileSavesBackByteForByte) {
    TempDir dir;
    const std::string files[] = {"plain\n", "caf\xc3\xa9\n\nsecond\n", "\xef\xbb\xbfmarked\n", "",
                                 std::string("nul\0inside\n", 11)};
    for (const std::string& bytes : files) {
        WriteTextFile(dir.File("doc.txt"), bytes);
        std::string text;
        ASSERT_TRUE(ReadTextDocument(dir.File("doc.txt"), text));
        ASSERT_TRUE(WriteTextDocument(dir.File("doc.txt"), text));
        EXPECT_EQ(ReadTextFile(dir.File("doc.txt")), bytes);
    }
}

TEST(TextFile, ReadsFixturesIntoDocumentText) {
    std::string text;
    ASSERT_TRUE(ReadTextDocument(DataFile("docs/legacy_cp1252.txt"), text));
    // rfind with position 0 can match only at the start, so this is a prefix test.
    EXPECT_EQ(text.rfind("Caf\xc3\xa9 \xe2\x80\x9cquoted\xe2\x80\x9d costs \xe2\x82\xac 5", 0), 0u);
    // The last nine characters are "CRLF end" and its line feed, which shows that the CR was
    // removed. On a text shorter than nine the subtraction wraps and substr throws.
    EXPECT_EQ(text.substr(text.size() - 9), "CRLF end\n");

    ASSERT_TRUE(ReadTextDocument(DataFile("docs/mixed_line_ends.txt"), text));
    EXPECT_EQ(text, "mixed line ends: LF here\nCRLF here\nlone CR here\nlast line has no end\n");

    ASSERT_TRUE(ReadTextDocument(DataFile("docs/utf8_bom.txt"), text));
    EXPECT_EQ(text.rfind("\xef\xbb\xbfUTF-8 with", 0), 0u);
}

TEST(TextFile, Utf8OpensInTheCLocaleToo) {
    TempDir dir;
    WriteTextFile(dir.File("cafe.txt"), "caf\xc3\xa9\n");
    // Copied into a string because the next setlocale call may overwrite the storage that the
    // returned pointer refers to.
    const std::string saved = std::setlocale(LC_ALL, nullptr);
    std::setlocale(LC_ALL, "C");
    std::string text;
    // The result is kept and asserted after the locale is restored, so a failed read cannot leave
    // the C locale to later tests.
    const bool ok = ReadTextDocument(wxString::FromUTF8(dir.File("cafe.txt")), text);
    std::setlocale(LC_ALL, saved.c_str());
    ASSERT_TRUE(ok);
    EXPECT_EQ(text, "caf\xc3\xa9\n");
    // Four letters and the line feed make 5 characters, from 6 bytes.
    EXPECT_EQ(wxString::FromUTF8(text).length(), 5u);
}

TEST(TextFile, NulBytesAndBinaryDataSurviveReading) {
    TempDir dir;
    // The 8 bytes become 9: CR LF shrinks by one, \xff grows to two bytes as ÿ, and the unfinished
    // last line gains a line feed. Both NULs stay in place.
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
    ASSERT_EQ(::mkfifo(dir.File("pipe.txt").c_str(), 0600), 0);
    // A marker value shared by the reads below; the check at the end shows that no failure cleared
    // or partly filled it.
    std::string text = "unchanged";
    int error = 0;
    EXPECT_FALSE(ReadTextDocument(dir.File("missing.txt"), text, &error));
    EXPECT_EQ(error, ENOENT);
    EXPECT_FALSE(ReadTextDocument(dir.File("folder"), text, &error));
    EXPECT_EQ(error, EISDIR);
    // No writer ever comes: refused at once instead of waiting for one.
    EXPECT_FALSE(ReadTextDocument(dir.File("pipe.txt"), text, &error));
    EXPECT_EQ(error, kNotRegularFile);
    EXPECT_FALSE(ReadTextDocument("", text));
    // Root can read a file whatever its mode, so the locked file proves something only for other
    // users.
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
    // The target is relative and resolves from the link's own folder, so it names the a.txt beside
    // it.
    fs::create_symlink("a.txt", dir.File("link.txt"));
    ASSERT_TRUE(WriteTextDocument(dir.File("link.txt"), "new\n"));
    // Saving must write to the file behind the link. Renaming a new file over the path would
    // replace the link itself and leave a.txt with the old text.
    EXPECT_TRUE(fs::is_symlink(dir.File("link.txt")));
    EXPECT_EQ(ReadTextFile(dir.File("a.txt")), "new\n");
    struct stat st;
    ASSERT_EQ(::stat(dir.File("a.txt").c_str(), &st), 0);
    // An uncommon mode, so that a file newly created with default permissions would not match by
    // chance.
    EXPECT_EQ(st.st_mode & 0777, 0604u);

    // A second name of the file sees the saved text too.
    ASSERT_EQ(::link(dir.File("a.txt").c_str(), dir.File("second.txt").c_str()), 0);
    ASSERT_TRUE(WriteTextDocument(dir.File("a.txt"), "both names\n"));
    // Both names share one file, so the save has to write into it. Putting a new file under a.txt
    // would leave second.txt with "new".
    EXPECT_EQ(ReadTextFile(dir.File("second.txt")), "both names\n");

    if (::geteuid() == 0) return;  // root ignores folder permissions
    fs::create_directory(dir.File("ro"));
    WriteTextFile(dir.File("ro/doc.txt"), "old old old");
    ::chmod(dir.File("ro").c_str(), 0555);
    // Writing an existing file depends on the file's own permissions, whereas creating one needs
    // write access to the folder, so the next call fails. Saving through a temporary file in the
    // same folder would fail here as well.
    EXPECT_TRUE(WriteTextDocument(dir.File("ro/doc.txt"), "new"));
    EXPECT_FALSE(WriteTextDocument(dir.File("ro/other.txt"), "new"));
    ::chmod(dir.File("ro").c_str(), 0755);
    // The old text was longer on purpose: without cutting the file to the new length, it would
    // read "new old old".
    EXPECT_EQ(ReadTextFile(dir.File("ro/doc.txt")), "new");
}

// The text of a file read in blocks equals that of the whole file, wherever the blocks end:
// inside a mark, a character of any encoding, a surrogate pair or a CR LF.
TEST(TextFile, BlocksGiveTheWholeFilesTextWhereverTheyAreCut) {
    const std::string cases[] = {
        "",
        "x",
        "one\r\ntwo\rthree\n\r\nfour\r",
        "caf\xc3\xa9 \xe2\x82\xac \xf0\x9f\x98\x80\r\n",              // UTF-8, 2 to 4 bytes
        "\xef\xbb\xbfmark\r\n",                                       // UTF-8 mark stays
        "caf\xe9 \x80 \xc3\xa9 \xf0\x9f\x98 \xed\xa0\x80 \xc3",       // stray bytes among UTF-8
        std::string("\xff\xfeh\0i\0\r\0\n\0=\xd8\x00\xde\r\0", 16),   // UTF-16 LE, a pair
        std::string("\xfe\xff\0h\xd8\x3d\xde\x00\xd8\x3d\0x\0", 13),  // UTF-16 BE, lone, odd
        std::string("\xff\xfe\0\0h\0\0\0\r\0\0\0\x00\xf6\x01\0\x01", 17),  // UTF-32 LE, tail
        std::string("\0\0\xfe\xff\0\0\0a\0\0\0\n", 12),                    // UTF-32 BE
        std::string("\xfe", 1),                                            // half a mark
    };
    for (const std::string& bytes : cases) {
        // The expected text comes from the whole-file functions, so this test proves agreement
        // between the two paths; the tests above settle what the text should be.
        const std::string whole = NormalizeLineEnds(DecodeTextBytes(bytes));
        // Every cut into two blocks, and one byte a block.
        for (size_t cut = 0; cut <= bytes.size(); ++cut) {
            // A decoder carries unfinished bytes from one block to the next, so a new text needs a
            // new decoder. The cuts at 0 and at the full size also feed it an empty block.
            TextBlockDecoder decoder;
            std::string text;
            decoder.Add(bytes.data(), cut, text);
            decoder.Add(bytes.data() + cut, bytes.size() - cut, text);
            // Finish settles what was held back waiting for more, such as a cut character or the
            // half mark "\xfe", and closes the last line. Leaving it out could lose the end of the
            // text.
            decoder.Finish(text);
            EXPECT_EQ(text, whole) << "cut at " << cut << " of " << testing::PrintToString(bytes);
        }
        TextBlockDecoder decoder;
        std::string text;
        // A four-byte character or mark is spread over four calls here, so the held bytes must
        // survive more than one block boundary, which two blocks cannot show.
        for (char c : bytes) decoder.Add(&c, 1, text);
        decoder.Finish(text);
        EXPECT_EQ(text, whole) << "byte by byte: " << testing::PrintToString(bytes);
    }
}

TEST(TextFile, StreamedFileStopsWhenTheSinkSaysSoAndRefusesPipes) {
    TempDir dir;
    // Three blocks and a bit of text, with a line end cut between two blocks.
    std::string bytes(3 * (1 << 20) - 1, 'a');
    // The CR is the last byte of the third MiB and the LF the first of the fourth. If a block
    // ended in CR and the next began with LF without the decoder remembering it, the text would
    // gain an empty line.
    bytes += "\r\nend";
    WriteTextFile(dir.File("big.txt"), bytes);
    std::string text;
    uint64_t lastDone = 0, lastTotal = 0;
    int blocks = 0;
    EXPECT_EQ(StreamTextDocument(dir.File("big.txt"),
                                 [&](std::string& block, uint64_t done, uint64_t total) {
                                     ++blocks;
                                     EXPECT_GE(done, lastDone);
                                     lastDone = done;
                                     lastTotal = total;
                                     text += block;
                                     return true;
                                 }),
              1);
    EXPECT_GE(blocks, 3);
    // Progress counts bytes of the file, and the last call reports the full size, so a progress
    // display can reach its end.
    EXPECT_EQ(lastDone, bytes.size());
    EXPECT_EQ(lastTotal, bytes.size());
    EXPECT_EQ(text, NormalizeLineEnds(bytes));

    blocks = 0;
    EXPECT_EQ(StreamTextDocument(dir.File("big.txt"),
                                 [&](std::string&, uint64_t, uint64_t) { return ++blocks < 2; }),
              0);
    EXPECT_EQ(blocks, 2);

    // Opening a pipe for reading normally waits for a writer, and none exists here; the call has
    // to refuse it and return.
    ASSERT_EQ(::mkfifo(dir.File("pipe.txt").c_str(), 0600), 0);
    int error = 0;
    EXPECT_EQ(
        StreamTextDocument(
            dir.File("pipe.txt"), [](std::string&, uint64_t, uint64_t) { return true; }, &error),
        -1);
    EXPECT_EQ(error, kNotRegularFile);
}

namespace {

// A file of `size` bytes that takes no room on the disk.
void MakeSparseFile(const std::string& path, uint64_t size) {
    const int fd = ::open(path.c_str(), O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC, 0600);
    ASSERT_GE(fd, 0);
    // Growing a file this way writes no data: the added range is a hole that reads as zero bytes.
    EXPECT_EQ(::ftruncate(fd, static_cast<off_t>(size)), 0);
    ::close(fd);
}

}  // namespace

TEST(TextFile, AFileOverTheTextCapIsRefusedBeforeAByteIsRead) {
    TempDir dir;
    const std::string atCap = dir.File("at-cap.txt"), overCap = dir.File("over-cap.txt");
    MakeSparseFile(atCap, kMaxDocumentText);
    // The cap itself is allowed, so this is the smallest size that must be refused.
    MakeSparseFile(overCap, kMaxDocumentText + 1);
    // At the cap the text is read: the first block reaches the sink (which stops there).
    int blocks = 0;
    EXPECT_EQ(
        StreamTextDocument(atCap, [&](std::string&, uint64_t, uint64_t) { return ++blocks < 1; }),
        0);
    // One call proves that the size was accepted. The sink refuses that first block, so the rest
    // of the large file is not read.
    EXPECT_EQ(blocks, 1);
    // One byte more is refused by its size, with far less memory than the text would take.
    const int status = RunCappedStatus(
        [&] {
            // The result is a step number: 1 to 4 tell which check failed, and 0 means that they
            // passed. The sink would return true, so a stop by the sink cannot be mistaken for the
            // refusal.
            int error = 0, calls = 0;
            if (StreamTextDocument(
                    overCap, [&](std::string&, uint64_t, uint64_t) { return ++calls > 0; },
                    &error) != -1)
                return 1;
            if (error != kTextTooLarge || calls != 0) return 2;
            std::string text = "kept";
            if (ReadTextDocument(wxString::FromUTF8(overCap), text, &error)) return 3;
            if (error != kTextTooLarge || text != "kept") return 4;
            return 0;
        },
        size_t(64) << 20);
    // The limit passed is 64 MiB, a quarter of the 256 MiB text, so setting aside room for the
    // text before checking the size would not fit.
    EXPECT_EQ(status, 0);
    // System error numbers and the reader's own codes go through the same int and the same
    // function, so the own codes must not equal an errno value that a read can report.
    EXPECT_EQ(DescribeReadError(kTextTooLarge),
              "the text is larger than 256 MiB, more than Parlance can hold");
    EXPECT_EQ(DescribeReadError(ENOENT), "the file does not exist");
}
