/*
 * Runs the open, save and new commands on a real frame and editor, with each modal dialog answered
 * by an expectation listed in the order it should appear. A test writes a document into a
 * temporary folder, runs a command inside wxTEST_DIALOG, then checks the editor text, the modified
 * and untitled flags, and the globals that hold the file name and the suggested save name. A
 * command blocks the test body until it is done, so the tests that kill or cancel an import act
 * from a timer and find the reader process through /proc. The last test calls ImportWithProgress
 * directly, with a work function of its own.
 */
#include <gtest/gtest.h>

#include <dirent.h>
#include <signal.h>

#include <atomic>
#include <chrono>
#include <fstream>
#include <thread>
#include <vector>

#include <wx/button.h>
#include <wx/frame.h>
#include <wx/progdlg.h>
#include <wx/timer.h>

#include "documents/document_import.h"
#include "tests/documents/document_fixtures.h"
#include "tests/support/file_chooser.h"
#include "tests/support/gui_test.h"
#include "tests/support/temp_dir.h"
#include "tests/ui_docs/dialog_hook.h"
#include "ui/main/document_commands.h"
#include "ui/common/document_open.h"
#include "ui/main/editor_box.h"
#include "ui/main/main_globals.h"

namespace {

// With wxFD_FILE_MUST_EXIST the dialog takes existing files only, so each test writes its document
// before it runs the command.
constexpr long kOpenStyle = wxFD_OPEN | wxFD_FILE_MUST_EXIST;

ExpectFileDialog OpenDialog(const std::string& path) {
    return ExpectFileDialog("Choose a file", kOpenStyle, wxString::FromUTF8(path));
}

// The save dialog of an imported document: checks where it starts, then saves at `path`.
class ExpectSuggestedSave : public wxExpectModalBase<wxFileDialog, ExpectSuggestedSave> {
  public:
    ExpectSuggestedSave(const std::string& folder, const std::string& name, const std::string& path)
        : m_folder(folder), m_name(name), m_path(path) {}

  protected:
    // The testing hook calls this in place of showing the dialog, and the returned wxID_OK is what
    // the command sees as the user's answer. The folder and name are checked before the path is
    // chosen, so they are still the program's suggestion and not the test's choice.
    int OnInvoked(wxFileDialog* dlg) const override {
        EXPECT_EQ(dlg->GetMessage(), "Choose a file name");
        EXPECT_EQ(dlg->GetDirectory().utf8_string(), m_folder);
        EXPECT_EQ(dlg->GetFilename().utf8_string(), m_name);
        ChooseInFileDialog(dlg, wxString::FromUTF8(m_path));
        return wxID_OK;
    }

  private:
    std::string m_folder, m_name, m_path;
};

class DocumentOpen : public ::testing::Test {
  protected:
    // The globals outlive a test, so they are reset here. Every test then starts from the same
    // titled frame and the text "Welcome".
    void SetUp() override {
        frame = new wxFrame(nullptr, wxID_ANY, "document");
        editor = new EditorBox(frame, wxID_ANY);
        ShowLikeTheProgram(frame);
        gtxtbox = editor;
        opentxtfilename.clear();
        SetSuggestedSaveName(wxEmptyString, wxEmptyString);
        editor->ProgramSetText("Welcome", true);
        // An unmodified document lets the open command go straight to its file dialog. Tests that
        // want the question about saving add text first.
        editor->SetDocModified(false);
    }
    void TearDown() override {
        // The editor is a child of the frame and is deleted with it, so the global pointer has to
        // be cleared before the frame goes.
        gtxtbox = nullptr;
        opentxtfilename.clear();
        DestroyAndWait(frame);
    }
    std::string Text() const { return editor->GetText().utf8_string(); }

