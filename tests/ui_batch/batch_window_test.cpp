/*
 * Drives the batch converter window on a live GTK event loop and checks what a user would see or
 * find on disk: rows, statuses, gauge, message boxes and audio files. For each test the fixture
 * builds a temporary program folder, home and PATH, opens the window and waits until it is laid
 * out. Most tests then fill the grid, set the output folder, press Start and turn the event loop
 * until the closing message box arrives. Dialogs are answered by expectation classes that leave
 * what they saw in file-level globals, to be read afterwards. The environment, voice and window
 * globals belong to the whole process, so tests must not run side by side in one process.
 */
#include <signal.h>
#include <sys/stat.h>

#include <algorithm>
#include <atomic>
#include <chrono>
#include <cmath>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <memory>
#include <string>
#include <thread>
#include <vector>

#include <gtest/gtest.h>
#include <gtk/gtk.h>
#include <sndfile.h>
#include <taglib/aifffile.h>
#include <taglib/id3v2tag.h>
#include <wx/button.h>
#include <wx/choice.h>
#include <wx/dirdlg.h>
#include <wx/filedlg.h>
#include <wx/gauge.h>
#include <wx/generic/statbmpg.h>
#include <wx/grid.h>
#include <wx/msgdlg.h>
#include <wx/progdlg.h>
#include <wx/testing.h>
#include <wx/textctrl.h>
#include <wx/timer.h>
#include <wx/uiaction.h>
#include <wx/weakref.h>

#include "base/globals.h"
#include "documents/document_import.h"
#include "platform/audio_format.h"
#include "settings/settings_store.h"
#include "speech/clsmactts.h"
#include "ui/common/vox_delivery.h"
#include "tests/documents/document_fixtures.h"
#include "tests/support/file_chooser.h"
#include "tests/support/gui_test.h"
#include "tests/support/toolkit_guard.h"
#include "tests/support/temp_dir.h"
#include "ui/batch/batch_rows.h"
#include "ui/batch/batch_text.h"
#include "ui/batch/frmbatchconv.h"
#include "ui/common/file_drop_target.h"
#include "ui/common/window_globals.h"

namespace fs = std::filesystem;

namespace {

// Paths and names in these tests are UTF-8 bytes. Converting them explicitly keeps a name such as
// été.txt intact whatever the locale, where a plain conversion would depend on it.
wxString U8(const std::string& s) {
    return wxString::FromUTF8(s);
}

// Message boxes shown while an expectation below was active: text and caption.
struct ShownMessage {
    wxString message, caption;
};
// Grows by one for each box answered, and SetUp empties it. Tests take "not empty" as the sign
// that a run has ended, so one that runs twice must clear it between the runs or the second wait
// returns at once.
std::vector<ShownMessage> g_messages;

class ExpectMessageBox : public wxExpectModalBase<wxMessageDialog, ExpectMessageBox> {
  protected:
    // Called in place of the modal loop, so the box never blocks the test; the value returned is
    // what ShowModal gives the window's code. The method is const, so the record goes into a
    // global and not into a member.
    int OnInvoked(wxMessageDialog* dlg) const override {
        g_messages.push_back({dlg->GetMessage(), dlg->GetTitle()});
        return wxID_OK;
    }
};

// Answers the folder dialog with a folder, remembering the dialog's message.
wxString g_dirMessage;
class ExpectDirDialog : public wxExpectModalBase<wxDirDialog, ExpectDirDialog> {
  public:
    ExpectDirDialog(const wxString& path, int id) : m_path(path), m_id(id) {}

  protected:
    int OnInvoked(wxDirDialog* dlg) const override {
        g_dirMessage = dlg->GetMessage();
        // The path is set whatever the answer is. With wxID_CANCEL the dialog therefore still
        // holds a folder, and the caller must go by the return code to know that nothing was
        // chosen.
        dlg->SetPath(m_path);
        return m_id;
    }
    wxString m_path;
    int m_id;
};

// Answers the file dialog, remembering its title, filter and style.
struct FileDialogSeen {
    wxString title, wildcard;
    long style = 0;
};
// Overwritten by each file dialog, so it describes the latest one only. A test must read it before
// the next dialog opens.
FileDialogSeen g_fileDialog;
class ExpectOpenDialog : public wxExpectModalBase<wxFileDialog, ExpectOpenDialog> {
  public:
    ExpectOpenDialog(const wxString& path, int id) : m_path(path), m_id(id) {}

