#include <gtest/gtest.h>

#include <clocale>
#include <filesystem>

#include <wx/frame.h>

#include "tests/support/gui_test.h"
#include "tests/support/temp_dir.h"
#include "tests/ui_docs/dialog_hook.h"
#include "ui/main/document_commands.h"
#include "ui/main/editor_box.h"
#include "ui/main/main_globals.h"
#include "ui/main/text_file.h"

namespace fs = std::filesystem;

namespace {

const char kPrompt[] = "The file has been modified,do you want to save it?";
constexpr long kSaveStyle = wxFD_SAVE | wxFD_OVERWRITE_PROMPT;
constexpr long kOpenStyle = wxFD_OPEN | wxFD_FILE_MUST_EXIST;

ExpectMessage Prompt(int answer) {
    return ExpectMessage(kPrompt, "Parlance", wxYES_NO | wxCANCEL, answer);
}
ExpectFileDialog SaveDialog(const std::string& path) {
    return ExpectFileDialog("Choose a file name", kSaveStyle, wxString::FromUTF8(path));
}
ExpectFileDialog CancelledSaveDialog() {
    return ExpectFileDialog("Choose a file name", kSaveStyle, "", wxID_CANCEL);
}
ExpectFileDialog OpenDialog(const std::string& path, std::function<void()> afterChoice = {}) {
    return ExpectFileDialog("Choose a file", kOpenStyle, wxString::FromUTF8(path), wxID_OK,
                            std::move(afterChoice));
}
ExpectFileDialog CancelledOpenDialog() {
    return ExpectFileDialog("Choose a file", kOpenStyle, "", wxID_CANCEL);
}

class DocumentCommands : public ::testing::Test {
  protected:
    void SetUp() override {
        frame = new wxFrame(nullptr, wxID_ANY, "document");
        editor = new EditorBox(frame, wxID_ANY);
        frame->Show();
        gtxtbox = editor;
        opentxtfilename.clear();
        // The main window starts with the welcome text, not modified, untitled.
        editor->ProgramSetText("Welcome", true);
        editor->SetDocModified(false);
        untitled = true;
    }
    void TearDown() override {
        gtxtbox = nullptr;
        opentxtfilename.clear();
        frame->Destroy();
        PumpFor(10);
    }
    // An edit as the user makes one: it sets the modified mark.
    void Edit(const char* text = " edited") {
        editor->DocumentEnd();
        editor->AddText(text);
        ASSERT_TRUE(editor->IsDocModified());
    }
    std::string Text() const { return editor->GetText().utf8_string(); }
    std::string Path(const std::string& name) const { return dir.File(name); }

    TempDir dir;
    wxFrame* frame = nullptr;
    EditorBox* editor = nullptr;
    bool untitled = true;
};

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
    EXPECT_EQ(opentxtfilename.utf8_string(), Path("report.txt"));
    EXPECT_EQ(Text(), "");
    EXPECT_TRUE(untitled);
    EXPECT_FALSE(editor->IsDocModified());
}

TEST_F(DocumentCommands, NewAnsweredNoDiscardsAndCancelKeepsEverything) {
    Edit();
    wxTEST_DIALOG(OnNewCommand(frame, editor, untitled), Prompt(wxID_CANCEL));
    EXPECT_EQ(Text(), "Welcome edited");
    EXPECT_TRUE(editor->IsDocModified());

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
    EXPECT_EQ(Text(), "a\nb\n");
    EXPECT_EQ(opentxtfilename.utf8_string(), Path("in.txt"));
    EXPECT_FALSE(editor->IsDocModified());
    EXPECT_TRUE(untitled);  // opening does not name the document for Save
    EXPECT_FALSE(editor->CanUndo());
    EXPECT_NO_DIALOG(OnNewCommand(frame, editor, untitled));
    EXPECT_EQ(Text(), "");
}

TEST_F(DocumentCommands, OpenAnsweredYesSavesFirstAndACancelledOpenKeepsTheSave) {
    WriteTextFile(Path("named.txt"), "old");
    opentxtfilename = wxString::FromUTF8(Path("named.txt"));
    untitled = false;
    Edit();
    wxTEST_DIALOG(OnOpenCommand(frame, editor, untitled), Prompt(wxID_YES), CancelledOpenDialog());
    EXPECT_EQ(ReadTextFile(Path("named.txt")), "Welcome edited");
    EXPECT_EQ(Text(), "Welcome edited");
    EXPECT_FALSE(editor->IsDocModified());
}

TEST_F(DocumentCommands, OpenDecodesUtf8InTheCLocaleAndLegacyBytesAsWindows1252) {
    WriteTextFile(Path("caf\xc3\xa9.txt"), "caf\xc3\xa9");
    WriteTextFile(Path("old.txt"), "caf\xe9 \x80");
    const std::string saved = std::setlocale(LC_ALL, nullptr);
    std::setlocale(LC_ALL, "C");
    wxTEST_DIALOG(OnOpenCommand(frame, editor, untitled), OpenDialog(Path("caf\xc3\xa9.txt")));
    std::setlocale(LC_ALL, saved.c_str());
    EXPECT_EQ(Text(), "caf\xc3\xa9\n");
    EXPECT_EQ(editor->CharCount(), 5);
    EXPECT_EQ(opentxtfilename.utf8_string(), Path("caf\xc3\xa9.txt"));

    wxTEST_DIALOG(OnOpenCommand(frame, editor, untitled), OpenDialog(Path("old.txt")));
    EXPECT_EQ(Text(), "caf\xc3\xa9 \xe2\x82\xac\n");
}