    TempDir dir;
    wxFrame* frame = nullptr;
    // Owned by the frame, as wxWidgets deletes child windows with their parent.
    EditorBox* editor = nullptr;
    // The commands change this variable: opening an imported document sets it, and saving that
    // document to a text file clears it.
    bool untitled = false;
};

// The progress dialog on screen, if any.
wxGenericProgressDialog* FindProgressDialog() {
    // Other top-level windows, such as the test's own frame, fail the cast. The IsShown check
    // passes over a dialog that exists but is not on screen.
    for (wxWindow* w : wxTopLevelWindows)
        if (auto* d = dynamic_cast<wxGenericProgressDialog*>(w); d && d->IsShown()) return d;
    return nullptr;
}

std::string Repeat(const std::string& s, size_t n) {
    std::string out;
    // Reserving the full size first avoids repeated regrowth: 200000 copies of the six-byte
    // "<span>" take 1,200,000 bytes in one allocation.
    out.reserve(s.size() * n);
    for (size_t i = 0; i < n; ++i) out += s;
    return out;
}

// The document readers this process has started (from any of its threads) and that still run.
std::vector<pid_t> ImportChildren() {
    // Linux lists children under the thread that started them, so the result is gathered from the
    // children file of every thread in /proc/self/task. If that folder can't be opened the list is
    // empty, which a caller can't tell from having no readers.
    std::vector<pid_t> out;
    DIR* tasks = ::opendir("/proc/self/task");
    if (!tasks) return out;
    while (dirent* e = ::readdir(tasks)) {
        // Passes over the "." and ".." entries; the other names are thread ids.
        if (e->d_name[0] == '.') continue;
        std::ifstream in(std::string("/proc/self/task/") + e->d_name + "/children");
        for (pid_t pid; in >> pid;) {
            std::ifstream cmd("/proc/" + std::to_string(pid) + "/cmdline");
            std::string argv0;
            // Arguments in cmdline are separated by NUL bytes, so reading up to the first one
            // yields the program name alone. A child that has ended but was not yet waited for has
            // an empty cmdline, so it does not count as running.
            std::getline(cmd, argv0, '\0');
            // A substring match, because the program name may come with its folder in front.
            if (argv0.find("parlance-import") != std::string::npos) out.push_back(pid);
        }
    }
    ::closedir(tasks);
    return out;
}

// 24 MB of paragraphs: seconds of processor time for the reader, time enough to act while it
// is read.
void WriteSlowPage(const std::string& path) {
    WriteTextFile(path, Repeat("<p>a</p>\n", 3000000));
}

}  // namespace

TEST_F(DocumentOpen, APageNestedTwoHundredThousandDeepOpensAsItsText) {
    // It overflowed the stack of the reader, which was the window's own.
    const std::string page = dir.File("deep.html");
    // The span elements are inline and bring no line breaks, so the whole page comes out as one
    // line with a closing newline.
    WriteTextFile(page, Repeat("<span>", 200000) + "deep text" + Repeat("</span>", 200000));
    wxTEST_DIALOG(OnOpenCommand(frame, editor, untitled), OpenDialog(page));
    EXPECT_EQ(Text(), "deep text\n");
    EXPECT_FALSE(editor->IsDocModified());
    // The reader has to be gone by the time the command returns, not at some later moment.
    EXPECT_TRUE(ImportChildren().empty());
}