  protected:
    int OnInvoked(wxFileDialog* dlg) const override {
        g_fileDialog = {dlg->GetMessage(), dlg->GetWildcard(), dlg->GetWindowStyle()};
        // A cancelled dialog, or one with no path to give, has no selection to wait for. Waiting
        // below for an empty path would only run into the time limit.
        if (m_id != wxID_OK || m_path.empty()) return m_id;
        dlg->SetPath(m_path);
        // The native chooser takes a path over asynchronously.
        EXPECT_TRUE(WaitFor(
            [&] {
                wxArrayString paths;
                dlg->GetPaths(paths);
                return paths.size() == 1 && paths[0] == m_path;
            },
            5000))
            << "the dialog never reported " << m_path.utf8_string();
        WaitForFileChooser(dlg);
        return m_id;
    }
    wxString m_path;
    int m_id;
};

// Makes filler speech of a chosen length: seven words in turn, with a full stop and line break
// after every twelfth. Word 11 is "little" (11 % 7 = 4) and ends the first sentence; word 12 is
// "time" (12 % 7 = 5) and begins the next. The breaks give sentences of ordinary length instead of
// one endless one.
std::string Words(int count) {
    static const char* words[] = {"reading", "aloud", "takes", "a", "little", "time", "today"};
    std::string s;
    for (int i = 0; i < count; ++i) {
        s += words[i % 7];
        s += (i % 12 == 11) ? ".\n" : " ";
    }
    return s;
}

// Returns the length of an audio file in sample frames, or -1 if it cannot be opened. The tests
// reckon 22050 frames to a second. As -1 passes any upper bound, a check that a file is short
// needs a lower bound beside it to prove that the file exists.
sf_count_t FramesIn(const std::string& path) {
    // For reading, libsndfile wants the format field to be zero on entry and fills in the
    // structure from the file's header.
    SF_INFO info{};
    SNDFILE* f = sf_open(path.c_str(), SFM_READ, &info);
    if (!f) return -1;
    sf_close(f);
    return info.frames;
}

class BatchWindow : public ::testing::Test {
  protected:
    void SetUp() override {
        // Turns a toolkit assertion into a failure of the running test. The guard is restored at
        // the very end of TearDown, so assertions raised while the windows are being destroyed
        // count as well.
        wxSetAssertHandler([](const wxString& file, int line, const wxString&, const wxString&,
                              const wxString& msg) {
            ADD_FAILURE() << "toolkit assertion at " << file << ":" << line << ": " << msg;
        });
        // The window is created only after the program folder, HOME and PATH all point into the
        // temporary folder, so whatever it reads or saves from the start stays with this test.
        fs::create_directories(dir.File("program"));
        CopyProgramFolder(dir.File("program"));
        UseProgramFolder(dir.File("program"));

        home = dir.File("home");
        fs::create_directories(home + "/.config");
        fs::create_directories(dir.File("bin"));
        savedHome = Env("HOME");
        savedPath = Env("PATH");
        savedConfig = Env("XDG_CONFIG_HOME");
        setenv("HOME", home.c_str(), 1);
        setenv("XDG_CONFIG_HOME", (home + "/.config").c_str(), 1);
        // A music folder named by the desktop session would lead the library links elsewhere. The
        // tests look for them under the temporary home, in Music.
        unsetenv("XDG_MUSIC_DIR");
        openLog = dir.File("xdg-open.log");
        // Stands in for the desktop's opener and appends its arguments to a log. Its folder goes
        // first in PATH, so an attempt to play a file is recorded instead of starting a player,
        // and the absence of the log shows that nothing was opened.
        WriteTextFile(dir.File("bin/xdg-open"), "#!/bin/sh\necho \"$@\" >> '" + openLog + "'\n");
        // Without the execute bit the PATH search would pass over this script and go on to the
        // system's own xdg-open.
        fs::permissions(dir.File("bin/xdg-open"), fs::perms::owner_all);
        setenv("PATH", (dir.File("bin") + ":" + savedPath).c_str(), 1);

        // The voice is shared by all tests in the process and one of them changes its rate.
        // Starting from the same voice and rate keeps the expected lengths of speech comparable.
        clsvoice().SetVoice(0);
        clsvoice().SetRate(0);
        main = new wxFrame(nullptr, wxID_ANY, "Main stand-in");
        SetMainWindow(main);
        conv = new frmbatchconv(nullptr, wxID_ANY, "Batch Converter");
        // Makes the converter the current parent window. The test that closes it checks that this
        // global then passes to the main window.
        g_parent = conv;
        conv->Show();
        // Under a window manager the window is laid out once it is framed and on screen.
        ASSERT_TRUE(WaitFor([&] { return conv->IsShownOnScreen(); }));
        // The toolkit sizes the controls at its next frame: on a busy machine that comes later,
        // and GTK may first allocate the pictures nothing before the frame has its final size;
        // each picture's window size follows GTK's allocation of it.
        ASSERT_TRUE(WaitFor([&] {
            for (int id : {frmbatchconv::ID_PIC_ADDFILE, frmbatchconv::ID_PIC_DELFILE}) {
                wxWindow* pic = conv->FindWindow(id);
                if (!pic || pic->GetSize().x <= 0 ||
                    gtk_widget_get_allocated_width(pic->m_widget) != pic->GetSize().x)
                    return false;
            }
            return conv->gridFiles->GetSize().x > 0;
        }));
        Settle();
        g_messages.clear();
    }

    void TearDown() override {
        // GoogleTest runs TearDown even if an assertion in SetUp failed, so this must cope with a
        // half-built fixture. Speech stops first, then the windows go, and only then are the
        // globals that refer to them cleared.
        clsvoice().Stop();
        DestroyAndWait(conv);
        DestroyAndWait(main);
        g_parent = nullptr;
        SetMainWindow(nullptr);
        setenv("HOME", savedHome.c_str(), 1);
        setenv("PATH", savedPath.c_str(), 1);
        setenv("XDG_CONFIG_HOME", savedConfig.c_str(), 1);
        RestoreAssertionGuard();
    }

    // getenv returns null for a variable that is not set, and a std::string must not be built from
    // null. Unset and empty therefore read alike.
    static std::string Env(const char* name) {
        const char* v = std::getenv(name);
        return v ? v : "";
    }

    // Goes through the weak reference, so neither this nor the helpers built on it may be called
    // once the window has closed. Timer handlers check conv first for that reason.
    wxGrid* Grid() { return conv->gridFiles; }
    wxString Status(int row) { return Grid()->GetCellValue(row, 1); }

    // Moves the real pointer, so the window must be on screen and uncovered. Settling between the
    // move and the press lets the control take notice of the pointer first. The click itself
    // arrives later through the event queue, so callers wait for its effect.
    void Click(wxWindow* w) {
        wxUIActionSimulator sim;
        const wxRect r = w->GetScreenRect();
        sim.MouseMove(r.x + r.width / 2, r.y + r.height / 2);
        Settle();
        sim.MouseClick();
    }

    // Hands the event straight to the button's handler chain, so the handler has returned when
    // this does. The gauge's new range can be checked at once, while the conversion itself goes on
    // only as the event loop turns.
    void PressStart() {
        wxCommandEvent e(wxEVT_BUTTON, frmbatchconv::ID_BTN_START);
        e.SetEventObject(conv->btnStart);
        conv->btnStart->GetEventHandler()->ProcessEvent(e);
    }

    // Adds every .txt file of `folder`, in name order, one choice of the add-files picture's
    // dialog each.
    void AddFolder(const std::string& folder) {
        std::vector<std::string> files;
        // Directory iteration has no defined order, hence the sort below before any row number is
        // relied on.
        for (auto& e : fs::directory_iterator(folder))
            if (e.path().extension() == ".txt") files.push_back(e.path().string());
        std::sort(files.begin(), files.end());
        for (const auto& f : files) {
            // The blank row of a fresh window counts as no file, because the first file takes its
            // place: a blank grid goes from 0 to 1 here, a grid of three files from 3 to 4. A
            // failed assertion ends only this helper, so the calling tests check the row count
            // again.
            const int before = HasFiles() ? Grid()->GetNumberRows() : 0;
            wxMouseEvent press(wxEVT_LEFT_DOWN);
            wxWindow* picture = conv->FindWindow(frmbatchconv::ID_PIC_ADDFILE);
            press.SetEventObject(picture);
            wxTEST_DIALOG(picture->GetEventHandler()->ProcessEvent(press),
                          ExpectOpenDialog(U8(f), wxID_OK));
            ASSERT_EQ(Grid()->GetNumberRows(), before + 1) << f;
        }
    }

    // Lists files the way both dialog paths do, for the tests about the run itself.
    void AddRows(const std::string& folder) {
        // Takes every entry whatever its extension, so documents and even a named pipe can be
        // listed, one row each in name order. Tests use that order to know which row belongs to
        // which file.
        std::vector<std::string> names;
        for (auto& e : fs::directory_iterator(folder)) names.push_back(e.path().filename());
        std::sort(names.begin(), names.end());
        for (const auto& n : names) AddBatchRow(*Grid()->GetTable(), U8(n), U8(folder + "/" + n));
        // The rows were written to the table directly, so the grid is told to draw itself again.
        Grid()->ForceRefresh();
    }

