/*
 * Runs the New, Open, Save, Save As and close-confirmation commands on an editor in a shown
 * window, then compares the text, the modified mark, the untitled mark, the global file name and
 * the files on disk with what should remain. The fixture builds the untitled, unmodified starting
 * document and resets the globals around a test. Dialogs are answered in the order their
 * expectations are listed, so that order is itself part of what is checked: the question about
 * changes first, then a file dialog, then any error message. The untitled mark is handed to the
 * commands and changed by them, so later steps of a test depend on earlier ones.
 */
#include <gtest/gtest.h>

#include <clocale>
#include <filesystem>

#include <sys/stat.h>

#include <wx/frame.h>

#include "tests/support/gui_test.h"
#include "tests/support/small_disk.h"
#include "tests/support/temp_dir.h"
#include "tests/ui_docs/dialog_hook.h"
#include "ui/main/document_commands.h"
#include "ui/main/editor_box.h"
#include "ui/main/main_globals.h"
#include "documents/text_file.h"

namespace fs = std::filesystem;

namespace {

// Compared character for character with the message shown, so spacing and punctuation count.
const char kPrompt[] = "The file has been modified,do you want to save it?";
// ExpectFileDialog masks the dialog's style to the open, save, overwrite and must-exist flags and
// compares for equality, so an extra flag among these fails as surely as a missing one. The open
// flag also decides which wildcard is expected.
constexpr long kSaveStyle = wxFD_SAVE | wxFD_OVERWRITE_PROMPT;
constexpr long kOpenStyle = wxFD_OPEN | wxFD_FILE_MUST_EXIST;

// The answer is handed back as the result of the modal dialog, so wxID_YES, wxID_NO or wxID_CANCEL
// here picks the branch the command takes.
ExpectMessage Prompt(int answer) {
    return ExpectMessage(kPrompt, "Parlance", wxYES_NO | wxCANCEL, answer);
}
// The path is what the user enters, not always what gets written: choosing "report" produces
// report.txt, so tests look for the file under its full name.
ExpectFileDialog SaveDialog(const std::string& path) {
    return ExpectFileDialog("Choose a file name", kSaveStyle, wxString::FromUTF8(path));
}
// The empty path goes unused, because ExpectFileDialog returns on a cancel answer before it
// chooses anything.
ExpectFileDialog CancelledSaveDialog() {
    return ExpectFileDialog("Choose a file name", kSaveStyle, "", wxID_CANCEL);
}
// The callback runs after the path is chosen but before the dialog returns, which lets a test
// change the file between the choice and the read.
ExpectFileDialog OpenDialog(const std::string& path, std::function<void()> afterChoice = {}) {
    return ExpectFileDialog("Choose a file", kOpenStyle, wxString::FromUTF8(path), wxID_OK,
                            std::move(afterChoice));
}
ExpectFileDialog CancelledOpenDialog() {
    return ExpectFileDialog("Choose a file", kOpenStyle, "", wxID_CANCEL);
}

// The error message of a failed read or write, answered with OK.
ExpectMessage Error(const std::string& text) {
    return ExpectMessage(wxString::FromUTF8(text), "Parlance", wxOK, wxID_OK);
}
// The path must be the one the command tried to write, with any added extension: entering
// "/proc/notes" is reported as "/proc/notes.txt".
ExpectMessage SaveError(const std::string& path, const std::string& reason) {
    return Error("Could not save \"" + path + "\": " + reason +
                 ".\n\nThe text is still in the editor.");
}

// The commands also work through globals that outlive a test, so both SetUp and TearDown reset
// them; otherwise a file name left by one test would change what Save does in the next.
class DocumentCommands : public ::testing::Test {
  protected:
    void SetUp() override {
        frame = new wxFrame(nullptr, wxID_ANY, "document");
        // The frame is the editor's parent and destroys it, so TearDown only has to destroy the
        // frame.
        editor = new EditorBox(frame, wxID_ANY);
        ShowLikeTheProgram(frame);
        gtxtbox = editor;
        opentxtfilename.clear();
        // The main window starts with the welcome text, not modified, untitled.
        editor->ProgramSetText("Welcome", true);
        // Clears the mark whatever setting the text did to it; with the mark left on, New and Open
        // would begin with the save question.
        editor->SetDocModified(false);
        untitled = true;
    }
    void TearDown() override {
        // Reset before the frame goes, so the global does not point at a destroyed editor while
        // the window is being torn down.
        gtxtbox = nullptr;
        opentxtfilename.clear();
        DestroyAndWait(frame);
    }
    // An edit as the user makes one: it sets the modified mark.
    void Edit(const char* text = " edited") {
        // AddText inserts at the caret, so the caret moves to the end first: "Welcome" becomes
        // "Welcome edited". The assertion below it leaves only this helper on failure, not the
        // calling test.
        editor->DocumentEnd();
        editor->AddText(text);
        ASSERT_TRUE(editor->IsDocModified());
    }
    std::string Text() const { return editor->GetText().utf8_string(); }
    std::string Path(const std::string& name) const { return dir.File(name); }