TEST_F(DocumentOpen, AReaderThatDiesIsExplainedAndTheEditorKeepsItsText) {
    // The added text marks the document as modified, which brings up the question about saving
    // before the file dialog. Answering No must not discard the text yet, because the import can
    // still fail.
    editor->DocumentEnd();
    editor->AddText(" and typed");
    opentxtfilename = "/earlier.txt";
    const std::string page = dir.File("slow.html");
    WriteSlowPage(page);
    pid_t killed = 0;
    wxTimer timer;
    // Crashes the reader as soon as it runs, as a document that crashes it would.
    timer.Bind(wxEVT_TIMER, [&](wxTimerEvent&) {
        const std::vector<pid_t> children = ImportChildren();
        // Only the first reader found is killed; later ticks return here, as do ticks that come
        // before the reader has started.
        if (killed != 0 || children.empty()) return;
        killed = children.front();
        ::kill(killed, SIGSEGV);
    });
    // Looks for the reader every 20 ms. The ticks arrive because events are still handled while
    // the command waits for the import.
    timer.Start(20);
    // Taken from the program's own function so that the dialog text is compared exactly; a
    // separate check below pins one phrase of it.
    const wxString message =
        wxString::FromUTF8(ImportFailureMessage(ImportStatus::Failed, "slow.html"));
    wxTEST_DIALOG(OnOpenCommand(frame, editor, untitled),
                  ExpectMessage("The file has been modified,do you want to save it?", "Parlance",
                                wxYES_NO | wxCANCEL, wxID_NO),
                  OpenDialog(page), ExpectMessage(message, "Parlance", wxOK, wxID_OK));
    timer.Stop();
    // Shows that the failure came from the signal sent here and not from some other error.
    EXPECT_NE(killed, 0);
    EXPECT_NE(message.Find("reading it failed"), wxNOT_FOUND);
    EXPECT_EQ(Text(), "Welcome and typed");
    EXPECT_TRUE(editor->IsDocModified());
    EXPECT_EQ(opentxtfilename, "/earlier.txt");
    EXPECT_TRUE(ImportChildren().empty());
}

TEST_F(DocumentOpen, CancelStopsTheReaderOfARunawayPage) {
    const std::string page = dir.File("slow.html");
    WriteSlowPage(page);
    pid_t reader = 0;
    bool clicked = false;
    wxTimer timer;
    timer.Bind(wxEVT_TIMER, [&](wxTimerEvent&) {
        // The process id is recorded before Cancel is pressed, since afterwards there would be no
        // reader left to find. The press waits until both the id and a visible dialog are there.
        if (reader == 0 && !ImportChildren().empty()) reader = ImportChildren().front();
        wxGenericProgressDialog* dialog = FindProgressDialog();
        if (!dialog || clicked || reader == 0) return;
        auto* cancel = dynamic_cast<wxButton*>(dialog->FindWindow(wxID_CANCEL));
        // A failed ASSERT returns from this handler only, so the checks after the command still
        // run.
        ASSERT_NE(cancel, nullptr);
        // Builds the event a real click would send and hands it to the button, from where it can
        // travel up to the dialog.
        wxCommandEvent press(wxEVT_BUTTON, wxID_CANCEL);
        press.SetEventObject(cancel);
        cancel->ProcessWindowEvent(press);
        clicked = true;
    });
    timer.Start(20);
    // No message follows: the user asked for the stop.
    wxTEST_DIALOG(OnOpenCommand(frame, editor, untitled), OpenDialog(page));
    timer.Stop();
    EXPECT_TRUE(clicked);
    ASSERT_NE(reader, 0);
    // Signal 0 delivers nothing and only tests whether the process id exists. A process that ended
    // but was not waited for would still exist, so failure here means it was collected too.
    EXPECT_NE(::kill(reader, 0), 0);  // ended and reaped
    EXPECT_EQ(Text(), "Welcome");
    EXPECT_TRUE(ImportChildren().empty());
    // The window goes on as before: nothing is left disabled, and the next document opens.
    EXPECT_TRUE(frame->IsEnabled());
    EXPECT_TRUE(editor->IsEnabled());
    // Makes sure the second open brings no question about saving, as only the file dialog is
    // expected.
    editor->SetDocModified(false);
    const std::string next = dir.File("next.html");
    WriteTextFile(next, "<p>Next page.</p>");
    wxTEST_DIALOG(OnOpenCommand(frame, editor, untitled), OpenDialog(next));
    EXPECT_EQ(Text(), "Next page.\n");
}