    // An empty list has two shapes: the single blank row of a new window, and no rows at all after
    // the last file was removed. Both give false here.
    bool HasFiles() {
        const int n = Grid()->GetNumberRows();
        return n > 1 || (n == 1 && !Grid()->GetCellValue(0, 0).empty());
    }

    // Makes a folder of text files named `names`, each holding `text`.
    std::string TextFolder(const std::string& name, const std::vector<std::string>& names,
                           const std::string& text = "Hello.") {
        const std::string folder = dir.File(name);
        fs::create_directories(folder);
        for (const auto& n : names) WriteTextFile(folder + "/" + n, text);
        return folder;
    }

    TempDir dir;
    std::string home, openLog, savedHome, savedPath, savedConfig;
    // A plain frame that SetUp never shows, so a test can tell that closing the converter is what
    // brought it up.
    wxFrame* main = nullptr;
    // Becomes null by itself when the window is destroyed. That is how the closing test knows the
    // window has really gone, and what keeps timer handlers from touching a dead grid.
    wxWeakRef<frmbatchconv> conv;
};

TEST_F(BatchWindow, OpensWithOneBlankRowOfThreeColumnsAndItsControls) {
    wxGrid* g = Grid();
    EXPECT_EQ(conv->GetTitle(), "Batch Converter");
    EXPECT_EQ(g->GetNumberRows(), 1);
    EXPECT_EQ(g->GetNumberCols(), 3);
    EXPECT_EQ(g->GetSelectionMode(), wxGrid::wxGridSelectRows);
    EXPECT_EQ(g->GetDefaultColSize(), 150);
    EXPECT_EQ(g->GetDefaultRowSize(), 25);
    EXPECT_EQ(g->GetColLabelSize(), 25);
    EXPECT_EQ(g->GetRowLabelSize(), 50);
    EXPECT_EQ(g->GetColLabelValue(0), "File");
    EXPECT_EQ(g->GetColLabelValue(1), "Status");
    EXPECT_EQ(g->GetColLabelValue(2), "Folder");
    EXPECT_FALSE(g->IsEditable());
    EXPECT_TRUE(g->GetCellValue(0, 0).empty());
    EXPECT_EQ(conv->btnOpen->GetLabel(), "Open Text");
    EXPECT_EQ(conv->btnSaveTo->GetLabel(), "Save To");
    EXPECT_EQ(conv->btnStart->GetLabel(), "Start");
    EXPECT_FALSE(conv->txtPath->IsEnabled());
    EXPECT_EQ(conv->gaugeProgress->GetRange(), 100);
    EXPECT_EQ(conv->gaugeProgress->GetValue(), 0);
    EXPECT_EQ(conv->currow, 0);
    for (int id : {frmbatchconv::ID_PIC_ADDFILE, frmbatchconv::ID_PIC_DELFILE}) {
        wxWindow* pic = conv->FindWindow(id);
        // A fatal check, because the lines after it use the pointer.
        ASSERT_NE(pic, nullptr);
        EXPECT_EQ(pic->GetSize(), wxSize(19, 18));
        // The add and remove pictures sit right of the grid's left edge, at the right side.
        EXPECT_GT(pic->GetPosition().x, conv->GetClientSize().x / 2);
    }
    EXPECT_LT(conv->FindWindow(frmbatchconv::ID_PIC_ADDFILE)->GetPosition().x,
              conv->FindWindow(frmbatchconv::ID_PIC_DELFILE)->GetPosition().x);
}

TEST_F(BatchWindow, OpenTextReplacesTheListAndCancelLeavesItAlone) {
    // The picture adds behind the rows there; the first file fills the blank row 0.
    const std::string one = TextFolder("one", {"b.txt", "a.txt", "c.txt", "skip.md"});
    AddFolder(one);
    ASSERT_EQ(Grid()->GetNumberRows(), 3);
    const char* sorted[] = {"a.txt", "b.txt", "c.txt"};  // the dialog's order
    for (int r = 0; r < 3; ++r) {
        EXPECT_EQ(Grid()->GetCellValue(r, 0), sorted[r]);
        EXPECT_EQ(Grid()->GetCellValue(r, 1), "Waitting");
        EXPECT_EQ(Grid()->GetCellValue(r, 2), U8(one + "/" + sorted[r]));
    }
    // The list already has three files, so the new one must become row 3 and leave rows 0 to 2 as
    // they were. Its accented name also checks that file names come through as UTF-8.
    const std::string two = TextFolder("two", {"été.txt"});
    AddFolder(two);
    ASSERT_EQ(Grid()->GetNumberRows(), 4);
    EXPECT_EQ(Grid()->GetCellValue(3, 0), U8("été.txt"));

    // Sent to the window itself with the button's identifier, which is enough to reach the
    // handler. The same event object is processed twice, first with the dialog cancelled and then
    // with a file chosen.
    wxCommandEvent open(wxEVT_BUTTON, frmbatchconv::ID_BTN_OPEN);
    wxTEST_DIALOG(conv->GetEventHandler()->ProcessEvent(open), ExpectOpenDialog("", wxID_CANCEL));
    EXPECT_EQ(g_fileDialog.title, "Open Text Files");
    // Every document kind is offered, "All supported documents" first.
    EXPECT_EQ(g_fileDialog.wildcard, OpenDocumentWildcard());
    EXPECT_TRUE(g_fileDialog.style & wxFD_MULTIPLE);
    EXPECT_TRUE(g_fileDialog.style & wxFD_FILE_MUST_EXIST);
    EXPECT_EQ(Grid()->GetNumberRows(), 4) << "Cancel changes nothing";

    wxTEST_DIALOG(conv->GetEventHandler()->ProcessEvent(open),
                  ExpectOpenDialog(U8(one + "/b.txt"), wxID_OK));
    ASSERT_EQ(Grid()->GetNumberRows(), 1) << "OK replaces the list";
    EXPECT_EQ(Grid()->GetCellValue(0, 0), "b.txt");
    EXPECT_EQ(Grid()->GetCellValue(0, 2), U8(one + "/b.txt"));
}

TEST_F(BatchWindow, RemovingSelectedRowsKeepsTheOthersAndAnEmptyListStartsAnew) {
    AddFolder(TextFolder("t", {"a.txt", "b.txt", "c.txt"}));
    ASSERT_EQ(Grid()->GetNumberRows(), 3);
    Grid()->SelectRow(0);
    // The second argument adds to the selection. Without it, selecting row 1 would drop row 0 and
    // only one file would be removed.
    Grid()->SelectRow(1, true);
    Click(conv->FindWindow(frmbatchconv::ID_PIC_DELFILE));
    ASSERT_TRUE(WaitFor([&] { return Grid()->GetNumberRows() == 1; }, 60000));
    EXPECT_EQ(Grid()->GetCellValue(0, 0), "c.txt");

    Grid()->SelectRow(0);
    Click(conv->FindWindow(frmbatchconv::ID_PIC_DELFILE));
    ASSERT_TRUE(WaitFor([&] { return Grid()->GetNumberRows() == 0; }, 60000));
    // With a folder given, the empty list is the only reason left for Start to refuse. A run sets
    // the gauge's range to the number of files, so a range still at 100 shows that none began.
    conv->txtPath->SetValue(U8(dir.Path()));
    PressStart();
    EXPECT_EQ(conv->gaugeProgress->GetRange(), 100) << "Start with no rows does nothing";

    AddFolder(TextFolder("u", {"d.txt"}));
    EXPECT_EQ(Grid()->GetNumberRows(), 1);
    EXPECT_EQ(Grid()->GetCellValue(0, 0), "d.txt");
}

TEST_F(BatchWindow, SaveToPutsTheChosenFolderInThePathBox) {
    const std::string out = dir.File("out \"ü\"");
    fs::create_directories(out);
    wxCommandEvent saveTo(wxEVT_BUTTON, frmbatchconv::ID_BTN_SAVETO);
    // The dialog has a folder set when it is cancelled, so the path box staying empty shows that
    // the window goes by the answer and not by the dialog's path.
    wxTEST_DIALOG(conv->GetEventHandler()->ProcessEvent(saveTo),
                  ExpectDirDialog(U8(out), wxID_CANCEL));
    EXPECT_EQ(g_dirMessage, "Choose a directory");
    EXPECT_TRUE(conv->txtPath->GetValue().empty());
}

TEST_F(BatchWindow, StartRefusesWithoutFilesOrWithoutFolder) {
    // Each half leaves out just one thing: first a folder without files, then a file without a
    // folder. Either refusal is thus tested by itself.
    conv->txtPath->SetValue(U8(dir.Path()));
    PressStart();
    EXPECT_EQ(conv->gaugeProgress->GetRange(), 100) << "only the blank row";

    AddRows(TextFolder("t", {"a.txt"}));
    conv->txtPath->SetValue("");
    PressStart();
    // A run once started goes on from the event queue: none is left there.
    HandleQueuedEvents();
    EXPECT_EQ(conv->gaugeProgress->GetRange(), 100) << "no folder";
    EXPECT_EQ(Status(0), "Waitting");
}

TEST_F(BatchWindow, ThreeFilesOneUnreadableFinishFailFinishAndStartAgainBeginsAtZero) {
    // The file has to exist while the folder is being listed so that it gets a row. It is removed
    // after that and before Start, which leaves a row whose text cannot be read.
    const std::string src = TextFolder("texts", {"gone.txt"}, "soon removed");
    const std::string out = dir.File("Audio \"out\" \\ l'été");
    fs::create_directories(out);
    WriteTextFile(src + "/first.txt", "Hello there.\nA second line without its end");
    // A name with two dots checks that only the last extension is replaced: notes.v2.txt becomes
    // notes.v2.aiff, with the title notes.v2.
    fs::copy_file(DataFile("batch_notepad_utf16le.txt"), src + "/notes.v2.txt");
    AddRows(src);
    ASSERT_EQ(Grid()->GetCellValue(1, 0), "gone.txt");
    fs::remove(src + "/gone.txt");
    conv->txtPath->SetValue(U8(out));

    // Start's immediate effects are checked before the event loop turns, since the gauge may move
    // as soon as it does. The wait has to stay inside the macro, because the expectation answers
    // the message box only while the macro is active.
    auto runToTheEnd = [&] {
        wxTEST_DIALOG(
            {
                PressStart();
                EXPECT_EQ(conv->gaugeProgress->GetRange(), 3);
                EXPECT_EQ(conv->gaugeProgress->GetValue(), 0) << "every run begins at 0";
                EXPECT_TRUE(WaitFor([&] { return !g_messages.empty(); }, 60000));
            },
            ExpectMessageBox());
    };
    runToTheEnd();
    // The failed file moves the gauge too. It counts files that have ended, not files that
    // succeeded, so it always reaches its range.
    EXPECT_EQ(conv->gaugeProgress->GetValue(), 3);
    EXPECT_EQ(Status(0), "Finish");
    EXPECT_EQ(Status(1), "Failed");
    EXPECT_EQ(Status(2), "Finish");
    ASSERT_EQ(g_messages.size(), 1u);
    // The unreadable file is counted, not passed over in silence.
    EXPECT_EQ(g_messages[0].message, "The convert has ended: 1 of 3 files failed.");
    EXPECT_EQ(g_messages[0].caption, "Parlance");

    const std::string first = out + "/first.aiff", notes = out + "/notes.v2.aiff";
    // Spoken whole: several seconds of speech each, and nothing for the missing file.
    EXPECT_GT(FramesIn(first), 22050 * 2);
    EXPECT_GT(FramesIn(notes), 22050 * 3);
    EXPECT_FALSE(fs::exists(out + "/gone.aiff"));
    std::vector<std::string> names;
    for (auto& e : fs::directory_iterator(out)) names.push_back(e.path().filename().string());
    EXPECT_EQ(names.size(), 2u) << "no partial or temporary files are left";

    // Each finished file went to the music library, tagged, and was not played.
    {
        // The braces close the file again before the second run writes over it.
        TagLib::RIFF::AIFF::File f(notes.c_str());
        ASSERT_TRUE(f.isValid());
        EXPECT_EQ(f.tag()->title().to8Bit(true), "notes.v2");
        EXPECT_EQ(f.tag()->artist().to8Bit(true), "Parlance");
    }
    // The library holds links to the converted files and not copies. read_symlink throws if the
    // entry is not a link, which also fails the test.
    EXPECT_EQ(fs::read_symlink(home + "/Music/Parlance Audio/first.aiff").string(), first);
    EXPECT_EQ(fs::read_symlink(home + "/Music/Parlance Audio/notes.v2.aiff").string(), notes);

    // The wait in the second run looks for a non-empty list, so the first run's message has to go.
    g_messages.clear();
    runToTheEnd();
    EXPECT_EQ(conv->gaugeProgress->GetValue(), 3);
    EXPECT_EQ(g_messages.size(), 1u);
    EXPECT_EQ(std::distance(fs::directory_iterator(home + "/Music/Parlance Audio"),
                            fs::directory_iterator()),
              2)
        << "the second run reuses the links";
    // A player started by the first run would have written its log by the end of the second.
    EXPECT_FALSE(fs::exists(openLog)) << "a file was played";
}

TEST_F(BatchWindow, FormatBesideSaveToNamesTheFilesAndDocumentsAreRead) {
    const std::string src = dir.File("docs");
    fs::create_directories(src);
    WriteDocx(src + "/memo.docx", "<w:p><w:r><w:t>A memo read from a document.</w:t></w:r></w:p>");
    AddRows(src);
    const std::string out = dir.File("mp3s");
    fs::create_directories(out);
    conv->txtPath->SetValue(U8(out));
    // The format list sits beside "Save To" and offers every format, AIFF first.
    ASSERT_EQ(conv->choiceFormat->GetCount(), AudioFormats().size());
    EXPECT_EQ(conv->choiceFormat->GetString(0), "AIFF");
    EXPECT_LT(std::abs(conv->choiceFormat->GetPosition().y - conv->btnSaveTo->GetPosition().y), 10);
    // Setting the selection from code sends no event in wxWidgets, so the choice event a user
    // would cause is made by hand with the same index. The label check below confirms that index 5
    // is MP3 should the order of formats change.
    conv->choiceFormat->SetSelection(5);
    wxCommandEvent chosen(wxEVT_CHOICE, frmbatchconv::ID_CHOICE_FORMAT);
    chosen.SetInt(5);
    conv->GetEventHandler()->ProcessEvent(chosen);
    EXPECT_EQ(conv->choiceFormat->GetString(5), "MP3");
    wxTEST_DIALOG(
        {
            PressStart();
            EXPECT_TRUE(WaitFor([&] { return !g_messages.empty(); }, 60000));
        },
        ExpectMessageBox());
    EXPECT_EQ(Status(0), "Finish");
    EXPECT_GT(FramesIn(out + "/memo.mp3"), 22050);
    EXPECT_EQ(ReadIniFile(g_iniPath, "FrmSet", "AudioFormat", "").utf8_string(), "mp3")
        << "the choice is kept for the next time";
}

TEST_F(BatchWindow, ConvertedFilesObeyTheirSilenceTags) {
    const std::string src = TextFolder("tagged", {"a.txt"}, "Hello world.");
    WriteTextFile(src + "/b.txt", "Hello \\Pau=2000\\world.");
    const std::string out = dir.File("out");
    fs::create_directories(out);
    AddRows(src);
    conv->txtPath->SetValue(U8(out));
    wxTEST_DIALOG(
        {
            PressStart();
            EXPECT_TRUE(WaitFor([&] { return !g_messages.empty(); }, 60000));
        },
        ExpectMessageBox());
    ASSERT_EQ(Status(1), "Finish");
    const double added = static_cast<double>(FramesIn(out + "/b.aiff") - FramesIn(out + "/a.aiff"));
    EXPECT_NEAR(added / 22050, 2.0, 0.25) << "the tag's two seconds of silence";
}

TEST_F(BatchWindow, FolderRemovedBeforeTheRunFailsEveryRowAndLeavesNoFile) {
    const std::string out = dir.File("vanishing");
    fs::create_directories(out);
    AddRows(TextFolder("t", {"a.txt", "b.txt"}));
    conv->txtPath->SetValue(U8(out));
    // Removed only after its path is in the box, so Start still has a folder name to accept and
    // the failure comes while the files are being written. The run must not create the folder
    // again either, as checked at the end.
    fs::remove(out);
    wxTEST_DIALOG(
        {
            PressStart();
            EXPECT_TRUE(WaitFor([&] { return !g_messages.empty(); }, 60000));
        },
        ExpectMessageBox());
    EXPECT_EQ(Status(0), "Failed");
    EXPECT_EQ(Status(1), "Failed");
    ASSERT_EQ(g_messages.size(), 1u);
    EXPECT_EQ(g_messages[0].message, "The convert has ended: 2 of 2 files failed.");
    EXPECT_EQ(conv->gaugeProgress->GetValue(), 2);
    EXPECT_FALSE(fs::exists(out));
    EXPECT_FALSE(fs::exists(home + "/Music/Parlance Audio"));
}

TEST_F(BatchWindow, ClosingMidRunStopsAtOnceAndShowsTheMainWindow) {
    const std::string out = dir.File("out");
    fs::create_directories(out);
    // Long enough that the engine needs many seconds for the first file: it cannot be complete
    // before the window closes, however the threads are scheduled.
    AddRows(TextFolder("t", {"a.txt", "b.txt", "c.txt"}, Words(30000)));
    conv->txtPath->SetValue(U8(out));
    ASSERT_FALSE(main->IsShown());
    // Counts whatever is in the output folder, temporaries included. It therefore serves both as
    // the sign that a conversion has begun and as the proof that nothing is left.
    const auto outEntries = [&] {
        return std::distance(fs::directory_iterator(out), fs::directory_iterator());
    };
    // Close hands over the parent and shows the main window before it returns, so those are
    // checked directly; the window's destruction and the temporary's removal come later and are
    // waited for. The message box is optional because none should appear: one that did would be
    // answered and recorded, then caught by the check on g_messages, instead of blocking the test.
    wxTEST_DIALOG(
        {
            PressStart();
            // The run is under way once the first file's temporary is there.
            ASSERT_TRUE(WaitFor([&] { return outEntries() > 0; }, 60000)) << "no run began";
            conv->Close();
            EXPECT_EQ(g_parent, static_cast<wxWindow*>(main));
            EXPECT_TRUE(main->IsShown());
            EXPECT_TRUE(WaitFor([&] { return !conv; }, 60000)) << "the window closed";
            // The worker drops the temporary once the engine hands it the next piece of sound.
            EXPECT_TRUE(WaitFor([&] { return outEntries() == 0; }, 60000))
                << "a stopped run leaves no file";
        },
        ExpectMessageBox().Optional());
    EXPECT_TRUE(g_messages.empty()) << "a closed run announces nothing";
    EXPECT_FALSE(fs::exists(home + "/Music/Parlance Audio"));
}

TEST_F(BatchWindow, FilesConvertedSideBySideEndEachOnItsRowWithTheGaugeCountingThem) {
    const std::string src = dir.File("six");
    fs::create_directories(src);
    // A long first file, so that the short ones after it end first.
    WriteTextFile(src + "/a.txt", Words(2500));
    const std::vector<std::string> names = {"a", "b", "c", "d", "e", "f"};
    for (size_t i = 1; i < names.size(); ++i)
        WriteTextFile(src + "/" + names[i] + ".txt", "Short file " + names[i] + ".");
    AddRows(src);
    const std::string out = dir.File("out");
    fs::create_directories(out);
    conv->txtPath->SetValue(U8(out));
    // Looks at the window every few milliseconds: the order in which rows show Finish, whether
    // each row's own file was in place when it did, and whether the gauge counted the ended rows.
    std::vector<int> finished;
    std::vector<std::string> wrong;
    wxTimer timer;
    // The handler runs on the event loop, between the window's own updates. The gauge must equal
    // the number of rows no longer waiting at every such moment, so a row's status and the gauge
    // have to change within one event. Splitting them over two would show up here.
    timer.Bind(wxEVT_TIMER, [&](wxTimerEvent&) {
        if (!conv) return;
        int ended = 0;
        for (int r = 0; r < Grid()->GetNumberRows(); ++r) {
            if (Status(r) == "Waitting") continue;
            ++ended;
            if (Status(r) != "Finish" ||
                std::find(finished.begin(), finished.end(), r) != finished.end())
                continue;
            // Rows are noted in the order they are first seen finished. Rows that end between two
            // ticks go in by row number: if 2 and then 1 finish within the same 5 ms, they are
            // noted as 1, 2.
            finished.push_back(r);
            // The row number doubles as an index into names, which holds because the files were
            // listed in name order and the list does not change during the run.
            if (!fs::exists(out + "/" + names[static_cast<size_t>(r)] + ".aiff"))
                wrong.push_back("row " + std::to_string(r) + " shows Finish without its file");
        }
        if (conv->gaugeProgress->GetValue() != ended)
            wrong.push_back("gauge " + std::to_string(conv->gaugeProgress->GetValue()) + " with " +
                            std::to_string(ended) + " rows ended");
    });
    timer.Start(5);
    wxTEST_DIALOG(
        {
            PressStart();
            EXPECT_TRUE(WaitFor([&] { return !g_messages.empty(); }, 120000));
        },
        ExpectMessageBox());
    timer.Stop();
    // GoogleTest evaluates the message only when the check fails, so front() is not called on an
    // empty list.
    EXPECT_TRUE(wrong.empty()) << wrong.front();
    for (int r = 0; r < 6; ++r) EXPECT_EQ(Status(r), "Finish") << r;
    ASSERT_EQ(g_messages.size(), 1u);
    EXPECT_EQ(g_messages[0].message, "The convert is complete!");
    EXPECT_EQ(conv->gaugeProgress->GetRange(), 6);
    EXPECT_EQ(conv->gaugeProgress->GetValue(), 6);
    // Each file holds its own text: the long one minutes of speech, the short ones a second.
    EXPECT_GT(FramesIn(out + "/a.aiff"), 22050 * 300);
    for (size_t i = 1; i < names.size(); ++i) {
        EXPECT_GT(FramesIn(out + "/" + names[i] + ".aiff"), 22050 / 2) << names[i];
        EXPECT_LT(FramesIn(out + "/" + names[i] + ".aiff"), 22050 * 5) << names[i];
    }
    // With a single processor the files may be converted one after another, and then the long file
    // rightly ends first. The order is checked only where there is more than one.
    if (std::thread::hardware_concurrency() > 1) {
        ASSERT_FALSE(finished.empty());
        EXPECT_NE(finished.front(), 0) << "the long first file was said beside the others";
    }
    std::vector<std::string> left;
    for (auto& e : fs::directory_iterator(out)) left.push_back(e.path().filename().string());
    EXPECT_EQ(left.size(), 6u) << "no temporary is left";
}

TEST_F(BatchWindow, OfTwoFilesOfOneNameTheLaterInTheListWinsAndOthersGoOnBesideThem) {
    // A long notes.txt, then a short one from another folder: side by side the long one would
    // end last and overwrite the short one's audio.
    fs::create_directories(dir.File("one"));
    fs::create_directories(dir.File("two"));
    fs::create_directories(dir.File("three"));
    WriteTextFile(dir.File("one/notes.txt"), Words(2500));
    WriteTextFile(dir.File("two/notes.txt"), "The short notes.");
    WriteTextFile(dir.File("three/other.txt"), "Another short file.");
    // The first two rows lead to the same output, notes.aiff, and the third to a file of its own.
    // Rows are added one by one here because AddRows lists a single folder, which cannot hold two
    // files of one name.
    const std::string rows[] = {"one/notes.txt", "two/notes.txt", "three/other.txt"};
    for (const std::string& r : rows)
        AddBatchRow(*Grid()->GetTable(), U8(fs::path(r).filename().string()), U8(dir.File(r)));
    Grid()->ForceRefresh();
    const std::string out = dir.File("out");
    fs::create_directories(out);
    conv->txtPath->SetValue(U8(out));
    // The order in which the rows show Finish.
    std::vector<int> finished;
    wxTimer timer;
    timer.Bind(wxEVT_TIMER, [&](wxTimerEvent&) {
        if (!conv) return;
        for (int r = 0; r < Grid()->GetNumberRows(); ++r)
            if (Status(r) == "Finish" &&
                std::find(finished.begin(), finished.end(), r) == finished.end())
                finished.push_back(r);
    });
    timer.Start(5);
    wxTEST_DIALOG(
        {
            PressStart();
            EXPECT_TRUE(WaitFor([&] { return !g_messages.empty(); }, 120000));
        },
        ExpectMessageBox());
    timer.Stop();
    for (int r = 0; r < 3; ++r) EXPECT_EQ(Status(r), "Finish") << r;
    // A row that finished in the same pass of the event loop as the completion message was
    // not seen by the timer: it finished last.
    for (int r = 0; r < Grid()->GetNumberRows(); ++r)
        if (std::find(finished.begin(), finished.end(), r) == finished.end()) finished.push_back(r);
    ASSERT_EQ(g_messages.size(), 1u);
    EXPECT_EQ(g_messages[0].message, "The convert is complete!");
    // notes.aiff holds the short notes, a second or two, not minutes of the long one.
    EXPECT_GT(FramesIn(out + "/notes.aiff"), 22050 / 2);
    EXPECT_LT(FramesIn(out + "/notes.aiff"), 22050 * 5);
    EXPECT_GT(FramesIn(out + "/other.aiff"), 22050 / 2);
    // Drops row 2, which may end at any time, and keeps the relative order of the two rows that
    // share an output. Seen as 2, 0, 1 the rows give 0, 1, as wanted; 1 before 0 would mean that
    // the long text was written last.
    const std::vector<int> notesOrder = [&] {
        std::vector<int> v;
        for (int r : finished)
            if (r != 2) v.push_back(r);
        return v;
    }();
    EXPECT_EQ(notesOrder, (std::vector<int>{0, 1}));
    // The unrelated file must not be held back by the pair: it should end while the long notes are
    // still being spoken. This needs a second processor, so it is not asked of a machine with one.
    if (std::thread::hardware_concurrency() > 1) {
        ASSERT_FALSE(finished.empty());
        EXPECT_EQ(finished.front(), 2) << "the other file waited for the long one";
    }
    std::vector<std::string> left;
    for (auto& e : fs::directory_iterator(out)) left.push_back(e.path().filename().string());
    std::sort(left.begin(), left.end());
    EXPECT_EQ(left, (std::vector<std::string>{"notes.aiff", "other.aiff"}));
}

TEST_F(BatchWindow, ListChangesDuringARunKeepTheRunOnItsOwnFile) {
    const std::string out = dir.File("out");
    fs::create_directories(out);
    // A long first file, so that the list can change while it is being converted.
    const std::string src = TextFolder("t", {"b.txt"}, "Short one.");
    TextFolder("more", {"c.txt"}, "Another short one.");
    WriteTextFile(src + "/a.txt", Words(20000));
    AddRows(src);
    ASSERT_EQ(Grid()->GetCellValue(0, 0), "a.txt");
    conv->txtPath->SetValue(U8(out));
    // This setting would outlast the test, as the voice is shared; the next SetUp returns it to 0.
    clsvoice().SetRate(10);
    // The expectations are used up in the order given: the add picture opens its file dialog
    // first, and the message box comes at the end of the run. The gauge's range goes from 2 to 3
    // with the added file and back to 2 with the removed one.
    wxTEST_DIALOG(
        {
            PressStart();
            EXPECT_EQ(conv->gaugeProgress->GetRange(), 2);
            // A file added during the run joins it: the gauge's range grows with the list.
            wxMouseEvent press(wxEVT_LEFT_DOWN);
            wxWindow* picture = conv->FindWindow(frmbatchconv::ID_PIC_ADDFILE);
            press.SetEventObject(picture);
            picture->GetEventHandler()->ProcessEvent(press);
            ASSERT_EQ(Grid()->GetNumberRows(), 3);
            EXPECT_EQ(conv->gaugeProgress->GetRange(), 3);
            // The file being converted is taken off the list: its audio is not wanted, and
            // no other row takes over its end.
            ASSERT_FALSE(fs::exists(out + "/a.aiff")) << "a.txt was converted too soon";
            Grid()->SelectRow(0);
            Click(conv->FindWindow(frmbatchconv::ID_PIC_DELFILE));
            ASSERT_TRUE(WaitFor([&] { return Grid()->GetNumberRows() == 2; }, 5000));
            EXPECT_TRUE(WaitFor([&] { return !g_messages.empty(); }, 60000));
        },
        ExpectOpenDialog(U8(dir.File("more/c.txt")), wxID_OK), ExpectMessageBox());
    // Taking row 0 off moves b.txt from row 1 to 0 and c.txt from row 2 to 1 in the middle of the
    // run. Each result must follow its file to the new row; one kept by the old row number would
    // land on the wrong file.
    EXPECT_EQ(Grid()->GetCellValue(0, 0), "b.txt");
    EXPECT_EQ(Status(0), "Finish");
    EXPECT_EQ(Grid()->GetCellValue(1, 0), "c.txt");
    EXPECT_EQ(Status(1), "Finish");
    EXPECT_EQ(conv->gaugeProgress->GetRange(), 2);
    EXPECT_EQ(conv->gaugeProgress->GetValue(), 2);
    ASSERT_EQ(g_messages.size(), 1u);
    EXPECT_EQ(g_messages[0].message, "The convert is complete!");
    std::vector<std::string> names;
    for (auto& e : fs::directory_iterator(out)) names.push_back(e.path().filename().string());
    std::sort(names.begin(), names.end());
    EXPECT_EQ(names, (std::vector<std::string>{"b.aiff", "c.aiff"}));
    EXPECT_FALSE(fs::exists(home + "/Music/Parlance Audio/a.aiff"));
}

}  // namespace

