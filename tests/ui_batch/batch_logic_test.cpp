/*
 * Tests the batch converter's logic without showing a window or speaking: output names, decoding
 * of input files, the rows of the list, the verdict on each finished file and the bookkeeping of a
 * run. Files are made in a temporary folder, and sound files are written with libsndfile in place
 * of real speech. The job tests follow the order of a conversion: prepare the job, let something
 * happen at the output path, then conclude it. The run tests use row numbers alone, with letters
 * in the comments standing for files.
 */
#include <signal.h>
#include <sys/stat.h>
#include <sys/syscall.h>
#include <unistd.h>

#include <cmath>
#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

#include <gtest/gtest.h>
#include <sndfile.h>
#include <wx/grid.h>

#include "documents/text_limit.h"
#include "tests/documents/capped_child.h"
#include "tests/documents/document_fixtures.h"
#include "tests/support/temp_dir.h"
#include "ui/batch/batch_job.h"
#include "ui/batch/batch_output.h"
#include "ui/batch/batch_rows.h"
#include "ui/batch/batch_run.h"
#include "ui/batch/batch_text.h"

namespace fs = std::filesystem;

namespace {

wxString U8(const std::string& s) {
    return wxString::FromUTF8(s);
}
std::string Bytes(const wxString& s) {
    return s.utf8_string();
}

// Writes a mono 16-bit file, so each frame takes 2 bytes of sound; 0 frames give a file with
// headers and no sound. A failed ASSERT leaves only this helper, and the calling test goes on.
void WriteAiff(const std::string& path, int frames) {
    SF_INFO info{};
    info.samplerate = 22050;
    info.channels = 1;
    info.format = SF_FORMAT_AIFF | SF_FORMAT_PCM_16;
    SNDFILE* f = sf_open(path.c_str(), SFM_WRITE, &info);
    ASSERT_NE(f, nullptr);
    std::vector<short> samples(static_cast<size_t>(frames), 1000);
    sf_write_short(f, samples.data(), frames);
    sf_close(f);
}

// Only the last dot of the file name itself counts: "a.b.txt" keeps "a.b", the dot in "/dir.v2/"
// is ignored, and the leading dot of ".hidden" starts no extension. The folder is joined as given,
// so a trailing slash is doubled.
TEST(BatchNaming, OutputIsFolderSlashNameWithoutLastExtensionDotAiff) {
    struct Case {
        const char* folder;
        const char* input;
        const char* output;
    } cases[] = {
        {"/out", "/texts/notes.txt", "/out/notes.aiff"},
        {"/out", "/texts/a.b.txt", "/out/a.b.aiff"},
        {"/out", "/texts/README", "/out/README.aiff"},
        {"/out", "/dir.v2/readme", "/out/readme.aiff"},
        {"/out", "/texts/notes.", "/out/notes.aiff"},
        {"/out", "/texts/.hidden", "/out/.hidden.aiff"},
        {"/out", "/texts/talk.AIFF.txt", "/out/talk.AIFF.aiff"},
        {"/out/", "/texts/notes.txt", "/out//notes.aiff"},
        {"/Müsik \"x\"", "/t/l'été \\ café.txt", "/Müsik \"x\"/l'été \\ café.aiff"},
    };
    for (const auto& c : cases)
        EXPECT_EQ(Bytes(BatchOutputPath(U8(c.folder), U8(c.input))), c.output) << c.input;
}

TEST(BatchText, BytesAreDecodedByMarkElseUtf8ElseWindows1252) {
    // Texts with zero bytes carry an explicit length, since a plain literal would end at the first
    // zero. The UTF-32 LE mark begins with the UTF-16 LE one, so the longer must be tried first.
    // The pair D83D DE00 is U+1F600. One bad UTF-8 sequence sends the whole text to 1252, as "ok"
    // with a cut-off euro sign shows, while damaged UTF-16 gives U+FFFD just where it is damaged.
    struct Case {
        const char* what;
        std::string bytes;
        std::string text;  // UTF-8
    } cases[] = {
        {"empty", "", ""},
        {"plain UTF-8", "h\xC3\xA9llo \xE2\x82\xAC", "héllo €"},
        {"UTF-8 mark dropped", "\xEF\xBB\xBFhi", "hi"},
        {"UTF-16 LE", std::string("\xFF\xFEh\0\xE9\0", 6), "hé"},
        {"UTF-16 BE with a pair", std::string("\xFE\xFF\0h\xD8\x3D\xDE\x00", 8), "h😀"},
        {"UTF-16 lone surrogate", std::string("\xFF\xFE\x3D\xD8h\0", 6), "\xEF\xBF\xBDh"},
        {"UTF-16 odd last byte", std::string("\xFF\xFEh\0i", 5), "h\xEF\xBF\xBD"},
        {"UTF-32 LE", std::string("\xFF\xFE\0\0\x00\xF6\x01\0", 8), "😀"},
        {"UTF-32 BE", std::string("\0\0\xFE\xFF\0\0\0h", 8), "h"},
        {"invalid UTF-8 is 1252", "caf\xE9", "café"},
        {"1252 quotes and euro", "\x93hi\x94 \x80", "“hi” €"},
        {"1252 undefined byte kept", "a\x81", "a\xC2\x81"},
        {"overlong form is not UTF-8", "\xC0\xAF", "À¯"},
        {"UTF-8 surrogate is not UTF-8", "\xED\xA0\x80", "í\xC2\xA0€"},
        {"truncated sequence at end", "ok\xE2\x82", "okâ‚"},
        {"bad byte after UTF-8 mark is 1252",
         "\xEF\xBB\xBF"
         "a\xFF",
         "a\xC3\xBF"},
    };
    for (const auto& c : cases) EXPECT_EQ(Bytes(DecodeBatchText(c.bytes)), c.text) << c.what;
}

TEST(BatchText, FixturesReadAsTheirAuthorsWroteThem) {
    const auto notepad = ReadBatchText(U8(DataFile("batch_notepad_utf16le.txt")));
    ASSERT_TRUE(notepad);
    // CR LF becomes a single line feed, and the last line gains the line end it lacks in the file.
    EXPECT_EQ(Bytes(*notepad),
              "UTF-16 LE with a byte-order mark and CR LF line ends, as Notepad saves it; the "
              "last line has no line end.\nnaïve café 😀\nlast line\n");
    const auto cp1252 = ReadBatchText(U8(DataFile("batch_cp1252.txt")));
    ASSERT_TRUE(cp1252);
    EXPECT_NE(Bytes(*cp1252).find("\n“Café” costs €5\n"), std::string::npos) << Bytes(*cp1252);
}

TEST(BatchText, DocumentsOfOtherKindsGiveTheirTextAndDamagedOnesNone) {
    TempDir dir;
    WriteDocx(dir.File("memo.docx"), "<w:p><w:r><w:t>From the memo.</w:t></w:r></w:p>");
    const auto memo = ReadBatchText(U8(dir.File("memo.docx")));
    ASSERT_TRUE(memo);
    EXPECT_EQ(Bytes(*memo), "From the memo.\n");
    // The header is that of a PDF but no document follows; the result must be no text at all,
    // which callers can tell from an empty text.
    WriteTextFile(dir.File("broken.pdf"), "%PDF-1.4\nnot really\n");
    EXPECT_FALSE(ReadBatchText(U8(dir.File("broken.pdf"))));
}

TEST(BatchText, ACraftedPageCannotEndTheBatch) {
    TempDir dir;
    // Nested deeper than the reader's stack once held: it took the batch converter down.
    std::string deep;
    // The 200000 open elements are all closed again, so the page is well formed and only its depth
    // is unusual.
    for (int i = 0; i < 200000; ++i) deep += "<span>";
    deep += "still read";
    for (int i = 0; i < 200000; ++i) deep += "</span>";
    WriteTextFile(dir.File("deep.html"), deep);
    const auto text = ReadBatchText(U8(dir.File("deep.html")));
    ASSERT_TRUE(text);
    EXPECT_EQ(Bytes(*text), "still read\n");

    // A reader that crashes gives no text, and the next document still reads.
    pid_t killed = 0;
    // The progress callback finds the process that reads the document and kills it in mid-read.
    // The kernel lists children per thread, so this works because the callback runs on the thread
    // that started the reader. Only the first child found is killed.
    const auto crashed = ReadBatchText(U8(dir.File("deep.html")), [&](int, int) {
        std::ifstream in("/proc/self/task/" + std::to_string(::syscall(SYS_gettid)) + "/children");
        pid_t child = 0;
        if (killed == 0 && in >> child) {
            killed = child;
            ::kill(child, SIGSEGV);
        }
        return true;
    });
    // Shows that a reader process was really caught; otherwise a missing text would prove nothing
    // about a crash.
    EXPECT_NE(killed, 0);
    EXPECT_FALSE(crashed);
    WriteDocx(dir.File("next.docx"), "<w:p><w:r><w:t>Next one.</w:t></w:r></w:p>");
    const auto next = ReadBatchText(U8(dir.File("next.docx")));
    ASSERT_TRUE(next);
    EXPECT_EQ(Bytes(*next), "Next one.\n");
}

TEST(BatchText, UnreadableFilesGiveNoText) {
    TempDir dir;
    EXPECT_FALSE(ReadBatchText(U8(dir.File("missing.txt"))));
    fs::create_directory(dir.File("folder.txt"));
    EXPECT_FALSE(ReadBatchText(U8(dir.File("folder.txt"))));
    WriteTextFile(dir.File("empty.txt"), "");
    const auto empty = ReadBatchText(U8(dir.File("empty.txt")));
    // Readable but empty differs from unreadable: there is a value, and no line end is added to
    // it.
    ASSERT_TRUE(empty) << "an empty file is readable";
    EXPECT_TRUE(empty->empty());
    // Root may read a file whatever its mode, so the locked case would fail there.
    if (geteuid() != 0) {
        WriteTextFile(dir.File("locked.txt"), "secret");
        chmod(dir.File("locked.txt").c_str(), 0);
        EXPECT_FALSE(ReadBatchText(U8(dir.File("locked.txt"))));
    }
}

TEST(BatchText, ATextOverTheCapIsRefusedBeforeItIsRead) {
    TempDir dir;
    const std::string big = dir.File("big.txt");
    {
        std::ofstream out(big, std::ios::binary);
        out << "Words at the start.\n";
    }
    // One byte over the limit, the smallest size that must be refused.
    fs::resize_file(big, kMaxDocumentText + 1);  // sparse: no room taken on the disk
    // Read whole, its text would take four times the room given here.
    const int status =
        RunCappedStatus([&] { return ReadBatchText(U8(big)) ? 1 : 0; }, size_t(64) << 20);
    EXPECT_EQ(status, 0) << "1: read, above 128: ended by signal " << status - 128;
    // A file that fits still reads, through the same reader, its UTF-8 mark left out.
    WriteTextFile(dir.File("small.txt"), "\xEF\xBB\xBFOne\r\ntwo");
    const auto small = ReadBatchText(U8(dir.File("small.txt")));
    ASSERT_TRUE(small);
    EXPECT_EQ(Bytes(*small), "One\ntwo\n");
}

TEST(BatchRows, FirstFileFillsTheBlankRowLaterOnesAppend) {
    // The list starts as one blank row of three columns, which stands for "no files".
    wxGridStringTable rows(1, 3);
    EXPECT_FALSE(HasBatchFiles(rows));
    AddBatchRow(rows, "a.txt", "/t/a.txt");
    EXPECT_EQ(rows.GetNumberRows(), 1);
    EXPECT_TRUE(HasBatchFiles(rows));
    AddBatchRow(rows, "b.txt", "/u/b.txt");
    ASSERT_EQ(rows.GetNumberRows(), 2);
    EXPECT_EQ(rows.GetValue(1, kColName), "b.txt");
    EXPECT_EQ(rows.GetValue(1, kColStatus), "Waitting");
    EXPECT_EQ(rows.GetValue(1, kColPath), "/u/b.txt");

    // A reset goes back to the single blank row, not to an empty table.
    ResetBatchRows(rows);
    EXPECT_EQ(rows.GetNumberRows(), 1);
    EXPECT_TRUE(rows.GetValue(0, kColName).empty());
    EXPECT_TRUE(rows.GetValue(0, kColPath).empty());
    EXPECT_FALSE(HasBatchFiles(rows));

    // With every row removed the next file starts a new row 0.
    rows.DeleteRows(0, 1);
    EXPECT_FALSE(HasBatchFiles(rows));
    AddBatchRow(rows, "c.txt", "/c.txt");
    EXPECT_EQ(rows.GetNumberRows(), 1);
    EXPECT_EQ(rows.GetValue(0, kColName), "c.txt");

    // A blank row 0 beside other rows is not filled again.
    wxGridStringTable two(2, 3);
    AddBatchRow(two, "d.txt", "/d.txt");
    EXPECT_EQ(two.GetNumberRows(), 3);
}

TEST(BatchJob, RowFinishesOnlyWhenThisRunWroteACompleteAiff) {
    TempDir dir;
    WriteTextFile(dir.File("talk.txt"), "Hello\nthere");
    const wxString folder = U8(dir.Path());
    const std::string out = dir.File("talk.aiff");

    // A row reads "Finish" only if the channel reported success and a complete file was written
    // after the job was prepared. An incomplete file of a reported success is deleted, while an
    // untouched older file, or one present after a reported failure, is kept.
    struct Case {
        const char* what;
        std::function<void()> before;  // what stood at the output before the run
        std::function<void()> during;  // what the write left
        bool reported;                 // the channel reported the file complete
        const char* status;
        bool fileAfter;
    } cases[] = {
        {"written", [] {}, [&] { WriteAiff(out, 500); }, true, "Finish", true},
        {"empty text gives an empty but whole file", [] {}, [&] { WriteAiff(out, 0); }, true,
         "Finish", true},
        {"nothing written", [] {}, [] {}, true, "Failed", false},
        {"empty file", [] {}, [&] { WriteTextFile(out, ""); }, true, "Failed", false},
        {"cut short by a full disk", [] {},
         [&] {
             // 5000 frames need 10000 bytes of sound, so a file cut to 3000 bytes holds less than
             // its header declares.
             WriteAiff(out, 5000);
             fs::resize_file(out, 3000);
         },
         true, "Failed", false},
        {"stale file of an earlier run", [&] { WriteAiff(out, 500); }, [] {}, true, "Failed", true},
        {"earlier file replaced", [&] { WriteAiff(out, 500); },
         [&] {
             // Removed first, so that the 800 frames go into a new file and not into the old one
             // rewritten.
             fs::remove(out);
             WriteAiff(out, 800);
         },
         true, "Finish", true},
        // A failed write leaves nothing of its own at the path: what is there belongs to
        // someone else and stays, and the row does not claim it.
        {"reported failed, a file of someone else's appeared", [] {}, [&] { WriteAiff(out, 500); },
         false, "Failed", true},
        {"reported failed, the earlier file stays", [&] { WriteAiff(out, 500); }, [] {}, false,
         "Failed", true},
    };
    for (const auto& c : cases) {
        // Clears what the previous case left; removing a missing file is no error.
        fs::remove(out);
        c.before();
        // Must come after before() and ahead of during(): the job has to tell a file that already
        // stood at the output from one this run wrote.
        const BatchJob job = PrepareBatchJob(U8(dir.File("talk.txt")), folder);
        ASSERT_TRUE(job.text);
        EXPECT_EQ(Bytes(*job.text), "Hello\nthere\n");
        EXPECT_EQ(Bytes(job.output), out);
        c.during();
        EXPECT_EQ(ConcludeBatchJob(job, c.reported), c.status) << c.what;
        EXPECT_EQ(fs::exists(out), c.fileAfter) << c.what;
    }
}

TEST(BatchJob, UnreadableTextFailsAndLeavesAnEarlierFileAlone) {
    TempDir dir;
    WriteAiff(dir.File("gone.aiff"), 100);
    // There is no gone.txt, yet its output name matches the sound file above. Even with success
    // reported, the row fails and that file stays.
    const BatchJob job = PrepareBatchJob(U8(dir.File("gone.txt")), U8(dir.Path()));
    EXPECT_FALSE(job.text);
    EXPECT_EQ(ConcludeBatchJob(job, true), "Failed");
    EXPECT_TRUE(fs::exists(dir.File("gone.aiff")));
}

TEST(BatchJob, ATextFileThatWouldBecomeItsOwnOutputIsNeverSpoken) {
    TempDir dir;
    WriteTextFile(dir.File("talk.aiff"), "words, not sound");
    // Input and output are the same path here, so the job gets no text; concluding it as failed
    // must not delete the user's file either.
    const BatchJob job = PrepareBatchJob(U8(dir.File("talk.aiff")), U8(dir.Path()));
    EXPECT_EQ(Bytes(job.output), dir.File("talk.aiff"));
    EXPECT_FALSE(job.text);
    EXPECT_EQ(ConcludeBatchJob(job, true), "Failed");
    EXPECT_EQ(ReadTextFile(dir.File("talk.aiff")), "words, not sound");
}

TEST(BatchOutput, AnAiffPastFourGibibytesIsNeverComplete) {
    // A file that outgrew the 32-bit size fields: they wrapped round and now declare a small
    // file, which the old check took for a complete one. Sparse, so it costs no disk.
    TempDir dir;
    const std::string f = dir.File("book.aiff");
    WriteAiff(f, 1000);
    // The size field leaves out the first 8 bytes, so it would be 2^32 + 2046. Cut to 32 bits that
    // is 2046, which declares a file of just 2054 bytes.
    const uint64_t real = (uint64_t(1) << 32) + 2054;
    std::string bytes = ReadTextFile(f);
    const uint32_t wrapped = static_cast<uint32_t>(real - 8);
    // AIFF numbers are big-endian and the size stands in bytes 4 to 7: 2046 is written as 00 00 07
    // FE.
    for (int i = 0; i < 4; ++i) bytes[4 + i] = static_cast<char>(wrapped >> (24 - 8 * i));
    WriteTextFile(f, bytes);
    // Enlarged last, after the small file has been read and written back whole; the added part is
    // a hole.
    fs::resize_file(f, real);
    EXPECT_FALSE(IsCompleteAiff(U8(f)));

    // Declared and real size agree, but the sound chunk holds fewer frames than counted.
    WriteAiff(f, 1000);
    bytes = ReadTextFile(f);
    const size_t comm = bytes.find("COMM");
    ASSERT_NE(comm, std::string::npos);
    // The chunk's name and size take 8 bytes and the channel count 2, so this is the top byte of
    // the frame count. 1000 becomes 16778216 frames, or 33556432 bytes of sound, where 2000 are
    // present. The file's length is unchanged.
    bytes[comm + 10] = 0x01;  // frame count raised by 16 Mi
    WriteTextFile(f, bytes);
    EXPECT_FALSE(IsCompleteAiff(U8(f)));
}

TEST(BatchRun, RunningFileStaysTiedToItsRowWhileTheListChanges) {
    BatchRun run;
    run.Reset(3);  // a, b, c
    run.Start();
    run.Begin(1);  // b converts
    EXPECT_EQ(run.RunningRow(), 1);
    // The argument is the new number of rows, not how many were added: 3 rows and 2 more make 5.
    run.RowsAdded(5);  // d, e appended during the run
    EXPECT_EQ(run.RunningRow(), 1);
    run.RowRemoved(0);  // a goes: b is row 0 now
    EXPECT_EQ(run.RunningRow(), 0);
    EXPECT_EQ(run.NextRow(), 1) << "c";
    // The argument says whether the file failed. Without an id the call ends the one file that is
    // running.
    run.End(false);
    EXPECT_EQ(run.NextRow(), 1);
    run.Begin(1);       // c converts
    run.RowRemoved(1);  // and is removed: the run goes on with d, now row 1
    EXPECT_EQ(run.RunningRow(), -1);
    EXPECT_EQ(run.NextRow(), 1);
    run.RowRemoved(0);  // b goes too: d is row 0
    EXPECT_EQ(run.NextRow(), 0);
    run.Begin(0);
    run.End(true);
    // b and d ended, and d failed: the count of converted files includes failed ones. c was
    // removed before its end and counts nowhere.
    EXPECT_EQ(run.Converted(), 2);
    EXPECT_EQ(run.Failed(), 1);
    // A new start clears the counts and makes every row still listed due again, so d at row 0
    // comes first although it has been converted.
    run.Start();
    EXPECT_EQ(run.Converted(), 0);
    EXPECT_EQ(run.NextRow(), 0);
}

TEST(BatchRun, ARowThatMayNotStartYetIsPassedOverUntilItMay) {
    BatchRun run;
    run.Reset(4);  // a, b, c, d
    run.Start();
    bool bMay = false;
    // Reads bMay by reference, so setting it later changes the answer for row 1 without a new
    // predicate.
    auto ready = [&](int row) { return row != 1 || bMay; };
    EXPECT_EQ(run.NextRow(ready), 0);
    run.Begin(0);
    EXPECT_EQ(run.NextRow(ready), 2) << "b waits, c goes on";
    EXPECT_EQ(run.NextRow(), 1) << "b is still to do";
    run.Begin(2);
    run.Begin(3);
    // With a and the last two begun and b held back, the result is the number of rows, 4, and not
    // -1.
    EXPECT_EQ(run.NextRow(ready), 4) << "nothing may start";
    bMay = true;
    EXPECT_EQ(run.NextRow(ready), 1);
}

TEST(BatchRun, FilesConvertedSideBySideEndInAnyOrderEachOnItsRow) {
    BatchRun run;
    run.Reset(4);  // a, b, c, d
    run.Start();
    // Begin returns an id that stays with the file while its row number shifts, which lets several
    // files run at once and end in any order.
    const uint64_t a = run.Begin(0), b = run.Begin(1);
    EXPECT_EQ(run.Running(), 2);
    EXPECT_EQ(run.NextRow(), 2) << "c";
    run.End(b, false);  // b ends before a
    EXPECT_EQ(run.DoneRows(), 1);
    EXPECT_EQ(run.RowOf(a), 0);
    const uint64_t c = run.Begin(run.NextRow());
    EXPECT_EQ(run.RowOf(c), 2);
    // The list is now b, c, d: c moves from row 2 to row 1, and the id of a no longer leads to a
    // row.
    run.RowRemoved(0);  // a is taken off the list while it is converted: forgotten
    EXPECT_EQ(run.RowOf(a), -1);
    EXPECT_EQ(run.Running(), 1);
    run.End(a, true);  // a late end of a forgotten file counts for nothing
    EXPECT_EQ(run.Converted(), 1);
    EXPECT_EQ(run.Failed(), 0);
    EXPECT_EQ(run.RowOf(c), 1);
    EXPECT_EQ(run.NextRow(), 2) << "d";
    run.RowsAdded(4);  // e joins the run
    run.End(c, true);
    EXPECT_EQ(run.DoneRows(), 2) << "b and c of b, c, d, e";
    EXPECT_EQ(run.NextRow(), 2);
    // Rows are b, c, d, e here. e is done ahead of d, so the next row due is still 2: taken rows
    // need not form an unbroken block from the top.
    run.End(run.Begin(3), false);  // e ends before d has begun
    EXPECT_EQ(run.NextRow(), 2);
    run.End(run.Begin(2), false);
    EXPECT_EQ(run.NextRow(), 4) << "every row taken";
    EXPECT_EQ(run.DoneRows(), 4);
    // b, c, d and e have ended, c as the one failure; a, removed while running, is not among them.
    EXPECT_EQ(run.Converted(), 4);
    EXPECT_EQ(run.Failed(), 1);
    run.End(c, false);  // ending twice counts once
    EXPECT_EQ(run.Converted(), 4);
    run.Start();
    EXPECT_EQ(run.DoneRows(), 0);
    EXPECT_EQ(run.NextRow(), 0);
}

TEST(BatchRun, TheLastMessageSaysHowManyFilesFailed) {
    // The wording depends on both numbers: no failure gives the plain message, a single file is
    // not counted out, and otherwise failures are set against the total.
    struct Case {
        int failed, total;
        const char* message;
    } cases[] = {
        {0, 3, "The convert is complete!"},
        {1, 1, "The convert has ended: the file failed."},
        {2, 2, "The convert has ended: 2 of 2 files failed."},
        {1, 3, "The convert has ended: 1 of 3 files failed."},
    };
    for (const Case& c : cases) EXPECT_EQ(BatchCompletionMessage(c.failed, c.total), c.message);
}

TEST(BatchOutput, CompleteAiffNeedsItsHeaderAndAllDeclaredBytes) {
    TempDir dir;
    const std::string f = dir.File("x.aiff");
    WriteAiff(f, 100);
    EXPECT_TRUE(IsCompleteAiff(U8(f)));
    std::string bytes = ReadTextFile(f);
    // Only the copy on disk loses its last byte; bytes stays whole for the next case.
    WriteTextFile(f, bytes.substr(0, bytes.size() - 1));
    EXPECT_FALSE(IsCompleteAiff(U8(f))) << "one byte short";
    // Byte 8 is the first letter of the form type, so "AIFF" becomes "WIFF" while the size field
    // and length still agree.
    bytes[8] = 'W';
    WriteTextFile(f, bytes);
    EXPECT_FALSE(IsCompleteAiff(U8(f))) << "not AIFF data";
    // Four bytes hold the opening tag but no size field to compare the length with.
    WriteTextFile(f, "FORM");
    EXPECT_FALSE(IsCompleteAiff(U8(f)));
    EXPECT_FALSE(IsCompleteAiff(U8(dir.File("none.aiff"))));
}

}  // namespace