TEST_F(DocumentOpen, APdfOpensAsUntitledTextAndSaveSuggestsATextFileBesideIt) {
    const std::string pdf = dir.File("Report.pdf");
    WritePdf(pdf, {{"Quarterly report."}, {"Page two."}});
    // Kept to show later that saving wrote the text file and left the PDF's bytes as they were.
    const std::string original = ReadTextFile(pdf);
    opentxtfilename = "/earlier/notes.txt";
    wxTEST_DIALOG(OnOpenCommand(frame, editor, untitled), OpenDialog(pdf));
    // An empty line separates the two pages, and the text ends in a newline, which is why "More."
    // later starts a line of its own.
    EXPECT_EQ(Text(), "Quarterly report.\n\nPage two.\n");
    EXPECT_TRUE(untitled);
    EXPECT_FALSE(editor->IsDocModified());

    // Save goes through the dialog even though nothing changed since the open.
    editor->DocumentEnd();
    editor->AddText("More.");
    wxTEST_DIALOG(OnSaveCommand(frame, editor, untitled),
                  ExpectSuggestedSave(dir.Path(), "Report.txt", dir.File("Report.txt")));
    EXPECT_EQ(ReadTextFile(dir.File("Report.txt")), "Quarterly report.\n\nPage two.\nMore.");
    EXPECT_EQ(ReadTextFile(pdf), original);
    EXPECT_FALSE(untitled);
    // Saving makes the text file the current document, replacing the earlier name set above.
    EXPECT_EQ(opentxtfilename.utf8_string(), dir.File("Report.txt"));

    // After New the suggestion is gone.
    OnNewCommand(frame, editor, untitled);
    EXPECT_TRUE(SuggestedSaveName().empty());
}

TEST_F(DocumentOpen, EveryKindOpensThroughTheSameCommand) {
    WriteEpub(dir.File("book.epub"), {"<p>From the book.</p>"});
    WriteOdt(dir.File("letter.odt"), "<text:p>From the letter.</text:p>");
    WriteDocx(dir.File("memo.docx"), "<w:p><w:r><w:t>From the memo.</w:t></w:r></w:p>");
    // The upper-case extension checks that the kind is found regardless of case. The script's
    // content must not appear in the text.
    WriteTextFile(dir.File("page.HTML"), "<p>From the <b>page</b>.</p><script>x()</script>");
    WriteTextFile(dir.File("notes.md"), "From the *notes*.");
    WriteTextFile(dir.File("PLAIN.TXT"), "From the text.");
    struct Case {
        const char* name;
        const char* text;
        const char* suggested;  // empty: a text file keeps its own name
    } cases[] = {
        {"book.epub", "From the book.\n", "book.txt"},
        {"letter.odt", "From the letter.\n", "letter.txt"},
        {"memo.docx", "From the memo.\n", "memo.txt"},
        {"page.HTML", "From the page.\n", "page.txt"},
        {"notes.md", "From the notes.\n", "notes.txt"},
        {"PLAIN.TXT", "From the text.\n", ""},
    };
    for (const auto& c : cases) {
        // Starts each row from false, so a true afterwards comes from this open and not from the
        // row before.
        untitled = false;
        wxTEST_DIALOG(OnOpenCommand(frame, editor, untitled), OpenDialog(dir.File(c.name)));
        EXPECT_EQ(Text(), c.text) << c.name;
        // The last row also shows that opening a text file clears the suggestion "notes.txt" left
        // by the row before it.
        EXPECT_EQ(SuggestedSaveName().utf8_string(), c.suggested) << c.name;
        // A row with a suggested name is an import and becomes untitled: "book.txt" gives true,
        // and the empty string of PLAIN.TXT gives false.
        EXPECT_EQ(untitled, *c.suggested != '\0') << c.name;
    }
    EXPECT_EQ(opentxtfilename.utf8_string(), dir.File("PLAIN.TXT"));
}