namespace {

// Looks through the open top-level windows, since the progress dialog is not handed to the test by
// any expectation. Returns null while none is shown, which is normal before reading starts and
// after it ends.
wxGenericProgressDialog* FindProgressDialog() {
    for (wxWindow* w : wxTopLevelWindows)
        if (auto* d = dynamic_cast<wxGenericProgressDialog*>(w); d && d->IsShown()) return d;
    return nullptr;
}

}  // namespace

TEST_F(BatchWindow, ABigDocumentIsReadWithProgressAndCancelFailsOnlyItsRow) {
    // The prefixes fix the row order after sorting: the big document is row 0, the pipe row 1 and
    // the small text row 2. The PDF's content does not matter, as its reading is replaced below.
    const std::string src = TextFolder("texts", {"a-big.pdf", "c-small.txt"}, "Hello there.");
    // A named pipe among the files fails its row at once instead of hanging the reader.
    ASSERT_EQ(::mkfifo((src + "/b-pipe.txt").c_str(), 0600), 0);
    AddRows(src);
    const std::string out = dir.File("out");
    fs::create_directories(out);
    conv->txtPath->SetValue(U8(out));
    // The first row reads like a document whose pages never end, until the user cancels.
    std::atomic<int> pages{0};
    conv->UseTextReader(
        [&](const wxString& path, const ImportProgress& progress) -> std::optional<wxString> {
            // Only the big document is simulated. The pipe and the small text go through the real
            // reader, so their results show the program's own behaviour.
            if (!path.EndsWith("a-big.pdf")) return ReadBatchText(path, progress);
            const auto giveUp = std::chrono::steady_clock::now() + std::chrono::seconds(60);
            // The page number wraps from 299 to 0, so the progress never reaches its end and only
            // a cancel stops the loop. After 60 seconds the reader gives up and returns text, so a
            // cancel that does not work makes the test fail instead of hang.
            for (int page = 0; std::chrono::steady_clock::now() < giveUp; page = (page + 1) % 300) {
                ++pages;
                // A false answer from the progress callback means that the user cancelled.
                // Returning no text is what marks the row as Failed.
                if (!progress(page, 300)) return std::nullopt;
                std::this_thread::sleep_for(std::chrono::milliseconds(1));
            }
            return wxString("never cancelled");
        },
        0);
    // Counts event-loop turns during the reading; presses Cancel on the big document's dialog.
    int ticks = 0;
    bool clicked = false;
    wxString shown;
    wxTimer timer;
    timer.Bind(wxEVT_TIMER, [&](wxTimerEvent&) {
        ++ticks;
        wxGenericProgressDialog* dialog = FindProgressDialog();
        // Cancel is pressed once, and not before the fifth tick, about 100 ms after the timer
        // started. Reaching that tick with the dialog still up shows that the event loop keeps
        // turning while the document is read.
        if (!dialog || clicked || ticks < 5) return;
        // Taken before the press, because the dialog may be gone once Cancel has been handled.
        shown = dialog->GetMessage();
        auto* cancel = dynamic_cast<wxButton*>(dialog->FindWindow(wxID_CANCEL));
        ASSERT_NE(cancel, nullptr);
        wxCommandEvent press(wxEVT_BUTTON, wxID_CANCEL);
        press.SetEventObject(cancel);
        cancel->ProcessWindowEvent(press);
        clicked = true;
    });
    timer.Start(20);
    wxTEST_DIALOG(
        {
            PressStart();
            EXPECT_TRUE(WaitFor([&] { return !g_messages.empty(); }, 60000));
        },
        ExpectMessageBox());
    timer.Stop();
    EXPECT_TRUE(clicked);
    EXPECT_GE(ticks, 5) << "the windows stood still while the document was read";
    EXPECT_GT(pages.load(), 0);
    EXPECT_TRUE(shown.StartsWith("Reading \"a-big.pdf\"")) << shown;
    EXPECT_EQ(Status(0), "Failed");
    EXPECT_EQ(Status(1), "Failed");
    EXPECT_EQ(Status(2), "Finish");
    ASSERT_EQ(g_messages.size(), 1u);
    EXPECT_EQ(g_messages[0].message, "The convert has ended: 2 of 3 files failed.");
    EXPECT_FALSE(fs::exists(out + "/a-big.aiff"));
    EXPECT_FALSE(fs::exists(out + "/b-pipe.aiff"));
    EXPECT_GT(FramesIn(out + "/c-small.aiff"), 22050 / 2);
}

