// The main window with the system's voices: a private speech-dispatcher (espeak-ng and Flite
// modules, audio into a PulseAudio null sink) lists its voices into the speaker list after the
// window is up; a System voice reads with its words marked and refuses Save Audio.
#include <gtest/gtest.h>

#include <functional>
#include <vector>

#include <filesystem>

#include <wx/button.h>
#include <wx/choice.h>
#include <wx/grid.h>
#include <wx/textctrl.h>
#include <wx/filedlg.h>
#include <wx/modalhook.h>
#include <wx/msgdlg.h>

#include "base/globals.h"
#include "ui/common/editor_font.h"
#include "speech/clsmactts.h"
#include "ui/common/vox_delivery.h"
#include "tests/support/gui_test.h"
#include "tests/support/private_speechd.h"
#include "tests/support/temp_dir.h"
#include "ui/batch/batch_rows.h"
#include "ui/batch/frmbatchconv.h"
#include "ui/main/editor_box.h"
#include "ui/main/frmmain.h"
#include "ui/main/main_globals.h"

namespace {

// Answers every modal dialog without showing it and remembers the message boxes.
class DialogAnswerer : public wxModalDialogHook {
  public:
    // The hook is active for the lifetime of the object, so a test declares it just before the
    // action whose dialogs it wants answered.
    DialogAnswerer() { Register(); }
    ~DialogAnswerer() override { Unregister(); }
    std::vector<wxString> messages;
    // Counts the file dialogs, to show whether a file name was asked for.
    int files = 0;

  protected:
    // Returning something other than wxID_NONE keeps the dialog from being shown and becomes the
    // result of ShowModal, so the program sees each dialog as cancelled.
    int Enter(wxDialog* dialog) override {
        if (auto* box = dynamic_cast<wxMessageDialog*>(dialog))
            messages.push_back(box->GetMessage());
        if (dynamic_cast<wxFileDialog*>(dialog)) ++files;
        return wxID_CANCEL;
    }
    void Exit(wxDialog*) override {}
};

// One copy of the program folder serves all the tests here. It is made at the first call and the
// folder lasts until the process ends.
TempDir& ProgramFolder() {
    static TempDir folder;
    static bool copied = false;
    if (!copied) {
        CopyProgramFolder(folder.Path());
        copied = true;
    }
    return folder;
}

const wxString kSystemAmerican = wxString::FromUTF8("System \u2014 English (America) (espeak-ng)");

// The speech service is started once for the whole suite, while each test gets a new main window.
// The list of voices belongs to clsvoice() and outlives the windows.
class SystemVoicesWindow : public ::testing::Test {
  protected:
    static void SetUpTestSuite() {
        service_ = new PrivateSpeechDispatcher;
        std::string error;
        // A failed start is printed here and kept in started_, which makes SetUp fail each test
        // before it opens a window.
        started_ = service_->Start(&error);
        if (!started_) std::fprintf(stderr, "%s\n", error.c_str());
    }
    static void TearDownTestSuite() {
        // The program's voices stop before the service they speak through is taken down.
        clsvoice().Stop();
        service_->Stop();
        EXPECT_FALSE(service_->AnyRunning());
        delete service_;
    }

    void SetUp() override {
        ASSERT_TRUE(started_);
        UseProgramFolder(ProgramFolder().Path());
        // An earlier test leaves its chosen voice in this global, so it is set back before the new
        // window is built.
        g_readerindex = 0;
        g_speed = 0;
        ReadFontStyle();
        frame = new frmmain(nullptr);
        frame->Show();
        editor = frame->editor;
        // The list fills after the first paint; the system's voices join it when they come.
        if (!listed_) {
            // The late voices are asked for once, by the first test. Its callback uses that test's
            // window, which is still there because SetUp waits for the callback before going on.
            // The long limit leaves time for the service to list its voices.
            clsvoice().StartLateVoices([this] {
                listed_ = true;
                frame->VoicesAdded();
            });
            ASSERT_TRUE(WaitFor([&] { return listed_; }, 600000));
        }
        // The list must hold as many rows as there are voices, because the tests use a row's
        // position as the voice's index.
        ASSERT_TRUE(WaitFor([&] {
            return frame->choice_speaker->GetCount() == clsvoice().voices->entries.size();
        }));
    }

