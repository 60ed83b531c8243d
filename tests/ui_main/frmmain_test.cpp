// The real main window under the X server: reading states, the text Play reads, word marking,
// hotkey events, zoom, the modified mark, one Find window at a time and the length limit.
#include <gtest/gtest.h>

#include <sys/stat.h>

#include <algorithm>
#include <cstdint>
#include <cstdlib>
#include <cstdio>
#include <cstring>
#include <filesystem>
#include <functional>
#include <vector>

#include <wx/choice.h>
#include <wx/clipbrd.h>
#include <wx/filedlg.h>
#include <wx/image.h>
#include <wx/modalhook.h>
#include <wx/testing.h>
#include <wx/timer.h>
#include <wx/msgdlg.h>
#include <wx/scrolbar.h>
#include <wx/statbmp.h>
#include <wx/stattext.h>
#include <wx/uiaction.h>

#include "base/globals.h"
#include "platform/audio_file.h"
#include "platform/audio_format.h"
#include "platform/media_library.h"
#include "ui/common/editor_font.h"
#include "speech/clsmactts.h"
#include "ui/common/vox_delivery.h"
#include "tests/export/small_disk.h"
#include "tests/support/file_chooser.h"
#include "tests/support/gui_test.h"
#include "tests/support/temp_dir.h"
#include "ui/main/editor_box.h"
#include "ui/main/frmfind.h"
#include "ui/main/footer_caption.h"
#include "ui/main/frmmain.h"
#include "ui/common/window_globals.h"
#include "ui/main/main_globals.h"
#include "ui/common/reading_text.h"
#include "ui/batch/frmbatchconv.h"
#include "ui/mini/frmmini.h"

namespace {

// Answers every modal dialog without showing it and remembers what was asked.
class DialogAnswerer : public wxModalDialogHook {
  public:
    // Registering puts the object in the path of every modal dialog the toolkit opens, until the
    // destructor takes it out. Its scope is therefore the stretch of the test in which dialogs are
    // answered. Locals the callback captures by reference have to be declared before it.
    explicit DialogAnswerer(std::function<int(wxDialog*)> answer) : m_answer(std::move(answer)) {
        Register();
    }
    ~DialogAnswerer() override { Unregister(); }

    std::vector<wxString> messages;  // message boxes' texts, "caption: message"
    // Counts dialogs of any kind, file choosers included, while messages grows only for message
    // boxes.
    int shown = 0;

  protected:
    // Whatever the callback returns becomes the result of ShowModal, and the dialog stays off the
    // screen. wxID_NONE would be the one exception: it lets the dialog open. The message is noted
    // before the callback runs.
    int Enter(wxDialog* dialog) override {
        ++shown;
        if (auto* box = dynamic_cast<wxMessageDialog*>(dialog))
            messages.push_back(box->GetCaption() + ": " + box->GetMessage());
        return m_answer(dialog);
    }
    void Exit(wxDialog*) override {}

  private:
    std::function<int(wxDialog*)> m_answer;
};

// Remembers the dialog shown modally and lets it show.
class DialogSpy : public wxModalDialogHook {
  public:
    DialogSpy() { Register(); }
    ~DialogSpy() override { Unregister(); }
    // Set when a dialog is about to open and not cleared when it closes, so it may be used only
    // while that dialog still exists.
    wxDialog* dialog = nullptr;

  protected:
    int Enter(wxDialog* d) override {
        dialog = d;
        return wxID_NONE;
    }
    void Exit(wxDialog*) override {}
};

// Copied on the first call and then shared by the tests of this process, which saves copying it
// for each window. Whatever a test writes into it is still there for the next one in the same run.
TempDir& ProgramFolder() {
    static TempDir folder;
    static bool copied = false;
    if (!copied) {
        CopyProgramFolder(folder.Path());
        copied = true;
    }
    return folder;
}

// Toolkit assertions (and wxTEST_DIALOG's complaints) become test failures, not dialogs.
void ReportToolkitAssertions() {
    // The handler is a plain function pointer, so the lambda captures nothing. ADD_FAILURE records
    // the assertion and lets the test run on, where the toolkit's own dialog would stop it and
    // wait for an answer.
    wxSetAssertHandler([](const wxString& file, int line, const wxString& func,
                          const wxString& cond, const wxString& msg) {
        ADD_FAILURE() << "toolkit assertion " << cond << " " << msg << " in " << func << " at "
                      << file << ":" << line;
    });
}

class MainWindow : public ::testing::Test {
  protected:
    // The folder and the globals come before the window, which is built from them. The final wait
    // matters to tests that pick a speaker by index: until the list is filled it holds the chosen
    // voice alone.
    void SetUp() override {
        ReportToolkitAssertions();
        UseProgramFolder(ProgramFolder().Path());
        g_readerindex = 0;
        g_speed = 0;
        ReadFontStyle();
        frame = new frmmain(nullptr);
        frame->Show();
        editor = frame->editor;
        ASSERT_TRUE(WaitFor([&] { return frame->IsShownOnScreen(); }));
        // The whole speaker list follows the first paint.
        const size_t voices = clsvoice().voices ? clsvoice().voices->entries.size() : 0;
        ASSERT_TRUE(WaitFor([&] { return frame->choice_speaker->GetCount() == voices; }));
    }

    // Reading is stopped before the window that receives its events goes away. The two flags are
    // globals that outlive the window, and one left set would tell the next test that a Find
    // window is already open.
    void TearDown() override {
        frame->OnStopClick();
        DestroyAndWait(frame);
        DestroyAllAndWait();
        IsFindFormShow = IsAddTagFormShow = false;
    }

    void SetText(const wxString& text) { editor->ProgramSetText(text, true); }

    // The next timer tick, without waiting for the timer.
    void Tick() {
        // Calls the handler directly with an event made for the window's own timer, so a test
        // decides when marks are drawn instead of waiting up to 100 ms.
        wxTimerEvent tick(*frame->hltimer);
        frame->OnTimerTick(tick);
    }

    // Delivers a word notice, kind 1, and then the tick that draws it: the notice alone changes no
    // mark. pos counts characters from the start of the text being read, not from the start of the
    // editor.
    void Word(int pos, int len) {
        DeliverVoxEvent(1, pos, len);
        Tick();
    }

    // Stopped means idle and not paused, with the timer off and the editor open for typing. A
    // paused window is idle too, so isidle alone would not tell the two apart.
    void ExpectStopped() {
        EXPECT_TRUE(frame->btn_play->IsShown());
        EXPECT_FALSE(frame->btn_pause->IsShown());
        EXPECT_FALSE(frame->hltimer->IsRunning());
        EXPECT_FALSE(editor->GetReadOnly());
        EXPECT_EQ(frame->isidle, 1);
        EXPECT_EQ(frame->ispause, 0);
    }

    // Leaves ispause unchecked on purpose: after a resume it is still 1 while the window speaks,
    // and only the next stop clears it.
    void ExpectSpeaking() {
        EXPECT_FALSE(frame->btn_play->IsShown());
        EXPECT_TRUE(frame->btn_pause->IsShown());
        EXPECT_TRUE(frame->hltimer->IsRunning());
        EXPECT_EQ(frame->hltimer->GetInterval(), 100);
        EXPECT_TRUE(editor->GetReadOnly());
        EXPECT_EQ(frame->isidle, 0);
    }

    // With no mark the range is taken as empty and the result is "", which the tests compare
    // against to show that nothing is marked.
    wxString MarkedWord() {
        long from = 0, to = 0;
        editor->WordMark(&from, &to);
        return editor->CharRange(from, to);
    }