TEST_F(DocumentCommands, FilesThatCannotBeReadLeaveTheDocumentAsItWas) {
    untitled = false;
    opentxtfilename = "/earlier.txt";
    Edit();
    // Chosen in the dialog, then gone before it is read.
    WriteTextFile(Path("vanishing.txt"), "soon gone");
    const std::string vanishing = Path("vanishing.txt");
    wxTEST_DIALOG(OnOpenCommand(frame, editor, untitled), Prompt(wxID_NO),
                  OpenDialog(vanishing, [vanishing] { fs::remove(vanishing); }));
    // Chosen in the dialog, then replaced by a folder.
    WriteTextFile(Path("becomes_folder.txt"), "x");
    const std::string folder = Path("becomes_folder.txt");
    wxTEST_DIALOG(OnOpenCommand(frame, editor, untitled), Prompt(wxID_NO),
                  OpenDialog(folder, [folder] {
                      fs::remove(folder);
                      fs::create_directory(folder);
                  }));
    EXPECT_EQ(Text(), "Welcome edited");
    EXPECT_TRUE(editor->IsDocModified());
    EXPECT_EQ(opentxtfilename, "/earlier.txt");
    EXPECT_FALSE(untitled);
}

TEST_F(DocumentCommands, NulBytesOpenWhollyAndAreWrittenBack) {
    const std::string bytes("head\0middle\0tail\n", 17);
    WriteTextFile(Path("nul.txt"), bytes);
    wxTEST_DIALOG(OnOpenCommand(frame, editor, untitled), OpenDialog(Path("nul.txt")));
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
    WriteTextFile(Path("blob.bin"), bytes);
    std::string expected;
    ASSERT_TRUE(ReadTextDocument(wxString::FromUTF8(Path("blob.bin")), expected));
    wxTEST_DIALOG(OnOpenCommand(frame, editor, untitled), OpenDialog(Path("blob.bin")));
    const wxCharBuffer shown = editor->GetTextRaw();
    EXPECT_EQ(std::string(shown.data(), shown.length()), expected);
    // Every byte is one character (each CR became a line feed), plus the final line feed.
    EXPECT_EQ(editor->CharCount(), 64 * 256 + 1);
    EXPECT_EQ(opentxtfilename.utf8_string(), Path("blob.bin"));
}

TEST_F(DocumentCommands, OpenedCrLfTextIsSavedAsExactlyItsLineFeeds) {
    WriteTextFile(Path("crlf.txt"), "a\r\nb");
    wxTEST_DIALOG(OnOpenCommand(frame, editor, untitled), OpenDialog(Path("crlf.txt")));
    wxTEST_DIALOG(OnSaveAsCommand(frame, editor, untitled), SaveDialog(Path("out.TXT")));
    EXPECT_EQ(ReadTextFile(Path("out.TXT")), "a\nb\n");
    EXPECT_FALSE(FileExists(Path("out.TXT.txt")));

    WriteTextFile(Path("empty.txt"), "");
    wxTEST_DIALOG(OnOpenCommand(frame, editor, untitled), OpenDialog(Path("empty.txt")));
    EXPECT_EQ(Text(), "");
}

TEST_F(DocumentCommands, SaveWithNoChangesDoesNothingButSaveAsAlwaysAsks) {
    EXPECT_NO_DIALOG(OnSaveCommand(frame, editor, untitled));
    untitled = false;
    opentxtfilename = wxString::FromUTF8(Path("named.txt"));
    EXPECT_NO_DIALOG(OnSaveCommand(frame, editor, untitled));
    EXPECT_TRUE(fs::is_empty(dir.Path()));

    wxTEST_DIALOG(OnSaveAsCommand(frame, editor, untitled), SaveDialog(Path("as")));
    EXPECT_EQ(ReadTextFile(Path("as.txt")), "Welcome");
    EXPECT_EQ(opentxtfilename.utf8_string(), Path("as.txt"));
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
    wxTEST_DIALOG(OnSaveCommand(frame, editor, untitled), SaveDialog(Path("taken.txt")));
    EXPECT_FALSE(untitled);
    EXPECT_EQ(opentxtfilename.utf8_string(), Path("f.txt"));
    EXPECT_TRUE(editor->IsDocModified());

    // A named document saves to its file without a dialog.
    EXPECT_NO_DIALOG(OnSaveCommand(frame, editor, untitled));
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
    untitled = true;
    wxTEST_DIALOG(OnSaveCommand(frame, editor, untitled), CancelledSaveDialog());
    EXPECT_TRUE(untitled);
    EXPECT_TRUE(editor->IsDocModified());
}

TEST_F(DocumentCommands, SavingReplacesTheFileThroughALinkAndKeepsItsPermissions) {
    WriteTextFile(Path("real.txt"), "old");
    fs::permissions(Path("real.txt"), fs::perms(0640));
    fs::create_symlink("real.txt", Path("link.txt"));
    opentxtfilename = wxString::FromUTF8(Path("link.txt"));
    untitled = false;
    Edit();
    EXPECT_NO_DIALOG(OnSaveCommand(frame, editor, untitled));
    EXPECT_TRUE(fs::is_symlink(Path("link.txt")));
    EXPECT_EQ(ReadTextFile(Path("real.txt")), "Welcome edited");
    EXPECT_EQ(fs::status(Path("real.txt")).permissions() & fs::perms::all, fs::perms(0640));
}

TEST_F(DocumentCommands, ClosingWithChangesAsksAndOnlyCancelOrAnUnmadeSaveKeepsTheWindow) {
    EXPECT_NO_DIALOG(EXPECT_TRUE(ConfirmCloseWithChanges(frame, editor, untitled)));

    Edit();
    bool closes = true;
    wxTEST_DIALOG(closes = ConfirmCloseWithChanges(frame, editor, untitled), Prompt(wxID_CANCEL));
    EXPECT_FALSE(closes);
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
    EXPECT_FALSE(untitled);
}

}  // namespace