    // Tests that expect nothing to be saved check that this folder is still empty, so they must
    // not put files of their own in it.
    TempDir dir;
    wxFrame* frame = nullptr;
    EditorBox* editor = nullptr;
    // Both input and result: the commands read it to decide whether Save needs a name, and write
    // the new state back.
    bool untitled = true;
};

// Starts from a named document so that the change of the mark is visible. New sets the mark but
// leaves the old file name in the global, so the name alone does not say whether the document has
// a file.
TEST_F(DocumentCommands, NewWithoutChangesEmptiesWithoutAsking) {
    untitled = false;
    opentxtfilename = "/some/file.txt";
    EXPECT_NO_DIALOG(OnNewCommand(frame, editor, untitled));
    EXPECT_EQ(Text(), "");
    EXPECT_TRUE(untitled);
    EXPECT_EQ(opentxtfilename, "/some/file.txt");
}

TEST_F(DocumentCommands, NewAnsweredYesOnANeverSavedDocumentAsksANameAndCancelStillEmpties) {
    Edit();
    // Cancelling the name dialog does not stop New, unlike a write that fails, which keeps the
    // text, and unlike closing, where the same cancel keeps the window open.
    wxTEST_DIALOG(OnNewCommand(frame, editor, untitled), Prompt(wxID_YES), CancelledSaveDialog());
    EXPECT_EQ(Text(), "");
    EXPECT_FALSE(editor->IsDocModified());
    EXPECT_TRUE(untitled);
    EXPECT_EQ(opentxtfilename, "");
    EXPECT_TRUE(fs::is_empty(dir.Path()));
    EXPECT_FALSE(editor->CanUndo());  // the history of the old text is gone
}

TEST_F(DocumentCommands, NewAnsweredYesSavesUnderTheChosenNameWithItsExtension) {
    Edit();
    wxTEST_DIALOG(OnNewCommand(frame, editor, untitled), Prompt(wxID_YES),
                  SaveDialog(Path("report")));
    EXPECT_EQ(ReadTextFile(Path("report.txt")), "Welcome edited");
    // The save records the full name and New then leaves it there, while the untitled mark ends up
    // set, so the next Save asks for a name instead of overwriting this file.
    EXPECT_EQ(opentxtfilename.utf8_string(), Path("report.txt"));
    EXPECT_EQ(Text(), "");
    EXPECT_TRUE(untitled);
    EXPECT_FALSE(editor->IsDocModified());
}

TEST_F(DocumentCommands, NewAnsweredNoDiscardsAndCancelKeepsEverything) {
    Edit();
    // Cancel is tried first because it must leave the edit in place; the same edit then serves for
    // the No answer.
    wxTEST_DIALOG(OnNewCommand(frame, editor, untitled), Prompt(wxID_CANCEL));
    EXPECT_EQ(Text(), "Welcome edited");
    EXPECT_TRUE(editor->IsDocModified());

    // Set to false so that the later check proves New turned it on.
    untitled = false;
    wxTEST_DIALOG(OnNewCommand(frame, editor, untitled), Prompt(wxID_NO));
    EXPECT_EQ(Text(), "");
    EXPECT_FALSE(editor->IsDocModified());
    EXPECT_TRUE(untitled);
    EXPECT_TRUE(fs::is_empty(dir.Path()));
}

TEST_F(DocumentCommands, OpenAnsweredNoShowsTheFileAndALaterNewDoesNotAsk) {
    WriteTextFile(Path("in.txt"), "a\r\nb");
    Edit();
    wxTEST_DIALOG(OnOpenCommand(frame, editor, untitled), Prompt(wxID_NO),
                  OpenDialog(Path("in.txt")));
    // The carriage return and line feed pair becomes one line feed, and a final line feed is added
    // because the file ends in "b": four bytes in, four different bytes out.
    EXPECT_EQ(Text(), "a\nb\n");
    EXPECT_EQ(opentxtfilename.utf8_string(), Path("in.txt"));
    EXPECT_FALSE(editor->IsDocModified());
    EXPECT_TRUE(untitled);  // opening does not name the document for Save
    EXPECT_FALSE(editor->CanUndo());
    // Opening cleared the modified mark, so there is nothing to ask about even though the document
    // counts as untitled.
    EXPECT_NO_DIALOG(OnNewCommand(frame, editor, untitled));
    EXPECT_EQ(Text(), "");
}

TEST_F(DocumentCommands, OpenAnsweredYesSavesFirstAndACancelledOpenKeepsTheSave) {
    WriteTextFile(Path("named.txt"), "old");
    opentxtfilename = wxString::FromUTF8(Path("named.txt"));
    untitled = false;
    Edit();
    // The document has a name, so Yes writes to named.txt without a name dialog. That save comes
    // before the open dialog, and cancelling the latter does not undo it.
    wxTEST_DIALOG(OnOpenCommand(frame, editor, untitled), Prompt(wxID_YES), CancelledOpenDialog());
    EXPECT_EQ(ReadTextFile(Path("named.txt")), "Welcome edited");
    EXPECT_EQ(Text(), "Welcome edited");
    EXPECT_FALSE(editor->IsDocModified());
}

TEST_F(DocumentCommands, OpenDecodesUtf8InTheCLocaleAndLegacyBytesAsWindows1252) {
    WriteTextFile(Path("caf\xc3\xa9.txt"), "caf\xc3\xa9");
    WriteTextFile(Path("old.txt"), "caf\xe9 \x80");
    // Copied into a string because the pointer returned by setlocale may be invalidated by the
    // next call to it.
    const std::string saved = std::setlocale(LC_ALL, nullptr);
    // In the C locale a conversion that relied on the locale would lose the accented letter in the
    // file name or in the text; the old locale is restored before anything is checked.
    std::setlocale(LC_ALL, "C");
    wxTEST_DIALOG(OnOpenCommand(frame, editor, untitled), OpenDialog(Path("caf\xc3\xa9.txt")));
    std::setlocale(LC_ALL, saved.c_str());
    EXPECT_EQ(Text(), "caf\xc3\xa9\n");
    // Counts characters, not bytes: c, a, f, é and the added line feed make 5, although the UTF-8
    // text has 6 bytes.
    EXPECT_EQ(editor->CharCount(), 5);
    EXPECT_EQ(opentxtfilename.utf8_string(), Path("caf\xc3\xa9.txt"));

    wxTEST_DIALOG(OnOpenCommand(frame, editor, untitled), OpenDialog(Path("old.txt")));
    // Byte 0xE9 followed by a space is not valid UTF-8, so it is read as Windows-1252 é, and 0x80
    // as the euro sign, which is three bytes in UTF-8.
    EXPECT_EQ(Text(), "caf\xc3\xa9 \xe2\x82\xac\n");
}

TEST_F(DocumentCommands, FilesThatCannotBeReadLeaveTheDocumentAsItWas) {
    untitled = false;
    opentxtfilename = "/earlier.txt";
    Edit();
    // Chosen in the dialog, then gone before it is read.
    WriteTextFile(Path("vanishing.txt"), "soon gone");
    const std::string vanishing = Path("vanishing.txt");
    // Answering No gives up the edit only if the open succeeds. The failed read leaves the
    // modified mark set, which is why the second attempt below is met by the same question.
    wxTEST_DIALOG(OnOpenCommand(frame, editor, untitled), Prompt(wxID_NO),
                  OpenDialog(vanishing, [vanishing] { fs::remove(vanishing); }),
                  Error("Could not open \"" + vanishing + "\": the file does not exist."));
    // Chosen in the dialog, then replaced by a folder.
    WriteTextFile(Path("becomes_folder.txt"), "x");
    const std::string folder = Path("becomes_folder.txt");
    wxTEST_DIALOG(OnOpenCommand(frame, editor, untitled), Prompt(wxID_NO),
                  OpenDialog(folder,
                             [folder] {
                                 fs::remove(folder);
                                 fs::create_directory(folder);
                             }),
                  Error("Could not open \"" + folder + "\": it is a folder."));
    EXPECT_EQ(Text(), "Welcome edited");
    EXPECT_TRUE(editor->IsDocModified());
    EXPECT_EQ(opentxtfilename, "/earlier.txt");
    EXPECT_FALSE(untitled);
}

TEST_F(DocumentCommands, NulBytesOpenWhollyAndAreWrittenBack) {
    // The explicit length is needed because a string built from the literal alone would stop at
    // the first NUL: 4 + 1 + 6 + 1 + 4 + 1 = 17 bytes.
    const std::string bytes("head\0middle\0tail\n", 17);
    WriteTextFile(Path("nul.txt"), bytes);
    wxTEST_DIALOG(OnOpenCommand(frame, editor, untitled), OpenDialog(Path("nul.txt")));
    // Still 17, since the file already ends in a line feed and none is added.
    EXPECT_EQ(editor->GetTextLength(), 17);
    EXPECT_EQ(editor->CharCount(), 17);
    EXPECT_FALSE(editor->IsDocModified());
    EXPECT_FALSE(editor->CanUndo());
    wxTEST_DIALOG(OnSaveAsCommand(frame, editor, untitled), SaveDialog(Path("copy.txt")));
    EXPECT_EQ(ReadTextFile(Path("copy.txt")), bytes);
}

TEST_F(DocumentCommands, ABinaryFileOpensAsItsDecodedBytes) {
    std::string bytes;
    for (int round = 0; round < 64; ++round)
        for (int b = 0; b < 256; ++b) bytes += static_cast<char>(b);
    // 64 rounds of 256 values give 16384 bytes that hold every byte value, among them NUL,
    // carriage return and bytes that are not valid UTF-8.
    WriteTextFile(Path("blob.bin"), bytes);
    std::string expected;
    // The expected text comes from the document reader itself, so this test checks that the editor
    // shows all of it, not that the decoding is right.
    ASSERT_TRUE(ReadTextDocument(wxString::FromUTF8(Path("blob.bin")), expected));
    wxTEST_DIALOG(OnOpenCommand(frame, editor, untitled), OpenDialog(Path("blob.bin")));
    const wxCharBuffer shown = editor->GetTextRaw();
    // Building from data and length keeps the NUL bytes. Ascending bytes never form a valid UTF-8
    // sequence of several bytes, and 0x0D is followed by 0x0E, not a line feed, so no two bytes
    // merge and the count below is 16384 + 1 = 16385.
    EXPECT_EQ(std::string(shown.data(), shown.length()), expected);
    // Every byte is one character (each CR became a line feed), plus the final line feed.
    EXPECT_EQ(editor->CharCount(), 64 * 256 + 1);
    EXPECT_EQ(opentxtfilename.utf8_string(), Path("blob.bin"));
}

TEST_F(DocumentCommands, OpenedCrLfTextIsSavedAsExactlyItsLineFeeds) {
    WriteTextFile(Path("crlf.txt"), "a\r\nb");
    wxTEST_DIALOG(OnOpenCommand(frame, editor, untitled), OpenDialog(Path("crlf.txt")));
    // The upper-case extension is accepted as it is; a case-sensitive check would have written
    // out.TXT.txt.
    wxTEST_DIALOG(OnSaveAsCommand(frame, editor, untitled), SaveDialog(Path("out.TXT")));
    EXPECT_EQ(ReadTextFile(Path("out.TXT")), "a\nb\n");
    EXPECT_FALSE(FileExists(Path("out.TXT.txt")));

    WriteTextFile(Path("empty.txt"), "");
    wxTEST_DIALOG(OnOpenCommand(frame, editor, untitled), OpenDialog(Path("empty.txt")));
    // An empty file gets no final line feed, unlike other text that lacks one.
    EXPECT_EQ(Text(), "");
}

TEST_F(DocumentCommands, SaveWithNoChangesDoesNothingButSaveAsAlwaysAsks) {
    // The modified mark is looked at before the name: even an untitled document brings up no
    // dialog when it has no changes.
    EXPECT_NO_DIALOG(OnSaveCommand(frame, editor, untitled));
    untitled = false;
    opentxtfilename = wxString::FromUTF8(Path("named.txt"));
    EXPECT_NO_DIALOG(OnSaveCommand(frame, editor, untitled));
    EXPECT_TRUE(fs::is_empty(dir.Path()));

    wxTEST_DIALOG(OnSaveAsCommand(frame, editor, untitled), SaveDialog(Path("as")));
    EXPECT_EQ(ReadTextFile(Path("as.txt")), "Welcome");
    EXPECT_EQ(opentxtfilename.utf8_string(), Path("as.txt"));
    // It was set to false above, so this shows only that Save As does not turn it on; a Save
    // through the dialog does turn it off.
    EXPECT_FALSE(untitled);  // Save As leaves the mark alone
}

TEST_F(DocumentCommands, UntitledMarkAndFileNameFollowTheStateTable) {
    EXPECT_TRUE(untitled);
    EXPECT_EQ(opentxtfilename, "");

    // After Open of a file into a fresh document and an edit, Save asks for a name.
    WriteTextFile(Path("f.txt"), "opened\n");
    wxTEST_DIALOG(OnOpenCommand(frame, editor, untitled), OpenDialog(Path("f.txt")));
    EXPECT_TRUE(untitled);
    EXPECT_EQ(opentxtfilename.utf8_string(), Path("f.txt"));
    Edit("more");

    // A Save through the dialog whose write fails: the mark goes, the name and modified stay.
    fs::create_directory(Path("taken.txt"));  // a folder holds the name: the write fails
    // The mark is cleared once a name has been chosen, even though the write fails, while the file
    // name changes only after a successful write. The next Save therefore goes straight to f.txt,
    // not to the name that failed.
    wxTEST_DIALOG(OnSaveCommand(frame, editor, untitled), SaveDialog(Path("taken.txt")),
                  SaveError(Path("taken.txt"), "it is a folder"));
    EXPECT_FALSE(untitled);
    EXPECT_EQ(opentxtfilename.utf8_string(), Path("f.txt"));
    EXPECT_TRUE(editor->IsDocModified());

    // A named document saves to its file without a dialog.
    EXPECT_NO_DIALOG(OnSaveCommand(frame, editor, untitled));
    // Saving writes the editor's text as it stands: no line feed is added after "more", although
    // opening would add one.
    EXPECT_EQ(ReadTextFile(Path("f.txt")), "opened\nmore");
    EXPECT_FALSE(editor->IsDocModified());

    // Save As: name follows, mark unchanged.
    wxTEST_DIALOG(OnSaveAsCommand(frame, editor, untitled), SaveDialog(Path("g.txt")));
    EXPECT_FALSE(untitled);
    EXPECT_EQ(opentxtfilename.utf8_string(), Path("g.txt"));

    // New: mark set, name unchanged; the next Save asks again.
    EXPECT_NO_DIALOG(OnNewCommand(frame, editor, untitled));
    EXPECT_TRUE(untitled);
    EXPECT_EQ(opentxtfilename.utf8_string(), Path("g.txt"));
    Edit("fresh");
    wxTEST_DIALOG(OnSaveCommand(frame, editor, untitled), SaveDialog(Path("h")));
    EXPECT_FALSE(untitled);
    EXPECT_EQ(opentxtfilename.utf8_string(), Path("h.txt"));
    EXPECT_EQ(ReadTextFile(Path("h.txt")), "fresh");

    // A cancelled save dialog changes nothing.
    Edit("!");
    // The save above cleared the mark, so it is set again by hand to make Save show its dialog.
    untitled = true;
    wxTEST_DIALOG(OnSaveCommand(frame, editor, untitled), CancelledSaveDialog());
    EXPECT_TRUE(untitled);
    EXPECT_TRUE(editor->IsDocModified());
}

TEST_F(DocumentCommands, SavingReplacesTheFileThroughALinkAndKeepsItsPermissions) {
    WriteTextFile(Path("real.txt"), "old");
    fs::permissions(Path("real.txt"), fs::perms(0640));
    // The target is relative and resolves from the link's own folder, so the link leads to
    // real.txt beside it.
    fs::create_symlink("real.txt", Path("link.txt"));
    opentxtfilename = wxString::FromUTF8(Path("link.txt"));
    untitled = false;
    Edit();
    EXPECT_NO_DIALOG(OnSaveCommand(frame, editor, untitled));
    // Replacing the file at the link's path would leave a plain file here and the old text in
    // real.txt; the save has to reach the target.
    EXPECT_TRUE(fs::is_symlink(Path("link.txt")));
    EXPECT_EQ(ReadTextFile(Path("real.txt")), "Welcome edited");
    EXPECT_EQ(fs::status(Path("real.txt")).permissions() & fs::perms::all, fs::perms(0640));
}

TEST_F(DocumentCommands, ClosingWithChangesAsksAndOnlyCancelOrAnUnmadeSaveKeepsTheWindow) {
    // With no changes the answer is to close, without a question.
    EXPECT_NO_DIALOG(EXPECT_TRUE(ConfirmCloseWithChanges(frame, editor, untitled)));

    Edit();
    // Starts as true so that the Cancel case has to change it.
    bool closes = true;
    wxTEST_DIALOG(closes = ConfirmCloseWithChanges(frame, editor, untitled), Prompt(wxID_CANCEL));
    EXPECT_FALSE(closes);
    // Neither Cancel nor No clears the modified mark, so the one edit keeps bringing up the
    // question through the following cases.
    wxTEST_DIALOG(closes = ConfirmCloseWithChanges(frame, editor, untitled), Prompt(wxID_NO));
    EXPECT_TRUE(closes);
    EXPECT_TRUE(fs::is_empty(dir.Path()));

    // Yes with the name dialog cancelled: nothing was saved, so the window stays.
    wxTEST_DIALOG(closes = ConfirmCloseWithChanges(frame, editor, untitled), Prompt(wxID_YES),
                  CancelledSaveDialog());
    EXPECT_FALSE(closes);
    EXPECT_TRUE(untitled);

    wxTEST_DIALOG(closes = ConfirmCloseWithChanges(frame, editor, untitled), Prompt(wxID_YES),
                  SaveDialog(Path("kept")));
    EXPECT_TRUE(closes);
    EXPECT_EQ(ReadTextFile(Path("kept.txt")), "Welcome edited");
    // Saving through the name dialog clears the untitled mark here as it does for Save.
    EXPECT_FALSE(untitled);
}

TEST_F(DocumentCommands, AFailedSaveSaysWhichFileAndWhy) {
    Edit();
    // Save As into /proc, where no file can be made.
    wxTEST_DIALOG(OnSaveAsCommand(frame, editor, untitled), SaveDialog("/proc/notes"),
                  SaveError("/proc/notes.txt", "the folder does not exist or cannot hold files"));
    // A failed Save As changes neither the mark nor the name, so the text can still be saved
    // elsewhere.
    EXPECT_TRUE(editor->IsDocModified());
    EXPECT_EQ(opentxtfilename, "");
    EXPECT_EQ(Text(), "Welcome edited");
}

TEST_F(DocumentCommands, AFullDiskSaysSoAndTheFileAndTheTextStay) {
    SmallDisk disk(128);
    // Mounting a small disk is not possible on every machine; the test is skipped where it fails.
    SKIP_UNLESS_MOUNTED(disk);
    WriteTextFile(disk.File("notes.txt"), "the old notes\n");
    // The old file has to be written before the disk is filled, or there would be nothing for the
    // failed save to preserve.
    disk.Fill();
    opentxtfilename = wxString::FromUTF8(disk.File("notes.txt"));
    untitled = false;
    // The new text is 7 + 20000 bytes against 14 in the old file, so it cannot fit into the space
    // the old file occupies.
    Edit(std::string(20000, 'x').c_str());
    wxTEST_DIALOG(OnSaveCommand(frame, editor, untitled),
                  SaveError(disk.File("notes.txt"), "the disk is full"));
    // The old contents survive, which rules out emptying the file before the new text is known to
    // fit.
    EXPECT_EQ(ReadTextFile(disk.File("notes.txt")), "the old notes\n");
    EXPECT_TRUE(editor->IsDocModified());
}

// "Yes, save" whose save fails must not go on to empty the editor.
TEST_F(DocumentCommands, NewAndOpenAfterAFailedSaveKeepTheDocument) {
    const std::string gone = Path("gone/notes.txt");  // its folder was removed
    opentxtfilename = wxString::FromUTF8(gone);
    untitled = false;
    Edit();
    const std::string reason = "the folder does not exist or cannot hold files";
    // The document is named, so the error follows the question directly, with no name dialog
    // between them.
    wxTEST_DIALOG(OnNewCommand(frame, editor, untitled), Prompt(wxID_YES), SaveError(gone, reason));
    EXPECT_EQ(Text(), "Welcome edited");
    EXPECT_TRUE(editor->IsDocModified());
    // New stopped before its own step of setting the mark, not just before emptying the text.
    EXPECT_FALSE(untitled);

    // Open stops before its dialog.
    wxTEST_DIALOG(OnOpenCommand(frame, editor, untitled), Prompt(wxID_YES),
                  SaveError(gone, reason));
    EXPECT_EQ(Text(), "Welcome edited");
    EXPECT_TRUE(editor->IsDocModified());

    // A name chosen in the dialog that cannot be written: the same.
    untitled = true;
    wxTEST_DIALOG(OnNewCommand(frame, editor, untitled), Prompt(wxID_YES),
                  SaveDialog("/proc/notes"), SaveError("/proc/notes.txt", reason));
    EXPECT_EQ(Text(), "Welcome edited");
    EXPECT_TRUE(editor->IsDocModified());
}

TEST_F(DocumentCommands, AReadOnlyFileIsReplacedOnlyWhenTheUserAgrees) {
    const std::string path = Path("kept.txt");
    WriteTextFile(path, "read-only text\n");
    fs::permissions(path, fs::perms(0444));
    opentxtfilename = wxString::FromUTF8(path);
    untitled = false;
    Edit();
    // The question shows only the file's own name, while the error messages give the full path.
    const wxString question = "\"kept.txt\" is read-only. Replace it anyway?";
    wxTEST_DIALOG(OnSaveCommand(frame, editor, untitled),
                  ExpectMessage(question, "Parlance", wxYES_NO, wxID_NO));
    EXPECT_EQ(ReadTextFile(path), "read-only text\n");
    EXPECT_TRUE(editor->IsDocModified());

    wxTEST_DIALOG(OnSaveCommand(frame, editor, untitled),
                  ExpectMessage(question, "Parlance", wxYES_NO, wxID_YES));
    EXPECT_EQ(ReadTextFile(path), "Welcome edited");
    // The replacement takes over the old permissions, so the file is read-only again and a later
    // save would ask once more.
    EXPECT_EQ(fs::status(path).permissions() & fs::perms::all, fs::perms(0444));
    EXPECT_FALSE(editor->IsDocModified());
}

TEST_F(DocumentCommands, SavingAHardLinkedFileKeepsTheLink) {
    WriteTextFile(Path("notes.txt"), "old");
    fs::create_hard_link(Path("notes.txt"), Path("same notes.txt"));
    opentxtfilename = wxString::FromUTF8(Path("notes.txt"));
    untitled = false;
    Edit();
    EXPECT_NO_DIALOG(OnSaveCommand(frame, editor, untitled));
    // Read through the other name: the new text shows up there only if the existing file was
    // rewritten, since putting a new file in its place would leave this name with "old".
    EXPECT_EQ(ReadTextFile(Path("same notes.txt")), "Welcome edited");
    EXPECT_EQ(fs::hard_link_count(Path("notes.txt")), 2u);
}

// The dialog asked about "notes"; the file written is notes.txt.
TEST_F(DocumentCommands, ANameWithoutItsExtensionAsksBeforeReplacingTheFileWithIt) {
    WriteTextFile(Path("notes.txt"), "older notes");
    Edit();
    // Asked by the command, because the file dialog's own overwrite check saw only "notes", which
    // does not exist.
    const wxString question =
        "A file named \"notes.txt\" already exists. Do you want to replace it?";
    // No: the dialog comes back, and cancelling it saves nothing.
    wxTEST_DIALOG(OnSaveAsCommand(frame, editor, untitled), SaveDialog(Path("notes")),
                  ExpectMessage(question, "Parlance", wxYES_NO, wxID_NO), CancelledSaveDialog());
    EXPECT_EQ(ReadTextFile(Path("notes.txt")), "older notes");
    EXPECT_TRUE(editor->IsDocModified());

    wxTEST_DIALOG(OnSaveAsCommand(frame, editor, untitled), SaveDialog(Path("notes")),
                  ExpectMessage(question, "Parlance", wxYES_NO, wxID_NO),
                  SaveDialog(Path("other")));
    // No returns to the file dialog, and the second name is saved without a question because
    // other.txt does not exist yet.
    EXPECT_EQ(ReadTextFile(Path("other.txt")), "Welcome edited");
    EXPECT_EQ(ReadTextFile(Path("notes.txt")), "older notes");

    // Changes the text so that the replaced notes.txt can be told apart from the earlier save.
    Edit("!");
    wxTEST_DIALOG(OnSaveAsCommand(frame, editor, untitled), SaveDialog(Path("notes")),
                  ExpectMessage(question, "Parlance", wxYES_NO, wxID_YES));
    EXPECT_EQ(ReadTextFile(Path("notes.txt")), "Welcome edited!");
    EXPECT_EQ(opentxtfilename.utf8_string(), Path("notes.txt"));
}

TEST_F(DocumentCommands, ANamedPipeIsRefusedWithAMessageInsteadOfHangingTheWindow) {
    // Opening a pipe for reading normally blocks until something opens it for writing, and nothing
    // does here, so the kind of file must be checked first.
    ASSERT_EQ(::mkfifo(Path("pipe.txt").c_str(), 0600), 0);
    wxTEST_DIALOG(OnOpenCommand(frame, editor, untitled), OpenDialog(Path("pipe.txt")),
                  Error("Could not open \"" + Path("pipe.txt") + "\": it is not a regular file."));
    EXPECT_EQ(Text(), "Welcome");
    EXPECT_EQ(opentxtfilename, "");
}

TEST_F(DocumentCommands, Utf16AndMixedFilesOpenAsTheirText) {
    // A two-byte little-endian mark and four two-byte characters make 10 bytes; the length is
    // given because the text is full of NULs.
    WriteTextFile(Path("notepad.txt"), std::string("\xff\xfeH\0i\0\r\0\n\0", 10));
    wxTEST_DIALOG(OnOpenCommand(frame, editor, untitled), OpenDialog(Path("notepad.txt")));
    EXPECT_EQ(Text(), "Hi\n");
    // The lone 0xE9 before "t" is not valid UTF-8 and is read as Windows-1252, while the valid
    // pairs around it stay UTF-8. Reading the whole file as Windows-1252 would turn each of those
    // pairs into two characters.
    WriteTextFile(Path("mixed.txt"), "caf\xc3\xa9 \xe9t\xc3\xa9");
    wxTEST_DIALOG(OnOpenCommand(frame, editor, untitled), OpenDialog(Path("mixed.txt")));
    EXPECT_EQ(Text(), "caf\xc3\xa9 \xc3\xa9t\xc3\xa9\n");
}

TEST_F(DocumentCommands, EveryReaderOfTheDocumentGetsTheTextAfterANul) {
    const std::string bytes("before\0after cat\n", 17);
    WriteTextFile(Path("nul.txt"), bytes);
    wxTEST_DIALOG(OnOpenCommand(frame, editor, untitled), OpenDialog(Path("nul.txt")));
    // A conversion through a NUL-terminated string would stop after "before" and give 6 instead of
    // 17.
    EXPECT_EQ(editor->GetText().length(), 17u);
    EXPECT_EQ(editor->GetValue().length(), 17u);
    // The end is exclusive: positions 3 to 11 are "ore", the NUL and "after", nine characters.
    EXPECT_EQ(editor->CharRange(3, 12).utf8_string(), std::string("ore\0after", 9));
    // The program's own whole-text replacement keeps it too.
    editor->ProgramSetText(editor->GetText() + "more", false);
    // 17 characters plus the 4 of "more".
    EXPECT_EQ(editor->GetTextLength(), 21);
}

}  // namespace