    frmmain* frame = nullptr;
    // Belongs to the window that SetUp built. A test that puts another window into frame must not
    // use this pointer afterwards.
    EditorBox* editor = nullptr;
};

// The editor shows text already read in blue and the rest in black; the marked word itself has
// neither colour.
const wxColour kBlue(0, 0, 255);
const wxColour kBlack(0, 0, 0);

// The insertion point at the start of the welcome text, where its first line is in view: Play
// still reads the whole text.
TEST_F(MainWindow, OpensStoppedWithTheWelcomeTextAndTheInsertionPointAtItsStart) {
    ExpectStopped();
    EXPECT_EQ(editor->GetText(), WelcomeText());
    EXPECT_EQ(editor->CharInsertionPoint(), 0);
    EXPECT_EQ(editor->GetFirstVisibleLine(), 0);
    EXPECT_FALSE(editor->IsDocModified());
    EXPECT_FALSE(editor->CanUndo());
    EXPECT_EQ(gtxtbox, editor);
    EXPECT_EQ(g_parent, frame);
    // The bar counts from 0 to 20 for speeds from -10 to 10, so speed 0 sits at 10.
    EXPECT_EQ(frame->sbar_speed->GetThumbPosition(), 10);
    EXPECT_EQ(frame->lbl_speed->GetLabel(), "Speed 0");
    EXPECT_TRUE(frame->btn_play->GetBitmap().IsOk()) << "pictures not found beside the program";
}

TEST_F(MainWindow, PlayPauseResumeStopFollowTheStateTable) {
    SetText("Some words to read aloud for the state table.");
    frame->OnPlayClick();
    ExpectSpeaking();
    EXPECT_EQ(frame->ispause, 0);

    frame->OnPauseClick();
    EXPECT_TRUE(frame->btn_play->IsShown());
    EXPECT_FALSE(frame->btn_pause->IsShown());
    EXPECT_FALSE(frame->hltimer->IsRunning());
    EXPECT_TRUE(editor->GetReadOnly()) << "paused text stays locked";
    EXPECT_EQ(frame->isidle, 1);
    EXPECT_EQ(frame->ispause, 1);

    // The base is where the text being read starts in the editor. Were the text chosen again on
    // resume, the caret moved to 5 below would change it, and later words would be marked in the
    // wrong place.
    const long baseBefore = frame->readbase;
    editor->SetCharInsertionPoint(5);  // a resume must not choose the text again
    frame->OnPlayClick();
    ExpectSpeaking();
    EXPECT_EQ(frame->readbase, baseBefore);
    EXPECT_EQ(frame->ispause, 1) << "the paused mark stays until the next stop";

    frame->OnStopClick();
    ExpectStopped();
    frame->OnStopClick();  // Stop when stopped: stays stopped
    ExpectStopped();
}

TEST_F(MainWindow, PauseWhenIdleDoesNothing) {
    frame->OnPauseClick();
    ExpectStopped();
}

TEST_F(MainWindow, PlayChoosesTheTextAndMarksWordsFromItsBase) {
    // In "Hello world", a caret at 6 has "world" after it, so the base is 6. At 11 nothing
    // follows, and the blank selected from 5 to 6 holds no words: both fall back to the whole text
    // with base 0.
    const struct {
        const char* name;
        long selFrom, selTo, insertion;  // selection equal ends: none
        int eventPos, eventLen;
        const char* expectWord;
        long expectBase;
    } cases[] = {
        {"insertion point after the blank", 6, 6, 6, 0, 5, "world", 6},
        {"insertion point at the end", 11, 11, 11, 0, 5, "Hello", 0},
        {"blank selection", 5, 6, 6, 0, 5, "Hello", 0},
        {"selection of the second word", 6, 11, 11, 0, 5, "world", 6},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        SetText("Hello world");
        if (c.selFrom != c.selTo)
            editor->SelectChars(c.selFrom, c.selTo);
        else
            editor->SetCharInsertionPoint(c.insertion);
        // The same notice, five characters from position 0, is sent in each case; only the base
        // differs. With base 6 it marks 6 to 11, with base 0 it marks 0 to 5.
        frame->OnPlayClick();
        EXPECT_EQ(frame->readbase, c.expectBase);
        Word(c.eventPos, c.eventLen);
        EXPECT_EQ(MarkedWord(), c.expectWord);
        long from = -1, to = -1;
        editor->WordMark(&from, &to);
        EXPECT_EQ(from, c.expectBase);
        EXPECT_EQ(to, c.expectBase + 5);
        frame->OnStopClick();
    }
}

TEST_F(MainWindow, WordEventsColourReadTextBlueAndMarkTheWordAfterAccentsAndEmoji) {
    // Multi-byte letters before the words: character offsets must not drift into bytes.
    const wxString text = wxString::FromUTF8("Café über 😀 naïve words end");
    SetText(text);
    editor->SetCharInsertionPoint(0);
    frame->OnPlayClick();
    ASSERT_EQ(frame->readbase, 0);

    Word(0, 4);
    EXPECT_EQ(MarkedWord(), wxString::FromUTF8("Café"));
    // Counted in characters, "Café " takes 5, "über " 5 and the emoji with its blank 2, so "naïve"
    // starts at 12. In UTF-8 bytes it would start at 17, so an offset taken for bytes would mark
    // something else.
    Word(12, 5);
    EXPECT_EQ(MarkedWord(), wxString::FromUTF8("naïve"));
    EXPECT_FALSE(editor->SelectionIsRectangle());
    EXPECT_EQ(editor->GetSelectionStart(), editor->GetSelectionEnd())
        << "the word is marked, never selected";

    const wxColour wordColour = editor->TextColourAt(12);
    EXPECT_NE(wordColour, kBlue) << "the marked word shows the selection's colours";
    // All before the marked word counts as read, blanks and the emoji included. The word covers 12
    // to 16, so unread text begins at 17.
    for (long i = 0; i < 12; ++i) EXPECT_EQ(editor->TextColourAt(i), kBlue) << "at " << i;
    for (long i = 17; i < static_cast<long>(text.length()); ++i)
        EXPECT_EQ(editor->TextColourAt(i), kBlack) << "at " << i;

    // The same word again, an empty and a reversed range: nothing changes on screen.
    Word(12, 5);
    Word(20, 0);
    DeliverVoxEvent(1, 24, -3);
    Tick();
    EXPECT_EQ(MarkedWord(), wxString::FromUTF8("naïve"));
    EXPECT_EQ(editor->TextColourAt(18), kBlack);
    // hlend holds the end of the last word that was accepted, 12 + 5. Neither the empty range at
    // 20 nor the one with length -3 may move it.
    EXPECT_EQ(frame->hlend, 17);
}

TEST_F(MainWindow, WordMarkingCountsFromTheInsertionPointInALongTextWithEmoji) {
    wxString text;
    // Three characters but seven bytes a round: the base comes to 6000 characters, where a byte
    // count would give 14000. A slip between the two would be far too large to miss.
    for (int i = 0; i < 2000; ++i) text += wxString::FromUTF8("é😀 ");
    const long base = static_cast<long>(text.length());
    text += "target word here";
    SetText(text);
    editor->SetCharInsertionPoint(base);
    frame->OnPlayClick();
    ASSERT_EQ(frame->readbase, base);
    // "target " is seven characters long, so the word lies at 6007 in the editor. The caret's
    // place at the base proves that the start is added to the notice's position.
    Word(7, 4);
    EXPECT_EQ(MarkedWord(), "word");
    EXPECT_EQ(editor->TextColourAt(base), kBlue);
    EXPECT_EQ(editor->TextColourAt(base - 1), kBlack) << "text before the base is not coloured";
}

TEST_F(MainWindow, StopResetsColourMarkAndSelection) {
    SetText("One two three four");
    editor->SetCharInsertionPoint(0);
    frame->OnPlayClick();
    // Two words are marked in turn, so that at the stop there is both text already coloured blue
    // and a current mark to take away.
    Word(0, 3);
    Word(4, 3);
    frame->OnStopClick();
    ExpectStopped();
    for (long i = 0; i < editor->CharCount(); ++i)
        EXPECT_EQ(editor->TextColourAt(i), kBlack) << "at " << i;
    EXPECT_EQ(MarkedWord(), "");
    EXPECT_EQ(editor->GetSelectionStart(), 0);
    EXPECT_EQ(editor->GetSelectionEnd(), 0);
    // The last notice must be forgotten as well as its mark: these globals are what a later tick
    // goes by, and the next reading's first word is recognised by their change from zero.
    EXPECT_EQ(g_wordhl_pos, 0);
    EXPECT_EQ(g_wordhl_len, 0);
    EXPECT_EQ(frame->hlend, 0);
}

TEST_F(MainWindow, ReadingAndStopLeaveThePrimarySelectionAlone) {
    // Another program's selection; ours must not replace it while reading or at the stop.
    ASSERT_EQ(std::system("printf 'primary words' | xclip -selection primary >/dev/null 2>&1"), 0);
    SetText("Hello world and more");
    // With the caret at the end the whole text is read, so the notices at 0 and 6 mark "Hello" and
    // "world", two chances to disturb the other program's selection.
    editor->SetCharInsertionPoint(editor->CharCount());
    frame->OnPlayClick();
    Word(0, 5);
    Word(6, 5);
    frame->OnStopClick();
    editor->SelectChars(3, 3);
    Settle();
    wxString primary;
    // The choice between PRIMARY and the ordinary clipboard is a lasting state of the one
    // clipboard object. It is switched back below, or later tests would read the wrong one.
    wxTheClipboard->UsePrimarySelection(true);
    if (wxTheClipboard->Open()) {
        wxTextDataObject data;
        if (wxTheClipboard->GetData(data)) primary = data.GetText();
        wxTheClipboard->Close();
    }
    wxTheClipboard->UsePrimarySelection(false);
    EXPECT_EQ(primary, "primary words");
}

TEST_F(MainWindow, EndOfSpeechReturnsToStopped) {
    SetText("Short.");
    frame->OnPlayClick();
    ExpectSpeaking();
    // No notice is delivered by hand here: the engine speaks the text and its own end event has to
    // bring the window back.
    ASSERT_TRUE(WaitFor([&] { return frame->isidle == 1; }, 60000));
    ExpectStopped();
}

TEST_F(MainWindow, HotkeyOnePlaysAndPauses) {
    SetText("A text long enough to be paused by the first hotkey while it is read.");
    DeliverVoxKind(11);
    ExpectSpeaking();
    // Kind 11 is one toggle for three cases: it starts when stopped, pauses while speaking, and
    // resumes when paused.
    DeliverVoxKind(11);
    EXPECT_EQ(frame->ispause, 1);
    EXPECT_EQ(frame->isidle, 1);
    DeliverVoxKind(11);
    ExpectSpeaking();
}

TEST_F(MainWindow, SpeedHotkeysStopAtTheEndsAndRewriteBarAndLabel) {
    const struct {
        int kind, from, expect;
    } cases[] = {{14, 3, 4}, {14, 9, 10}, {14, 10, 10}, {15, -9, -10}, {15, -10, -10}, {15, 0, -1}};
    // The bar and the label are first set to values that do not fit, so the check passes only if
    // the hotkey wrote both. From 9, kind 14 gives speed 10 and thumb 20; from 10 it gives the
    // same again.
    for (const auto& c : cases) {
        g_speed = c.from;
        frame->sbar_speed->SetThumbPosition(0);
        frame->lbl_speed->SetLabel("");
        DeliverVoxKind(c.kind);
        EXPECT_EQ(g_speed, c.expect) << c.kind << " from " << c.from;
        EXPECT_EQ(frame->sbar_speed->GetThumbPosition(), c.expect + 10);
        EXPECT_EQ(frame->lbl_speed->GetLabel(), wxString::Format("Speed %d", c.expect));
    }
}

// Built without the fixture, whose SetUp waits for the full list and would pass over the short
// state tested here.
TEST(MainWindowStart, ChosenSpeakerShowsAtOnceAndTheWholeListOnceOnScreen) {
    ReportToolkitAssertions();
    UseProgramFolder(ProgramFolder().Path());
    ASSERT_TRUE(clsvoice().voices && clsvoice().voices->count > 3);
    g_readerindex = 2;
    auto* frame = new frmmain(nullptr);
    // Before any event: the chosen voice alone, selected.
    ASSERT_EQ(frame->choice_speaker->GetCount(), 1u);
    EXPECT_EQ(frame->choice_speaker->GetString(0), clsvoice().voices->entries[2].name);
    // The one entry has index 0 in the box although the chosen voice is number 2. The box's index
    // and g_readerindex agree only once the list is full.
    EXPECT_EQ(frame->choice_speaker->GetSelection(), 0);
    frame->Show();
    const size_t voices = clsvoice().voices->entries.size();
    ASSERT_TRUE(WaitFor([&] { return frame->choice_speaker->GetCount() == voices; }));
    EXPECT_TRUE(frame->IsShownOnScreen());
    EXPECT_EQ(frame->choice_speaker->GetSelection(), 2);
    EXPECT_EQ(frame->choice_speaker->GetString(2), clsvoice().voices->entries[2].name);
    // Filling the list must not write the box's earlier selection, 0, back into the global.
    EXPECT_EQ(g_readerindex, 2);
    DestroyAndWait(frame);
    g_readerindex = 0;
}

TEST(MainWindowStart, PlayBeforeTheListIsFullKeepsTheChosenVoice) {
    ReportToolkitAssertions();
    UseProgramFolder(ProgramFolder().Path());
    ASSERT_TRUE(clsvoice().voices && clsvoice().voices->count > 3);
    g_readerindex = 3;
    auto* frame = new frmmain(nullptr);
    // The window is not shown, so no paint has filled the list. With a single entry, a Play that
    // took the box's selection for the voice would read with voice 0 instead of 3.
    ASSERT_EQ(frame->choice_speaker->GetCount(), 1u);
    frame->editor->ProgramSetText("Two words.", true);
    frame->OnPlayClick();
    EXPECT_EQ(g_readerindex, 3);
    EXPECT_EQ(clsvoice().LastVoice(), 3);
    // Selection 3 needs at least four entries, so this also shows that Play filled the list
    // itself.
    EXPECT_EQ(frame->choice_speaker->GetSelection(), 3);
    frame->OnStopClick();
    DestroyAndWait(frame);
    g_readerindex = 0;
}

TEST_F(MainWindow, SpeakerHotkeyCyclesBackToTheFirstVoice) {
    const int count = clsvoice().voices ? clsvoice().voices->count : 0;
    // Starts on the last voice, so one step must wrap round to 0. With a single voice that is also
    // where it began, and the second step is left out.
    g_readerindex = count - 1;
    DeliverVoxKind(16);
    EXPECT_EQ(g_readerindex, 0);
    if (count > 1) {
        DeliverVoxKind(16);
        EXPECT_EQ(g_readerindex, 1);
        EXPECT_EQ(frame->choice_speaker->GetSelection(), 1);
    }
}

TEST_F(MainWindow, MiniBoardHotkeyShowsTheMiniBoardAndHidesTheMainWindow) {
    DeliverVoxKind(13);
    frmmini* mini = nullptr;
    // The hotkey hands out no pointer, so the new window is looked up by its class among the
    // top-level windows. TearDown destroys it along with the others.
    ASSERT_TRUE(WaitFor([&] {
        for (wxWindow* w : wxTopLevelWindows)
            if (auto* m = dynamic_cast<frmmini*>(w)) mini = m;
        return mini && mini->IsShownOnScreen();
    }));
    EXPECT_TRUE(mini->IsShown());
    EXPECT_EQ(mini->GetTitle(), "MiniBoard");
    EXPECT_EQ(mini->GetId(), 10026);
    EXPECT_FALSE(frame->IsShown());
}

TEST_F(MainWindow, SaveAudioHotkeyExportsWithoutMarkingWords) {
    TempDir out;
    SetText("Hello there, this goes into a file.");
    DialogAnswerer answer([&](wxDialog* d) {
        auto* files = dynamic_cast<wxFileDialog*>(d);
        EXPECT_NE(files, nullptr);
        if (!files) return int(wxID_CANCEL);
        EXPECT_EQ(files->GetMessage(), "Choose a file");
        // Every format is offered, AIFF first and chosen until another format is used.
        EXPECT_EQ(files->GetWildcard(), wxString::FromUTF8(AudioSaveWildcard()));
        EXPECT_EQ(files->GetFilterIndex(), 0);
        ChooseInFileDialog(files, wxString::FromUTF8(out.File("talk.aif")));
        return int(wxID_OK);
    });
    DeliverVoxKind(12);
    EXPECT_EQ(answer.shown, 1);
    EXPECT_TRUE(frame->isexporting);
    // The name typed was talk.aif; .aif does not count as the extension of the format, so .aiff is
    // added to it.
    EXPECT_EQ(frame->exportpath, wxString::FromUTF8(out.File("talk.aif.aiff")));
    ExpectSpeaking();
    // The same notice that marks "Hello" in an ordinary reading is ignored here.
    Word(0, 5);
    EXPECT_EQ(MarkedWord(), "") << "no word marked during an export";
    EXPECT_EQ(editor->TextColourAt(0), kBlack);

    ASSERT_TRUE(WaitFor([&] { return frame->isidle == 1; }, 60000));
    EXPECT_FALSE(frame->isexporting);
    ExpectStopped();
    ASSERT_TRUE(FileExists(out.File("talk.aif.aiff")));
    EXPECT_GT(ReadTextFile(out.File("talk.aif.aiff")).size(), 10000u) << "an AIFF with sound";
}

// Writes a short valid AIFF, as an earlier export would have left it.
void WriteOldRecording(const std::string& path) {
    std::string error;
    auto writer = CreateAudioFileWriter(path, 22050, AiffFormat(), &error);
    ASSERT_TRUE(writer) << error;
    // A tenth of a second of sound, 2205 samples at 22050 a second. A real recording is needed
    // because the test compares it byte for byte after the failed export.
    const std::vector<short> samples(2205, 500);
    ASSERT_TRUE(writer->Write(samples.data(), samples.size()));
    ASSERT_TRUE(writer->Finish());
}

// Finds out by trying, since the mode bits do not tell: root may write into a folder marked
// read-only. A probe that could be created is removed again.
bool FolderRefusesNewFiles(const std::string& folder) {
    const std::string probe = folder + "/probe";
    FILE* f = std::fopen(probe.c_str(), "w");
    if (!f) return true;
    std::fclose(f);
    std::remove(probe.c_str());
    return false;
}

TEST_F(MainWindow, FailedSaveAudioHandsNothingOffAndSaysWhy) {
    // The export cannot be written: a full disk where a tmpfs can be mounted, else a folder
    // without write permission. Either way an earlier recording stands at the path.
    SmallDisk disk(256);
    TempDir other;
    std::string folder = disk.Mounted() ? disk.Path() : other.File("locked");
    if (!disk.Mounted()) {
        ASSERT_TRUE(std::filesystem::create_directory(folder));
    }
    const std::string path = folder + "/talk.aiff";
    WriteOldRecording(path);
    const std::string before = ReadTextFile(path);
    if (disk.Mounted()) {
        disk.Fill();
    } else {
        ASSERT_EQ(::chmod(folder.c_str(), 0555), 0);
    }
    // A user whom the folder's mode does not hold back would simply export, and the failure under
    // test would not come about.
    if (!FolderRefusesNewFiles(folder)) GTEST_SKIP() << kNeedsRootToMount;

    SetText("This text never reaches the disk.");
    DialogAnswerer answer([&](wxDialog* d) {
        if (auto* files = dynamic_cast<wxFileDialog*>(d)) {
            ChooseInFileDialog(files, wxString::FromUTF8(path));
            return int(wxID_OK);
        }
        return int(wxID_OK);
    });
    frame->OnMp3Click();
    ASSERT_TRUE(WaitFor([&] { return frame->isidle == 1; }, 60000));
    EXPECT_FALSE(frame->isexporting);
    ExpectStopped();
    // One message and no more: the failure is told once, and the file dialog does not count as a
    // message.
    ASSERT_EQ(answer.messages.size(), 1u);
    EXPECT_TRUE(answer.messages[0].StartsWith("Parlance: The audio file " +
                                              wxString::FromUTF8(path) + " could not be saved: "))
        << answer.messages[0];
    // The earlier recording was neither tagged nor linked into the music library.
    EXPECT_EQ(ReadTextFile(path), before);
    EXPECT_FALSE(std::filesystem::exists(UserMusicFolder() + "/Parlance Audio/talk.aiff"));
    ::chmod(folder.c_str(), 0755);
}

TEST_F(MainWindow, CancelledSaveDialogChangesNothing) {
    // wxID_CANCEL is what the caller gets from ShowModal, just as if the user had closed the
    // dialog without a name.
    DialogAnswerer answer([](wxDialog*) { return int(wxID_CANCEL); });
    frame->OnMp3Click();
    EXPECT_EQ(answer.shown, 1);
    EXPECT_FALSE(frame->isexporting);
    ExpectStopped();
}

// The dialog asked about "talk"; the file written would be talk.aiff.
TEST_F(MainWindow, SaveAudioAsksBeforeReplacingTheFileTheExtensionNames) {
    TempDir out;
    WriteTextFile(out.File("talk.aiff"), "an older recording");
    int fileDialogs = 0;
    DialogAnswerer answer([&](wxDialog* d) {
        if (auto* files = dynamic_cast<wxFileDialog*>(d)) {
            // Answering No brings the file dialog back, so the second one has to be cancelled;
            // giving "talk" again would go round without end.
            if (++fileDialogs > 1) return int(wxID_CANCEL);
            ChooseInFileDialog(files, wxString::FromUTF8(out.File("talk")));
            return int(wxID_OK);
        }
        return int(wxID_NO);  // do not replace
    });
    frame->OnMp3Click();
    ASSERT_EQ(answer.messages.size(), 1u);
    EXPECT_EQ(answer.messages[0],
              "Parlance: A file named \"talk.aiff\" already exists. Do you want to replace it?");
    EXPECT_EQ(fileDialogs, 2) << "No shows the dialog again";
    EXPECT_FALSE(frame->isexporting);
    ExpectStopped();
    EXPECT_EQ(ReadTextFile(out.File("talk.aiff")), "an older recording");
}

TEST_F(MainWindow, StopDuringAnExportEndsTheExport) {
    // Long enough that the engine needs many seconds to speak it into the file: a complete file
    // cannot be there before Stop, however the threads are scheduled.
    wxString text;
    for (int i = 0; i < 2000; ++i) text += wxString::Format("Sentence %d of a long export. ", i);
    SetText(text);
    editor->SetCharInsertionPoint(0);
    TempDir out;
    DialogAnswerer answer([&](wxDialog* d) {
        // Cast without a check, as the file chooser is the one dialog expected here: "cut.aiff"
        // does not exist yet, so there is nothing to ask about replacing.
        ChooseInFileDialog(static_cast<wxFileDialog*>(d), wxString::FromUTF8(out.File("cut")));
        return int(wxID_OK);
    });
    // Counts whatever lies in the folder, so the test sees the temporary file come and go without
    // knowing its name.
    const auto folderEntries = [&] {
        return std::distance(std::filesystem::directory_iterator(out.Path()),
                             std::filesystem::directory_iterator());
    };
    frame->OnMp3Click();
    ASSERT_TRUE(frame->isexporting);
    // The export is under way once its temporary file is there.
    ASSERT_TRUE(WaitFor([&] { return folderEntries() > 0; }, 60000)) << "the export never began";
    // The final name must stay free while the export runs; otherwise a half-written recording
    // could be mistaken for a finished one.
    ASSERT_FALSE(FileExists(out.File("cut.aiff")));
    frame->OnStopClick();
    EXPECT_FALSE(frame->isexporting);
    ExpectStopped();
    // The worker drops the temporary once the engine hands it the next piece of sound.
    EXPECT_TRUE(WaitFor([&] { return folderEntries() == 0; }, 60000))
        << "a stopped export leaves no file";
    EXPECT_FALSE(FileExists(out.File("cut.aiff")));
    // The next reading is an ordinary one again: its words are marked.
    SetText("Hello world");
    editor->SetCharInsertionPoint(0);
    frame->OnPlayClick();
    Word(0, 5);
    EXPECT_EQ(MarkedWord(), "Hello");
}

// Steps go through a fixed table of sizes: 70 goes to 72 rather than 71, while 72 and 5 are the
// ends and stay as they are.
TEST_F(MainWindow, ZoomFollowsTheSizeTable) {
    const struct {
        int id, from, expect;
    } cases[] = {{wxID_ZOOM_IN, 9, 10}, {wxID_ZOOM_IN, 70, 72}, {wxID_ZOOM_IN, 72, 72},
                 {wxID_ZOOM_OUT, 5, 5}, {wxID_ZOOM_OUT, 6, 5},  {wxID_ZOOM_OUT, 10, 9}};
    for (const auto& c : cases) {
        g_font.SetPointSize(c.from);
        wxCommandEvent menu(wxEVT_MENU, c.id);
        frame->ProcessWindowEvent(menu);
        EXPECT_EQ(g_font.GetPointSize(), c.expect) << c.id << " from " << c.from;
        // Style 0 is the one the text uses and the default style is the one others start from;
        // both are checked, as they are stored separately.
        EXPECT_EQ(editor->StyleGetSize(0), c.expect) << "editor text follows the font";
        EXPECT_EQ(editor->StyleGetSize(wxSTC_STYLE_DEFAULT), c.expect);
    }
}

TEST_F(MainWindow, ModifiedMarkFollowsTypingCutAndPasteButNotUndo) {
    SetText("alpha beta");
    editor->SetDocModified(false);
    EXPECT_FALSE(editor->IsDocModified()) << "program text leaves the mark clear";

    editor->SetCharInsertionPoint(0);
    ASSERT_TRUE(WaitForKeyboardFocus(frame, editor));
    wxUIActionSimulator sim;
    sim.Text("xy");
    ASSERT_TRUE(WaitFor([&] { return editor->GetText() == "xyalpha beta"; }, 60000))
        << editor->GetText();
    EXPECT_TRUE(editor->IsDocModified()) << "typing";

    // The mark is cleared before the steps that follow, so a mark seen later comes from the step
    // just taken and not from the typing.
    editor->SetDocModified(false);
    auto menu = [&](int id) {
        wxCommandEvent e(wxEVT_MENU, id);
        frame->ProcessWindowEvent(e);
    };
    menu(wxID_UNDO);
    EXPECT_EQ(editor->GetText(), "alpha beta");
    EXPECT_FALSE(editor->IsDocModified()) << "undo";
    menu(wxID_REDO);
    EXPECT_FALSE(editor->IsDocModified()) << "redo";

    // Redo has brought "xy" back, and that is what gets cut. The cut also fills the clipboard,
    // which the paste further down depends on.
    editor->SelectChars(0, 2);
    menu(wxID_CUT);
    EXPECT_TRUE(editor->IsDocModified()) << "cut";
    editor->SetDocModified(false);
    editor->SetCharInsertionPoint(editor->CharCount());
    menu(wxID_PASTE);
    EXPECT_TRUE(editor->IsDocModified()) << "paste";
}

TEST_F(MainWindow, ScintillasExtraKeysAreGone) {
    SetText("abc");
    editor->SetCharInsertionPoint(0);
    ASSERT_TRUE(WaitForKeyboardFocus(frame, editor));
    wxUIActionSimulator sim;
    sim.Char('d', wxMOD_CONTROL);  // would duplicate the line
    sim.Char('t', wxMOD_CONTROL);  // would transpose lines
    sim.Char(WXK_INSERT);          // would switch to overtype
    // Typed last as a sign that the keys before it have been handled. In overtype mode it would
    // replace the a and leave "xbc"; inserted, it gives "xabc".
    sim.Char('x');
    ASSERT_TRUE(WaitFor([&] { return editor->GetText() != "abc"; }, 60000));
    // Every key was sent before the text changed: all have arrived once the server is synced.
    Settle();
    EXPECT_EQ(editor->GetText(), "xabc");
}

TEST_F(MainWindow, FindOpensOneWindowAtATime) {
    // A window that has been closed stays in the toolkit's list until it is deleted, so those on
    // their way out are not counted.
    auto countFind = [] {
        int n = 0;
        for (wxWindow* w : wxTopLevelWindows)
            if (dynamic_cast<frmfind*>(w) && !w->IsBeingDeleted()) ++n;
        return n;
    };
    wxCommandEvent find(wxEVT_MENU, wxID_FIND);
    frame->ProcessWindowEvent(find);
    EXPECT_TRUE(IsFindFormShow);
    frame->ProcessWindowEvent(find);
    // Replace shares the window with Find, so asking for it while Find is open must not add a
    // second one.
    wxCommandEvent replace(wxEVT_MENU, wxID_REPLACE);
    frame->ProcessWindowEvent(replace);
    HandleQueuedEvents();
    EXPECT_EQ(countFind(), 1);
    frmfind* window = frame->m_findform;
    ASSERT_NE(window, nullptr);
    EXPECT_EQ(window->GetTitle(), "Find and Replace");
    EXPECT_EQ(window->GetId(), 10029);
}

TEST_F(MainWindow, ClosingStopsReadingAndTakesTheFindWindowAlong) {
    wxCommandEvent find(wxEVT_MENU, wxID_FIND);
    frame->ProcessWindowEvent(find);
    frame->OnPlayClick();
    frame->Close();
    // Read straight after Close, while the window object still exists: a top-level window is
    // deleted later, from the event loop, which the wait below sets going.
    EXPECT_EQ(g_parent, nullptr);
    EXPECT_FALSE(frame->hltimer->IsRunning());
    EXPECT_TRUE(WaitFor([] {
        for (wxWindow* w : wxTopLevelWindows)
            if (dynamic_cast<frmfind*>(w)) return false;
        return true;
    })) << "the find window outlived the main window";
    frame = new frmmain(nullptr);  // TearDown closes a window
}

// Gives an empty string both when the clipboard cannot be opened and when it holds no text, so
// callers that poll simply try again.
wxString ClipboardText() {
    wxString got;
    if (wxTheClipboard->Open()) {
        wxTextDataObject data;
        if (wxTheClipboard->GetData(data)) got = data.GetText();
        wxTheClipboard->Close();
    }
    return got;
}

TEST_F(MainWindow, EditKeysRunTheEditCommands) {
    SetText("cut this");
    ASSERT_TRUE(WaitForKeyboardFocus(frame, editor));
    wxUIActionSimulator sim;
    editor->SelectChars(0, 4);
    sim.Char('x', wxMOD_CONTROL);
    ASSERT_TRUE(WaitFor([&] { return editor->GetText() == "this"; }, 60000)) << editor->GetText();
    EXPECT_EQ(ClipboardText(), "cut ");
    EXPECT_TRUE(editor->IsDocModified()) << "Ctrl+X is Cut";

    editor->SetDocModified(false);
    sim.Char('z', wxMOD_CONTROL);
    ASSERT_TRUE(WaitFor([&] { return editor->GetText() == "cut this"; }, 60000));
    EXPECT_FALSE(editor->IsDocModified()) << "Ctrl+Z is Undo";

    // Characters 4 to 8 are "this". Pasted at the start, it gives "thiscut this"; the earlier cut
    // had left "cut " on the clipboard, so the result also shows that the copy replaced it.
    editor->SelectChars(4, 8);
    sim.Char('c', wxMOD_CONTROL);
    ASSERT_TRUE(WaitFor([&] { return ClipboardText() == "this"; }, 60000));
    EXPECT_FALSE(editor->IsDocModified()) << "Ctrl+C is Copy";

    editor->SetCharInsertionPoint(0);
    sim.Char('v', wxMOD_CONTROL);
    ASSERT_TRUE(WaitFor([&] { return editor->GetText() == "thiscut this"; }, 60000));
    EXPECT_TRUE(editor->IsDocModified()) << "Ctrl+V is Paste";
}

// True when the picture shows exactly the picture file.
bool Shows(wxStaticBitmapBase* picture, const wxString& file) {
    // Sizes are compared before the bytes, because memcmp reads width × height × 3 bytes from both
    // images. GetData holds red, green and blue only, so a difference in transparency goes
    // unnoticed.
    wxImage want(g_picPath + file, wxBITMAP_TYPE_PNG);
    wxImage have = picture->GetBitmap().ConvertToImage();
    if (!want.IsOk() || !have.IsOk() || want.GetSize() != have.GetSize()) return false;
    return memcmp(want.GetData(), have.GetData(), want.GetWidth() * want.GetHeight() * 3) == 0;
}

TEST_F(MainWindow, PlayPicturePressesThenStartsReadingOnRelease) {
    SetText("Words for the picture button to read out loud, long enough to be caught.");
    frame->Raise();
    Settle();
    wxUIActionSimulator sim;
    const wxRect r = frame->btn_play->GetScreenRect();
    // Aims at the middle of the picture, so that the press and the release both land on it. The
    // pointer needs time to arrive before the button goes down.
    sim.MouseMove(r.GetLeft() + r.GetWidth() / 2, r.GetTop() + r.GetHeight() / 2);
    Settle();
    sim.MouseDown();
    ASSERT_TRUE(WaitFor([&] { return Shows(frame->btn_play, "mainplay_press.png"); }, 60000))
        << "pressed picture on the way down";
    EXPECT_EQ(frame->isidle, 1) << "nothing starts before the button is released";
    sim.MouseUp();
    ASSERT_TRUE(WaitFor([&] { return frame->isidle == 0; }, 60000)) << "release starts reading";
    // The normal picture is back although the button is now hidden behind Pause, so it will look
    // right when it returns.
    EXPECT_TRUE(Shows(frame->btn_play, "mainplay_normal.png"));
    EXPECT_TRUE(frame->btn_pause->IsShown());
    EXPECT_EQ(wxWindow::FindFocus(), editor) << "the editor gets the keyboard focus";
}

TEST_F(MainWindow, StretchingBordersCoverTheWindowAfterItGrows) {
    // Brought to a known size first, so that the second step is a real growth of 40 pixels each
    // way. Bitmaps that kept the old size would then be smaller than their places.
    frame->SetSize(wxSize(790, 580));
    ASSERT_TRUE(WaitFor([&] { return frame->GetSize() == wxSize(790, 580); }));
    frame->SetSize(wxSize(830, 620));
    ASSERT_TRUE(WaitFor([&] { return frame->GetSize() == wxSize(830, 620); }));
    Settle();
    struct {
        wxStaticBitmapBase* picture;
        const char* name;
    } fillers[] = {{frame->m_leftfiller, "left"},
                   {frame->m_topfiller, "top"},
                   {frame->m_rightfiller, "right"},
                   {frame->m_bottomfiller, "bottom"}};
    for (const auto& f : fillers) {
        const wxSize shown = f.picture->GetSize();
        const wxSize bitmap = f.picture->GetBitmap().GetSize();
        EXPECT_GE(bitmap.x, shown.x) << f.name;
        EXPECT_GE(bitmap.y, shown.y) << f.name;
    }
}

TEST_F(MainWindow, WebPageCommandsOpenTheirHelpPages) {
    // A stand-in browser that writes down the address it was given.
    TempDir bin;
    // The log gains a line for each page opened, so counting line ends shows when the next one has
    // arrived.
    const std::string log = bin.File("opened.txt");
    WriteTextFile(bin.File("xdg-open"), "#!/bin/sh\nprintf '%s\\n' \"$1\" >> '" + log + "'\n");
    ASSERT_EQ(chmod(bin.File("xdg-open").c_str(), 0755), 0);
    const wxString oldPath = wxGetenv("PATH");
    wxSetEnv("PATH", wxString::FromUTF8(bin.Path()) + ":" + oldPath);
    // The toolkit may ask GIO for the desktop's handler of web pages before xdg-open: the
    // stand-in is that handler too, or a machine with an editor for text files (vim) would
    // open one in a terminal that outlives the test.
    const char* dataHome = std::getenv("XDG_DATA_HOME");
    const char* configHome = std::getenv("XDG_CONFIG_HOME");
    // Without these the files below would have no known place to go, and with the user's own
    // folders they would change that user's desktop settings.
    ASSERT_TRUE(dataHome && configHome) << "the test harness gives every test its own folders";
    const std::filesystem::path applications = std::filesystem::path(dataHome) / "applications";
    std::filesystem::create_directories(applications);
    std::filesystem::create_directories(configHome);
    WriteTextFile((applications / "parlance-test-browser.desktop").string(),
                  "[Desktop Entry]\nType=Application\nName=Test browser\nNoDisplay=true\n"
                  "Exec=" +
                      bin.File("xdg-open") +
                      " %u\nMimeType=text/html;text/plain;x-scheme-handler/http;"
                      "x-scheme-handler/https;x-scheme-handler/file;\n");
    WriteTextFile(std::string(configHome) + "/mimeapps.list",
                  "[Default Applications]\ntext/html=parlance-test-browser.desktop\n"
                  "text/plain=parlance-test-browser.desktop\n"
                  "x-scheme-handler/http=parlance-test-browser.desktop\n"
                  "x-scheme-handler/https=parlance-test-browser.desktop\n"
                  "x-scheme-handler/file=parlance-test-browser.desktop\n");

    const struct {
        int menu;  // or 0 for a picture
        wxStaticBitmapBase* picture;
        const char* page;
    } cases[] = {
        {10008, nullptr, "introduction.html"},
        {10016, nullptr, "index.html"},
        {10018, nullptr, "more-voices.html"},
        {10087, nullptr, "video-listening.html"},
        {10088, nullptr, "video-miniboard.html"},
        {10090, nullptr, "video-saving-audio.html"},
        {10091, nullptr, "video-hotkeys.html"},
        {0, frame->btn_paul, "voice-us-english.html"},
        {0, frame->btn_kate, "voice-uk-english.html"},
        {0, frame->btn_more, "more-voices.html"},
    };
    int expected = 0;
    for (const auto& c : cases) {
        if (c.menu) {
            wxCommandEvent menu(wxEVT_MENU, c.menu);
            frame->ProcessWindowEvent(menu);
        } else {
            // The pictures act on the button's press, so the event is made by hand and sent to the
            // picture itself, without moving the pointer.
            wxMouseEvent down(wxEVT_LEFT_DOWN);
            down.SetId(c.picture->GetId());
            down.SetEventObject(c.picture);
            c.picture->ProcessWindowEvent(down);
        }
        ++expected;
        ASSERT_TRUE(WaitFor(
            [&] {
                if (!FileExists(log)) return false;
                const std::string text = ReadTextFile(log);
                return std::count(text.begin(), text.end(), '\n') >= expected;
            },
            10000))
            << c.page << " was not opened";
        const std::string text = ReadTextFile(log);
        // The search starts at size - 2 to step over the final line end. In "a\nb\n", four
        // characters long, it finds the one at 1, and the rest from 2 is "b\n".
        const std::string last = text.substr(text.rfind('\n', text.size() - 2) + 1);
        // The toolkit hands a file address over as its path.
        std::string got = expected == 1 ? text : last;
        if (got.rfind("file://", 0) == 0) got.erase(0, 7);
        EXPECT_EQ(got, ProgramFolder().Path() + "/help/" + c.page + "\n");
    }
    wxSetEnv("PATH", oldPath);
    std::filesystem::remove(applications / "parlance-test-browser.desktop");
    std::filesystem::remove(std::string(configHome) + "/mimeapps.list");
}

TEST_F(MainWindow, MiniBoardButtonTakesTheClipboardStopsAndHides) {
    if (wxTheClipboard->Open()) {
        // The clipboard takes ownership of the data object, so it is not deleted here.
        wxTheClipboard->SetData(new wxTextDataObject("text for the MiniBoard"));
        wxTheClipboard->Close();
    }
    frame->OnPlayClick();
    wxMouseEvent down(wxEVT_LEFT_DOWN);
    down.SetId(frame->btn_miniboard->GetId());
    down.SetEventObject(frame->btn_miniboard);
    frame->btn_miniboard->ProcessWindowEvent(down);
    EXPECT_EQ(g_lastreadstr, "text for the MiniBoard");
    ExpectStopped();
    EXPECT_FALSE(frame->IsShown());
    int minis = 0;
    // Counts visible MiniBoards only: the button must show exactly one.
    for (wxWindow* w : wxTopLevelWindows)
        if (dynamic_cast<frmmini*>(w) && w->IsShown()) ++minis;
    EXPECT_EQ(minis, 1);
}

TEST_F(MainWindow, BatchConverterTakesTheEventsAndTheMainWindowHides) {
    frame->OnPlayClick();
    wxCommandEvent menu(wxEVT_MENU, 10015);
    frame->ProcessWindowEvent(menu);
    ExpectStopped();
    // The global g_parent names the window that gets the speech events. That it is now the
    // converter shows both that the window was made and that the events were passed on to it.
    auto* converter = dynamic_cast<frmbatchconv*>(g_parent);
    ASSERT_NE(converter, nullptr);
    EXPECT_EQ(converter->GetTitle(), "Batch Converter");
    EXPECT_TRUE(converter->IsShown());
    EXPECT_FALSE(frame->IsShown());
    // Given back before TearDown, which destroys the converter and would otherwise leave the
    // global pointing at it.
    g_parent = frame;
}

TEST_F(MainWindow, AboutBoxNamesTheLinuxProductAndItsLicence) {
    wxString title, texts;
    DialogAnswerer answer([&](wxDialog* d) {
        title = d->GetTitle();
        // Collects the labels among the dialog's direct children in the order they were added,
        // with "|" after each, so a missing, extra or swapped line changes the string.
        for (wxWindow* child : d->GetChildren())
            if (auto* label = dynamic_cast<wxStaticText*>(child)) texts += label->GetLabel() + "|";
        return int(wxID_OK);
    });
    wxCommandEvent menu(wxEVT_MENU, wxID_ABOUT);
    frame->ProcessWindowEvent(menu);
    EXPECT_EQ(answer.shown, 1);
    EXPECT_EQ(title, "About");
    EXPECT_EQ(texts,
              "Parlance Linux 2.0|Free software under the GNU General Public License, version 3 "
              "or later.|");
}

TEST_F(MainWindow, SettingsDialogIsModalAndTheWindowFollowsItsChanges) {
    DialogAnswerer answer([&](wxDialog* d) {
        EXPECT_EQ(d->GetTitle(), "Settings");
        g_speed = -4;  // what the dialog may change
        g_font.SetPointSize(17);
        return int(wxID_OK);
    });
    wxCommandEvent menu(wxEVT_MENU, 10014);
    frame->ProcessWindowEvent(menu);
    EXPECT_EQ(answer.shown, 1);
    // Speed -4 sits at -4 + 10 = 6 on the bar. The callback changes only the globals, so the bar,
    // the label and the editor must have been refreshed after the dialog returned.
    EXPECT_EQ(frame->sbar_speed->GetThumbPosition(), 6);
    EXPECT_EQ(frame->lbl_speed->GetLabel(), "Speed -4");
    EXPECT_EQ(editor->StyleGetSize(0), 17);
}

TEST_F(MainWindow, ControlWheelDoesNotZoom) {
    wxMouseEvent wheel(wxEVT_MOUSEWHEEL);
    // A full notch of an ordinary wheel, as rotation equals delta; a smaller one might be ignored
    // for a reason other than the Control key.
    wheel.m_wheelRotation = 120;
    wheel.m_wheelDelta = 120;
    wheel.m_linesPerAction = 3;
    wheel.SetControlDown(true);
    editor->ProcessWindowEvent(wheel);
    EXPECT_EQ(editor->GetZoom(), 0);
}

TEST_F(MainWindow, SpeedBarAndSpeakerChoiceSetTheGlobals) {
    // Moving the thumb from code sends no event, so the scroll event a user's drag would cause is
    // sent by hand. Thumb 13 stands for speed 13 - 10 = 3.
    frame->sbar_speed->SetThumbPosition(13);
    wxScrollEvent scroll(wxEVT_SCROLL_THUMBTRACK, ID_SBAR_SPEED, 13, wxHORIZONTAL);
    scroll.SetEventObject(frame->sbar_speed);
    frame->sbar_speed->ProcessWindowEvent(scroll);
    EXPECT_EQ(g_speed, 3);
    EXPECT_EQ(frame->lbl_speed->GetLabel(), "Speed 3");

    if (frame->choice_speaker->GetCount() > 2) {
        frame->choice_speaker->SetSelection(2);
        wxCommandEvent chosen(wxEVT_CHOICE, ID_CHOICE_SPEAKER);
        chosen.SetEventObject(frame->choice_speaker);
        chosen.SetInt(2);
        frame->choice_speaker->ProcessWindowEvent(chosen);
        EXPECT_EQ(g_readerindex, 2);
    }
}

TEST_F(MainWindow, PauseHoldsTheWordsAndPlayGoesOnFromThere) {
    SetText(
        "One two three four five six seven eight nine ten eleven twelve thirteen fourteen "
        "fifteen sixteen seventeen eighteen nineteen twenty.");
    editor->SetCharInsertionPoint(0);
    frame->OnPlayClick();
    // "One" is at 0, "two" at 4 and "three" at 8, so the pause comes in the third word or later,
    // well after the start.
    ASSERT_TRUE(WaitFor([] { return g_wordhl_pos >= 8; }, 60000)) << "no words heard";
    frame->OnPauseClick();
    // The word under way finishes first; every word heard until then has arrived.
    ASSERT_TRUE(WaitFor([] { return clsvoice().IsPaused(); }));
    // Taken only now that the engine reports the pause: read right after the click, it could still
    // be overtaken by the word that was being spoken.
    const int pausedAt = g_wordhl_pos;
    // Nothing marks words that do not come: a stretch of the pause shows that none do.
    PumpFor(600);
    EXPECT_EQ(g_wordhl_pos, pausedAt) << "words went on while paused";
    frame->OnPlayClick();
    ASSERT_TRUE(WaitFor([&] { return g_wordhl_pos > pausedAt; }, 60000));
    // Resuming must go on near the pause, within 20 characters. The lower bound, a position beyond
    // pausedAt, already rules out starting over.
    EXPECT_LT(g_wordhl_pos - pausedAt, 20) << "resumed elsewhere than where it paused";
}

TEST_F(MainWindow, StopThenPlayAtOnceMarksOnlyTheNewReading) {
    SetText("Alpha beta gamma delta epsilon zeta eta theta iota kappa lambda mu nu xi omicron.");
    editor->SetCharInsertionPoint(0);
    frame->OnPlayClick();
    // "gamma" starts at 11, so by then the first reading has sent notices at positions that do not
    // occur in the second.
    ASSERT_TRUE(WaitFor([] { return g_wordhl_pos >= 11; }, 60000)) << "no words heard";
    frame->OnStopClick();
    SetText("Hello world");
    editor->SetCharInsertionPoint(6);
    frame->OnPlayClick();
    // Stop has set the length back to 0, so the first value above that belongs to the new reading.
    // A late notice from the old one would show here as a position other than 0.
    ASSERT_TRUE(WaitFor([] { return g_wordhl_len > 0; }, 60000)) << "new reading silent";
    EXPECT_EQ(g_wordhl_pos, 0);
    EXPECT_EQ(g_wordhl_len, 5);
    Tick();
    EXPECT_EQ(MarkedWord(), "world");
}

TEST_F(MainWindow, PlayFromASelectionCollapsesItSoTheProgressShows) {
    SetText("Hello there world, read only the middle.");
    // Selects "there world", 6 to 17. The caret collapses to 6 and not to the end, so the place
    // where reading starts stays in view.
    editor->SelectChars(6, 17);
    frame->OnPlayClick();
    long from = 0, to = 0;
    editor->CharSelection(&from, &to);
    EXPECT_EQ(from, to) << "the selection would hide the marker and the read colour";
    EXPECT_EQ(from, 6) << "the caret stays where the reading starts";
    EXPECT_EQ(frame->readbase, 6);
    Word(6, 5);  // "world" at offset 6 of the text read, "there world"
    EXPECT_EQ(MarkedWord(), "world");
    EXPECT_EQ(editor->TextColourAt(8), kBlue);
}

TEST_F(MainWindow, PauseOnTheLastWordStaysPausedAtTheEnd) {
    SetText("Now extraordinarily");
    editor->SetCharInsertionPoint(0);
    frame->sbar_speed->SetThumbPosition(0);  // slowest: the last word lasts long enough
    frame->OnPlayClick();
    // "extraordinarily" starts at 4 and is the last word, so a pause here leaves only the end of
    // the text to come.
    ASSERT_TRUE(WaitFor([] { return g_wordhl_pos == 4; }, 30000)) << "last word not reached";
    frame->OnPauseClick();
    // The end of the text arrives behind the paused word; the window stays paused.
    ASSERT_TRUE(WaitFor([&] { return frame->endedwhilepaused; }, 30000));
    EXPECT_EQ(frame->isidle, 1);
    EXPECT_EQ(frame->ispause, 1);
    EXPECT_TRUE(frame->btn_play->IsShown());
    EXPECT_TRUE(editor->GetReadOnly()) << "paused text stays locked";
    // Play finds nothing left to say: the reading is over.
    frame->OnPlayClick();
    // Without this the end that arrived during the pause would be lost and the window would wait
    // for an event that does not come again.
    ExpectStopped();
    EXPECT_FALSE(frame->endedwhilepaused);
}

TEST_F(MainWindow, SpeedBarAndSpeakerActOnTheReadingUnderWay) {
    SetText("Some words to read while the speed and the speaker change.");
    frame->OnPlayClick();
    ASSERT_EQ(clsvoice().LastSpeed(), 0);
    // Thumb 15 is speed 5. LastSpeed tells what the engine was given, so a change of the global
    // alone would not pass.
    frame->sbar_speed->SetThumbPosition(15);
    wxScrollEvent scroll(wxEVT_SCROLL_THUMBTRACK, ID_SBAR_SPEED, 15, wxHORIZONTAL);
    scroll.SetEventObject(frame->sbar_speed);
    frame->sbar_speed->ProcessWindowEvent(scroll);
    EXPECT_EQ(clsvoice().LastSpeed(), 5) << "the reading goes on at the new speed";
    ExpectSpeaking();
    if (frame->choice_speaker->GetCount() > 1) {
        frame->choice_speaker->SetSelection(1);
        wxCommandEvent chosen(wxEVT_CHOICE, ID_CHOICE_SPEAKER);
        chosen.SetEventObject(frame->choice_speaker);
        chosen.SetInt(1);
        frame->choice_speaker->ProcessWindowEvent(chosen);
        EXPECT_EQ(clsvoice().LastVoice(), 1) << "the reading goes on with the new speaker";
        EXPECT_EQ(frame->choice_speaker->GetToolTipText(), frame->choice_speaker->GetString(1))
            << "the closed box shows only the start of the name";
    }
    ExpectSpeaking();
}

// The band under the voice buttons as shown: how many of its pixels in the words' place differ
// from the band's navy, and those pixels' colours in a row.
std::vector<uint32_t> FooterWordPixels(wxStaticBitmapBase* band) {
    const wxImage image = band->GetBitmap().ConvertToImage();
    std::vector<uint32_t> pixels;
    // A rectangle of 140 by 14 pixels, cut short where the picture ends. Pixels are taken row by
    // row and packed as 0xRRGGBB, so two captures can be compared as plain vectors.
    for (int y = 52; y < 66 && y < image.GetHeight(); ++y)
        for (int x = 20; x < 160 && x < image.GetWidth(); ++x)
            pixels.push_back(uint32_t(image.GetRed(x, y)) << 16 | image.GetGreen(x, y) << 8 |
                             image.GetBlue(x, y));
    return pixels;
}

// Adds one for each pixel that is not the background, softened edges of letters included; the
// callers therefore ask only for a minimum.
size_t Lit(const std::vector<uint32_t>& pixels) {
    size_t lit = 0;
    for (uint32_t p : pixels) lit += p != 0x0E1F42;  // the band's navy
    return lit;
}

TEST_F(MainWindow, TheLineUnderTheVoiceButtonsNamesTheEngineOfTheChosenVoice) {
    EXPECT_EQ(frame->FooterCaption(), "Voices by eSpeak NG");
    const std::vector<uint32_t> espeak = FooterWordPixels(frame->m_bottombg);
    EXPECT_GT(Lit(espeak), 40u) << "no words drawn";
    const int kal = frame->choice_speaker->FindString(
        wxString::FromUTF8("Flite \u2014 kal16 (US English, male)"));
    ASSERT_NE(kal, wxNOT_FOUND);
    frame->choice_speaker->SetSelection(kal);
    // Selecting from code sends no event, and the caption is updated by the handler of the choice,
    // so the event follows by hand.
    wxCommandEvent chosen(wxEVT_CHOICE, ID_CHOICE_SPEAKER);
    chosen.SetEventObject(frame->choice_speaker);
    chosen.SetInt(kal);
    frame->choice_speaker->ProcessWindowEvent(chosen);
    EXPECT_EQ(frame->FooterCaption(), "Voices by Flite");
    const std::vector<uint32_t> flite = FooterWordPixels(frame->m_bottombg);
    EXPECT_GT(Lit(flite), 20u);
    EXPECT_NE(flite, espeak) << "the same words are shown";
    // The speaker hotkey goes on to the next voice, and the line follows it.
    g_readerindex = 0;
    DeliverVoxKind(16);
    EXPECT_EQ(g_readerindex, 1);
    EXPECT_EQ(frame->FooterCaption(), "Voices by eSpeak NG");
    // The pixels must equal the first capture exactly: remains of the other engine's words would
    // show as a difference.
    EXPECT_EQ(FooterWordPixels(frame->m_bottombg), espeak);
    // Checked through the function alone, so the test needs no such voice on the machine.
    EXPECT_EQ(VoicesByCaption("System"), "Voices by speech-dispatcher");
}

TEST_F(MainWindow, AFliteVoiceChosenInTheSpeakerListReadsWithItsWordsMarkedAndSavesAudio) {
    const int slt = frame->choice_speaker->FindString(
        wxString::FromUTF8("Flite \u2014 slt (US English, female)"));
    ASSERT_NE(slt, wxNOT_FOUND);
    EXPECT_GT(slt, frame->choice_speaker->FindString(
                       wxString::FromUTF8("eSpeak NG \u2014 English (America)")));
    frame->choice_speaker->SetSelection(slt);
    wxCommandEvent chosen(wxEVT_CHOICE, ID_CHOICE_SPEAKER);
    chosen.SetEventObject(frame->choice_speaker);
    chosen.SetInt(slt);
    frame->choice_speaker->ProcessWindowEvent(chosen);
    EXPECT_EQ(g_readerindex, slt);

    const wxString text("Flite reads these words, one after another.");
    SetText(text);
    // Every word notice the window gets, and the marker as each tick of the window's own
    // timer left it: sampling the marker while waiting misses words on a slow machine.
    std::vector<wxString> heard, marked;
    // Skip lets the event go on to the window's own handler; without it the window would get no
    // word notices and mark nothing. The positions are turned into words through readbase, as the
    // window does.
    auto hear = [&](VoxEvent& event) {
        if (event.kind == 1) heard.push_back(text.Mid(frame->readbase + event.pos, event.len));
        event.Skip();
    };
    auto tick = [&](wxTimerEvent& event) {
        // This handler may run before the window's own, so the mark is read through CallAfter,
        // once the tick has been fully handled. The same word seen on several ticks is noted once.
        frame->CallAfter([&] {
            const wxString word = MarkedWord();
            if (!word.empty() && (marked.empty() || marked.back() != word)) marked.push_back(word);
        });
        event.Skip();
    };
    frame->Bind(VOX_EVENT_ID_ALL, hear);
    frame->Bind(wxEVT_TIMER, tick);
    frame->OnPlayClick();
    EXPECT_EQ(clsvoice().LastVoice(), slt);
    const bool ended = WaitFor([&] { return frame->isidle == 1; });
    // Both handlers refer to local variables and would also hear the export that follows, so they
    // come off before the assertion can leave the test. Unbind needs the very objects given to
    // Bind, hence the named lambdas.
    frame->Unbind(VOX_EVENT_ID_ALL, hear);
    frame->Unbind(wxEVT_TIMER, tick);
    ASSERT_TRUE(ended);
    const std::vector<wxString> all = {"Flite", "reads", "these",  "words",
                                       "one",   "after", "another"};
    EXPECT_EQ(heard, all) << "Flite's word notices, each word once and in order";
    // The timer marks the latest word at each tick, so a tick may skip a short word; what it
    // marked comes in the text's order.
    ASSERT_FALSE(marked.empty()) << "no word was ever marked";
    // Walks forward through the full list and does not go back, so "Flite", "these", "one" passes
    // while "these", "reads" runs off the end and fails.
    size_t next = 0;
    for (const wxString& word : marked) {
        while (next < all.size() && all[next] != word) ++next;
        EXPECT_LT(next, all.size()) << word << " out of order";
    }

    TempDir out;
    DialogAnswerer answer([&](wxDialog* d) {
        auto* files = dynamic_cast<wxFileDialog*>(d);
        if (!files) return int(wxID_CANCEL);
        ChooseInFileDialog(files, wxString::FromUTF8(out.File("flite.aiff")));
        return int(wxID_OK);
    });
    DeliverVoxKind(12);
    EXPECT_EQ(answer.shown, 1);
    ASSERT_TRUE(WaitFor([&] { return frame->isidle == 1; }, 60000));
    // Seven words at about 160 a minute, 16-bit mono at 22,050 a second: over 1.5 s of sound.
    ASSERT_TRUE(FileExists(out.File("flite.aiff")));
    // 22050 samples of two bytes for one and a half seconds make 66150 bytes.
    EXPECT_GT(ReadTextFile(out.File("flite.aiff")).size(), 22050u * 2 * 3 / 2);
}

TEST_F(MainWindow, DuringAnExportPauseAndTheStartingHotkeysChangeNothing) {
    TempDir out;
    wxString text;
    // Long enough that the export is still running while all the keys and the speed bar below are
    // tried.
    for (int i = 0; i < 400; ++i)
        text += "A sentence written into the file while keys are pressed. ";
    SetText(text);
    DialogAnswerer answer([&](wxDialog* d) {
        ChooseInFileDialog(static_cast<wxFileDialog*>(d),
                           wxString::FromUTF8(out.File("long.aiff")));
        return int(wxID_OK);
    });
    frame->OnMp3Click();
    ASSERT_TRUE(frame->isexporting);
    const int speedBefore = clsvoice().LastSpeed();
    frame->OnPauseClick();
    ExpectSpeaking();
    DeliverVoxKind(11);
    ExpectSpeaking();
    DeliverVoxKind(12);
    EXPECT_EQ(answer.shown, 1) << "no second Save dialog";
    DeliverVoxKind(13);
    EXPECT_TRUE(frame->IsShown()) << "the MiniBoard hotkey waits for the export";
    for (wxWindow* w : wxTopLevelWindows) EXPECT_EQ(dynamic_cast<frmmini*>(w), nullptr);
    EXPECT_EQ(g_parent, frame) << "the export's end must come here";
    frame->sbar_speed->SetThumbPosition(20);
    wxScrollEvent scroll(wxEVT_SCROLL_THUMBTRACK, ID_SBAR_SPEED, 20, wxHORIZONTAL);
    scroll.SetEventObject(frame->sbar_speed);
    frame->sbar_speed->ProcessWindowEvent(scroll);
    // The bar at 20 does change the global speed to 10, yet the engine's last speed must stay: a
    // file that changed pace halfway through would be spoilt.
    EXPECT_EQ(clsvoice().LastSpeed(), speedBefore) << "the file keeps its speed";
    EXPECT_EQ(g_speed, 10) << "the next start takes the new speed";

    ASSERT_TRUE(WaitFor([&] { return frame->isidle == 1; }, 120000)) << "export did not end";
    EXPECT_FALSE(frame->isexporting);
    ExpectStopped();
    EXPECT_TRUE(FileExists(out.File("long.aiff")));
}

TEST_F(MainWindow, MiniBoardHotkeyWhileReadingStopsTheReadingFirst) {
    SetText("A reading that the MiniBoard hotkey interrupts.");
    frame->OnPlayClick();
    // The number changes when speech is stopped or started, so a different one afterwards shows
    // that the engine itself was told, not just the window's buttons.
    const uint64_t reading = clsvoice().SpeakingGeneration();
    DeliverVoxKind(13);
    ExpectStopped();
    EXPECT_NE(clsvoice().SpeakingGeneration(), reading) << "the speech was not stopped";
    EXPECT_FALSE(frame->IsShown());
}

TEST_F(MainWindow, HotkeysThatOpenWindowsWaitForNoModalDialog) {
    // Starts at -1, so that a timer that did not run cannot pass for one that counted no dialogs.
    int wrongDialogs = -1;
    bool delivered = false;
    // Lets the real Save dialog show, and acts from inside its modal loop, where timers run.
    DialogSpy spy;
    wxTimer poll;
    poll.Bind(wxEVT_TIMER, [&](wxTimerEvent&) {
        // The spy learns of the dialog just before it opens, so the timer also waits until it is
        // really modal; EndModal is only valid then.
        if (!spy.dialog || !spy.dialog->IsModal()) return;
        poll.Stop();
        // Stands by for any dialog the hotkeys might open: it is counted and cancelled, where a
        // real one would block the test inside the timer's handler.
        DialogAnswerer second([](wxDialog*) { return int(wxID_CANCEL); });
        DeliverVoxKind(12);
        DeliverVoxKind(13);
        DeliverVoxKind(11);
        wrongDialogs = second.shown;
        delivered = true;
        // Ends the modal loop, so that OnMp3Click returns as after Cancel and the checks can run.
        spy.dialog->EndModal(wxID_CANCEL);
    });
    poll.Start(20);
    frame->OnMp3Click();
    ASSERT_TRUE(delivered);
    EXPECT_EQ(wrongDialogs, 0) << "a second Save dialog opened";
    EXPECT_TRUE(frame->IsShown()) << "the MiniBoard opened over the dialog";
    for (wxWindow* w : wxTopLevelWindows) EXPECT_EQ(dynamic_cast<frmmini*>(w), nullptr);
    ExpectStopped();
}

TEST_F(MainWindow, PronunciationEditorOpenedWhileReadingLeavesTheWindowStopped) {
    SetText("A reading under way when the pronunciation editor opens.");
    frame->OnPlayClick();
    // Makes sure that there is a reading to stop; otherwise the final check would hold without the
    // menu command doing anything.
    ExpectSpeaking();
    DialogAnswerer answer([](wxDialog*) { return int(wxID_CANCEL); });
    wxCommandEvent menu(wxEVT_MENU, ID_MENU_PRONUNCIATIONEDITOR);
    frame->ProcessWindowEvent(menu);
    EXPECT_EQ(answer.shown, 1);
    ExpectStopped();
}

// A message box that must carry exactly this caption and text; answered with OK.
class ExpectMessage : public wxExpectModalBase<wxMessageDialog> {
  public:
    ExpectMessage(const wxString& caption, const wxString& message)
        : m_caption(caption), m_message(message) {}