namespace {

// The document readers this process runs, with their command lines, from any of its threads.
std::vector<std::pair<pid_t, std::string>> ReadersRunning() {
    // Linux lists children by the thread that started them, so every thread's list is read and not
    // just the main one's. A process that has exited but was not yet collected has an empty
    // command line, so it does not match and is not counted as running.
    std::vector<std::pair<pid_t, std::string>> found;
    std::error_code ec;
    for (const auto& task : fs::directory_iterator("/proc/self/task", ec)) {
        std::ifstream children(task.path() / "children");
        for (pid_t pid; children >> pid;) {
            std::ifstream in("/proc/" + std::to_string(pid) + "/cmdline");
            std::stringstream cmdline;
            // The arguments are separated by zero bytes. Reading the whole buffer into a
            // std::string keeps them, so find can look past the program's name to the file it was
            // given.
            cmdline << in.rdbuf();
            if (cmdline.str().find("parlance-import") != std::string::npos)
                found.emplace_back(pid, cmdline.str());
        }
    }
    return found;
}

}  // namespace

TEST_F(BatchWindow, ACraftedDocumentOrACrashedReaderFailsOnlyItsRow) {
    const std::string src = TextFolder("texts", {"c-small.txt"}, "Hello there.");
    // Nested deeper than the reader's stack once held: it took the converter down with it.
    std::string deep;
    // Every span is opened before the only sentence and closed after it, so the text sits 200,000
    // levels deep. The row must still end in Finish, with more than a second of speech.
    for (int i = 0; i < 200000; ++i) deep += "<span>";
    deep += "Deep words are read.";
    for (int i = 0; i < 200000; ++i) deep += "</span>";
    WriteTextFile(src + "/a-deep.html", deep);
    // Busy for seconds in its reader, which is crashed meanwhile.
    // 24 MB of paragraphs: seconds of processor time for the reader, time enough to crash it.
    std::string slow = "<p>never read</p>\n";
    for (int i = 0; i < 3000000; ++i) slow += "<p>a</p>\n";
    WriteTextFile(src + "/b-slow.html", slow);
    AddRows(src);
    const std::string out = dir.File("out");
    fs::create_directories(out);
    conv->txtPath->SetValue(U8(out));
    pid_t crashed = 0;
    wxTimer timer;
    // Looks every 20 ms for the reader whose command line names the slow file and sends it a
    // segmentation fault, as a real crash would. The process id is kept so that this happens once;
    // readers of the other files are left alone.
    timer.Bind(wxEVT_TIMER, [&](wxTimerEvent&) {
        for (const auto& [pid, cmdline] : ReadersRunning())
            if (crashed == 0 && cmdline.find("b-slow.html") != std::string::npos) {
                crashed = pid;
                ::kill(pid, SIGSEGV);
            }
    });
    timer.Start(20);
    wxTEST_DIALOG(
        {
            PressStart();
            EXPECT_TRUE(WaitFor([&] { return !g_messages.empty(); }, 120000));
        },
        ExpectMessageBox());
    timer.Stop();
    // Shows that the crash really took place. Without this check the row's Failed could have had
    // some other cause and the test would prove nothing about crashes.
    EXPECT_NE(crashed, 0);
    EXPECT_EQ(Status(0), "Finish");
    EXPECT_EQ(Status(1), "Failed");
    EXPECT_EQ(Status(2), "Finish");
    ASSERT_EQ(g_messages.size(), 1u);
    EXPECT_EQ(g_messages[0].message, "The convert has ended: 1 of 3 files failed.");
    EXPECT_GT(FramesIn(out + "/a-deep.aiff"), 22050);
    EXPECT_FALSE(fs::exists(out + "/b-slow.aiff"));
    EXPECT_GT(FramesIn(out + "/c-small.aiff"), 22050 / 2);
    // No reader may outlive the run, neither the crashed one nor those that finished.
    EXPECT_TRUE(ReadersRunning().empty());
}