    void TearDown() override {
        // The reading is stopped before its window goes, as a test may end with the voice still
        // speaking.
        frame->OnStopClick();
        DestroyAndWait(frame);
    }

    // Picks a voice as a user would. SetSelection alone sends no event, so the choice event is
    // built by hand and sent through the list for the window to act on. The last check confirms
    // that the global reading voice followed.
    void Choose(const wxString& name) {
        const int index = frame->choice_speaker->FindString(name);
        ASSERT_NE(index, wxNOT_FOUND) << name;
        frame->choice_speaker->SetSelection(index);
        wxCommandEvent chosen(wxEVT_CHOICE, ID_CHOICE_SPEAKER);
        chosen.SetEventObject(frame->choice_speaker);
        chosen.SetInt(index);
        frame->choice_speaker->ProcessWindowEvent(chosen);
        ASSERT_EQ(g_readerindex, index);
    }

    wxString MarkedWord() {
        // Both ends start at 0, so the range is empty if no mark is filled in. The callers skip an
        // empty word.
        long from = 0, to = 0;
        editor->WordMark(&from, &to);
        return editor->CharRange(from, to);
    }

    static PrivateSpeechDispatcher* service_;
    static bool started_;
    static bool listed_;
    frmmain* frame = nullptr;
    EditorBox* editor = nullptr;
};

PrivateSpeechDispatcher* SystemVoicesWindow::service_ = nullptr;
bool SystemVoicesWindow::started_ = false;
bool SystemVoicesWindow::listed_ = false;

TEST_F(SystemVoicesWindow, SystemVoicesComeAfterEveryOtherVoice) {
    const int american = frame->choice_speaker->FindString(kSystemAmerican);
    ASSERT_NE(american, wxNOT_FOUND);
    // Stored positions keep their meaning: eSpeak NG and Flite keep theirs.
    EXPECT_EQ(frame->choice_speaker->GetString(0),
              wxString::FromUTF8("eSpeak NG \u2014 English (America)"));
    const int kal = frame->choice_speaker->FindString(
        wxString::FromUTF8("Flite \u2014 kal16 (US English, male)"));
    // Saved settings refer to a voice by its position, so this number has to hold with the
    // system's voices present, and those must come after it.
    EXPECT_EQ(kal, 134);
    EXPECT_GT(american, kal);
    EXPECT_NE(frame->choice_speaker->FindString(wxString::FromUTF8("System \u2014 kal16 (flite)")),
              wxNOT_FOUND);
    for (unsigned i = 0; i < frame->choice_speaker->GetCount(); ++i)
        EXPECT_EQ(clsvoice().SpeaksAloudOnly(static_cast<int>(i)),
                  frame->choice_speaker->GetString(i).StartsWith("System"))
            << frame->choice_speaker->GetString(i);
}

TEST_F(SystemVoicesWindow, ASystemVoiceReadsWithItsWordsMarkedInOrder) {
    Choose(kSystemAmerican);
    editor->ProgramSetText("The system voice reads these words, one after another.", true);
    frame->OnPlayClick();
    std::vector<wxString> marked;
    // The condition also does the collecting: at each poll it notes the marked word if it differs
    // from the last one noted, until the window is idle again.
    ASSERT_TRUE(WaitFor([&] {
        const wxString word = MarkedWord();
        if (!word.empty() && (marked.empty() || marked.back() != word)) marked.push_back(word);
        return frame->isidle == 1;
    }));
    const std::vector<wxString> all = {"The",   "system", "voice", "reads",  "these",
                                       "words", "one",    "after", "another"};
    // Ticks may fall between two short words; those seen come in the text's order.
    size_t next = 0;
    // `next` moves forward only. "The" then "voice" takes it from 0 to 2, and a "system" seen
    // after that would run it to 9, the end of the list, and fail.
    for (const wxString& word : marked) {
        while (next < all.size() && all[next] != word) ++next;
        EXPECT_LT(next, all.size()) << word << " out of order";
    }
    // Missed words are allowed, but without a lower limit a reading that marked nothing would
    // pass.
    EXPECT_GE(marked.size(), 4u);
}

// The words marked while the window reads, in the order seen, with whether a system voice said
// each; until the reading is over.
struct Marked {
    wxString word;
    // Sampled when the word is first seen. A word that stays marked keeps this value even if the
    // voice changes meanwhile.
    bool system;
};

TEST_F(SystemVoicesWindow, ASpeakerTagAndTheSpeakerListHandTheReadingToASystemVoiceAndBack) {
    const wxString espeak = wxString::FromUTF8("eSpeak NG \u2014 English (America)");
    Choose(espeak);
    // The tag as the tag window writes it, in the middle of the text.
    editor->ProgramSetText("Alpha bravo charlie delta. \\Vce=Speaker=" + kSystemAmerican +
                               "\\ Echo foxtrot golf hotel india juliet kilo lima mike november "
                               "oscar papa quebec romeo sierra tango uniform victor whiskey.",
                           true);
    // Reading starts at the insertion point, so it is put at the start to have all the words
    // before the tag read.
    editor->SetCharInsertionPoint(0);
    frame->OnPlayClick();
    std::vector<Marked> marked;
    auto watch = [&] {
        const wxString word = MarkedWord();
        if (!word.empty() && (marked.empty() || marked.back().word != word))
            marked.push_back({word, clsvoice().ReadingWithAloudVoice()});
    };
    // Ends at the first word said by the system voice, which leaves the reading still going for
    // the change from the list below.
    ASSERT_TRUE(WaitFor([&] {
        watch();
        return !marked.empty() && marked.back().system;
    })) << "the tag did not hand the reading to the system voice";
    // Another eSpeak NG voice from the list while the system voice reads: from the next word on.
    Choose(wxString::FromUTF8("eSpeak NG \u2014 English (Great Britain)"));
    // The wait also ends when the reading does, so that a missing change of voice is reported at
    // once and not after the time limit.
    ASSERT_TRUE(WaitFor([&] {
        watch();
        return !marked.back().system || frame->isidle == 1;
    }));
    EXPECT_FALSE(marked.back().system) << "the reading ended before the list's voice took over";
    ASSERT_TRUE(WaitFor([&] {
        watch();
        return frame->isidle == 1;
    }));
    const std::vector<wxString> all = {
        "Alpha",  "bravo",  "charlie", "delta", "Echo",    "foxtrot",  "golf",   "hotel",
        "india",  "juliet", "kilo",    "lima",  "mike",    "november", "oscar",  "papa",
        "quebec", "romeo",  "sierra",  "tango", "uniform", "victor",   "whiskey"};
    size_t next = 0;
    // Ticks may fall between two short words; those seen come in the text's order, and nothing
    // before the tag is said by the system voice.
    for (const Marked& m : marked) {
        while (next < all.size() && all[next] != m.word) ++next;
        ASSERT_LT(next, all.size()) << m.word << " out of order";
        // Indexes 0 to 3 are "Alpha" to "delta", the words before the tag, and "Echo" is 4. Later
        // words are not tied to a voice, since the moment of the change from the list varies.
        if (next < 4) {
            EXPECT_FALSE(m.system) << m.word;
        }
    }
    EXPECT_GE(marked.size(), 6u);
}

TEST_F(SystemVoicesWindow, SaveAudioWithASystemVoiceSaysItOnlySpeaksAloud) {
    Choose(kSystemAmerican);
    editor->ProgramSetText("Nothing of this goes into a file.", true);
    DialogAnswerer answer;
    DeliverVoxKind(12);
    // Exactly one message, checked before the first is read from the vector.
    ASSERT_EQ(answer.messages.size(), 1u);
    EXPECT_EQ(answer.messages[0], AloudOnlyMessage());
    // The wording is checked too, because the line above compares the message with the program's
    // own function.
    EXPECT_TRUE(answer.messages[0].Contains("only speak aloud"));
    // The refusal must come before the file dialog, so the user is not asked for a name in vain.
    EXPECT_EQ(answer.files, 0) << "no file name is asked for";
    EXPECT_EQ(frame->isidle, 1);
    EXPECT_FALSE(frame->isexporting);
}

TEST_F(SystemVoicesWindow, TheBatchConverterWithASystemVoiceSaysItOnlySpeaksAloud) {
    Choose(kSystemAmerican);
    TempDir dir;
    WriteTextFile(dir.File("one.txt"), "A text for a file.");
    std::filesystem::create_directories(dir.File("out"));
    auto* converter = new frmbatchconv(nullptr, wxID_ANY, "Batch Converter");
    // The batch code works with the window in this global, so it names the converter during the
    // run. It is set back to the main window before the converter is destroyed, so as not to point
    // at a window that is gone.
    g_parent = converter;
    converter->Show();
    AddBatchRow(*converter->gridFiles->GetTable(), "one.txt",
                wxString::FromUTF8(dir.File("one.txt")));
    converter->txtPath->SetValue(wxString::FromUTF8(dir.File("out")));
    // The status is noted before the start and compared afterwards, so the check does not depend
    // on its wording.
    const wxString status = converter->gridFiles->GetCellValue(0, 1);
    DialogAnswerer answer;
    wxCommandEvent start(wxEVT_BUTTON, frmbatchconv::ID_BTN_START);
    start.SetEventObject(converter->btnStart);
    converter->btnStart->GetEventHandler()->ProcessEvent(start);
    ASSERT_EQ(answer.messages.size(), 1u);
    EXPECT_EQ(answer.messages[0], AloudOnlyMessage());
    EXPECT_TRUE(std::filesystem::is_empty(dir.File("out")));
    EXPECT_EQ(converter->gridFiles->GetCellValue(0, 1), status) << "the row never started";
    g_parent = frame;
    DestroyAndWait(converter);
}

TEST_F(SystemVoicesWindow, AStepWithASystemVoiceGoesOnFromTheNextSentence) {
    Choose(kSystemAmerican);
    const wxString text = "First words are here. Second ones follow now. Third come last.";
    editor->ProgramSetText(text, true);
    editor->SetCharInsertionPoint(0);
    frame->OnPlayClick();
    // The step is taken in the middle of the first sentence, once its second word is marked, so
    // the service is already speaking.
    ASSERT_TRUE(WaitFor([&] { return MarkedWord() == "words"; }));
    frame->SteerReading(TextUnit::Sentence, 1);
    // "First words are here." takes positions 0 to 20 and the blank is at 21, so the second
    // sentence starts at 22.
    EXPECT_EQ(frame->readbase, 22);
    // The service says on from the next sentence, its words marked there.
    ASSERT_TRUE(WaitFor([&] { return MarkedWord() == "ones"; }));
    long from = 0;
    editor->WordMark(&from, nullptr);
    // "Second " is 7 characters long, so "ones" is at 22 + 7 = 29. A mark counted from the start
    // of the new sentence would be at 7.
    EXPECT_EQ(from, 29);
    // Position 20 is the full stop of the sentence left behind, and 40 lies after "follow", ahead
    // of the word being read.
    EXPECT_NE(editor->TextColourAt(20), editor->TextColourAt(40)) << "read and unread alike";
}

}  // namespace