  protected:
    // Differences are reported but the box is still answered, so a wrong text fails the test
    // without leaving a dialog open.
    int OnInvoked(wxMessageDialog* box) const override {
        EXPECT_EQ(box->GetCaption(), m_caption);
        EXPECT_EQ(box->GetMessage(), m_message);
        return wxID_OK;
    }

  private:
    wxString m_caption, m_message;
};

TEST(InitReading, WarnsOnceAndCutsOnlyTextsOverTheLimit) {
    ReportToolkitAssertions();
    {
        // Kept in a scope of its own: this hook answers any modal dialog, and still registered
        // further down it would compete with wxTEST_DIALOG for the warning.
        DialogAnswerer none([](wxDialog*) { return int(wxID_OK); });
        wxString exact(L'a', kReadingLimit);
        EXPECT_EQ(InitReading(exact).length(), static_cast<size_t>(kReadingLimit));
        EXPECT_EQ(none.shown, 0) << "exactly the limit passes without a message";
    }
    // One character over the limit, and a different letter, so the result shows that the cut drops
    // exactly the last one.
    wxString over = wxString(L'b', kReadingLimit) + "c";
    wxString read;
    wxTEST_DIALOG(read = InitReading(over),
                  ExpectMessage("Parlance", "The text is too large,will read a part of it!"));
    EXPECT_EQ(read, wxString(L'b', kReadingLimit));
}

}  // namespace