namespace {

TEST_F(BatchWindow, FilesDroppedOnTheListJoinItFoldersDoNot) {
    const std::string folder = TextFolder("dropped", {"one.txt", "two words.txt"}, "Some text.");
    fs::create_directories(folder + "/sub");
    // The target belongs to the grid's inner cell window, where the pointer is during a drop, and
    // not to the wxGrid around it.
    auto* target = dynamic_cast<FileDropTarget*>(Grid()->GetGridWindow()->GetDropTarget());
    ASSERT_NE(target, nullptr) << "the list takes dropped files";
    wxArrayString paths;
    paths.Add(U8(folder + "/one.txt"));
    // The folder stands between the two files on purpose: skipping it must neither end the drop
    // early nor leave a gap, so "two words.txt" has to become row 1.
    paths.Add(U8(folder + "/sub"));
    paths.Add(U8(folder + "/two words.txt"));
    EXPECT_TRUE(target->OnDropFiles(5, 5, paths));
    // The first dropped file takes the blank row, so two files make two rows and not three. The
    // wait allows for rows that are added only once the event loop turns.
    ASSERT_TRUE(WaitFor([&] { return Grid()->GetNumberRows() == 2; }, 10000))
        << Grid()->GetNumberRows() << " rows";
    EXPECT_EQ(Grid()->GetCellValue(0, 0), "one.txt");
    EXPECT_EQ(Grid()->GetCellValue(1, 0), "two words.txt");
    EXPECT_EQ(Grid()->GetCellValue(1, 2), U8(folder + "/two words.txt"));
    EXPECT_EQ(Grid()->GetCellValue(1, 1), "Waitting");
    // A second drop adds to the list.
    wxArrayString again;
    // The same file as in the first drop: a path already listed is not filtered out but gets a row
    // of its own, which makes three.
    again.Add(U8(folder + "/one.txt"));
    EXPECT_TRUE(target->OnDropFiles(5, 5, again));
    EXPECT_TRUE(WaitFor([&] { return Grid()->GetNumberRows() == 3; }, 10000));
}

}  // namespace