TEST_F(DocumentOpen, DamagedOrEncryptedDocumentsExplainAndLeaveTheDocumentAlone) {
    editor->DocumentEnd();
    editor->AddText(" edited");
    opentxtfilename = "/earlier.txt";
    WriteTextFile(dir.File("broken.pdf"), "%PDF-1.4\nnot really\n");
    // The lengths are passed explicitly: 8 leading bytes and 504 zero bytes make a file of 512
    // bytes.
    WriteTextFile(dir.File("locked.docx"),
                  std::string("\xD0\xCF\x11\xE0\xA1\xB1\x1A\xE1", 8) + std::string(504, '\0'));
    struct Case {
        const char* name;
        ImportStatus status;
    } cases[] = {{"broken.pdf", ImportStatus::Damaged}, {"locked.docx", ImportStatus::Encrypted}};
    // The second row relies on the first having changed nothing: the text must still be modified
    // for the question about saving to appear again.
    for (const auto& c : cases) {
        const wxString message = wxString::FromUTF8(ImportFailureMessage(c.status, c.name));
        wxTEST_DIALOG(OnOpenCommand(frame, editor, untitled),
                      ExpectMessage("The file has been modified,do you want to save it?",
                                    "Parlance", wxYES_NO | wxCANCEL, wxID_NO),
                      OpenDialog(dir.File(c.name)),
                      ExpectMessage(message, "Parlance", wxOK, wxID_OK));
        EXPECT_EQ(Text(), "Welcome edited") << c.name;
        EXPECT_TRUE(editor->IsDocModified()) << c.name;
        EXPECT_FALSE(untitled) << c.name;
        EXPECT_EQ(opentxtfilename, "/earlier.txt") << c.name;
    }
}

TEST(ImportWithProgress, CancelStopsALongImportAndTheWindowsKeepRunning) {
    auto* frame = new wxFrame(nullptr, wxID_ANY, "owner");
    ShowLikeTheProgram(frame);
    int ticks = 0;
    bool clicked = false;
    wxTimer timer;
    // Counts event-loop turns while the import runs, and presses Cancel once the dialog shows.
    timer.Bind(wxEVT_TIMER, [&](wxTimerEvent&) {
        ++ticks;
        wxGenericProgressDialog* dialog = FindProgressDialog();
        // Waiting for the fifth tick, about 100 ms in, proves that events keep being handled while
        // the import is still at work.
        if (!dialog || clicked || ticks < 5) return;
        auto* cancel = dynamic_cast<wxButton*>(dialog->FindWindow(wxID_CANCEL));
        ASSERT_NE(cancel, nullptr);
        wxCommandEvent press(wxEVT_BUTTON, wxID_CANCEL);
        press.SetEventObject(cancel);
        cancel->ProcessWindowEvent(press);
        clicked = true;
    });
    timer.Start(20);
    // Atomic, so the work function may count on a different thread from the one that reads the
    // total.
    std::atomic<int> calls{0};
    const ImportResult result = ImportWithProgress(
        frame, "big.pdf",
        [&](const ImportProgress& progress) {
            ImportResult r;
            // Pages that never end until the user cancels; a hang bound stops the test instead.
            const auto give_up = std::chrono::steady_clock::now() + std::chrono::seconds(60);
            for (int page = 0; std::chrono::steady_clock::now() < give_up;
                 page = (page + 1) % 300) {
                ++calls;
                // Cancelling is cooperative: the callback returns false once the user has
                // cancelled, and the work has to notice this and return by itself.
                if (!progress(page, 300)) {
                    r.status = ImportStatus::Cancelled;
                    return r;
                }
                std::this_thread::sleep_for(std::chrono::milliseconds(1));
            }
            // Reached only when 60 seconds pass without a cancel.
            r.text = "never cancelled";
            return r;
        },
        0);
    timer.Stop();
    EXPECT_TRUE(clicked);
    EXPECT_EQ(result.status, ImportStatus::Cancelled);
    EXPECT_GE(ticks, 5);
    EXPECT_GT(calls.load(), 0);
    DestroyAndWait(frame);
}
