// Steering a reading of the real main window, with the real engine on the silent sink: the keys
// of the Speech menu and a global hotkey, pressed through the X server (xdotool), move the
// reading to the start of a sentence or paragraph; the marker, the read colour, the tint and
// the footer follow.
#include <gtest/gtest.h>

#include <algorithm>
#include <memory>
#include <regex>
#include <string>
#include <vector>

#include <gtk/gtk.h>

#include <wx/app.h>
#include <wx/menu.h>
#include <wx/stc/stc.h>

#include "base/globals.h"
#include "hotkeys/hotkeys.h"
#include "ui/common/editor_font.h"
#include "settings/reading_switches.h"
#include "settings/settings_store.h"
#include "speech/clsmactts.h"
#include "speech/text_units.h"
#include "ui/common/vox_event.h"
#include "tests/support/e2e.h"
#include "tests/support/gui_test.h"
#include "tests/support/temp_dir.h"
#include "ui/main/editor_box.h"
#include "ui/main/frmmain.h"
#include "ui/main/main_globals.h"

namespace {

// Sits in front of the main window: hands it every notification and notes, at each word, the
// word's start in the editor (after the tick has marked it).
class WordRecorder : public wxEvtHandler {
  public:
    explicit WordRecorder(frmmain* frame) : m_frame(frame) {
        Bind(VOX_EVENT_ID_ALL, &WordRecorder::OnVox, this);
    }
    std::vector<long> words;
    bool done = false;

  private:
    void OnVox(VoxEvent& event) {
        m_frame->VoxEventProgress(event);
        if (event.kind == 2) done = true;
        if (event.kind != 1) return;
        wxTimerEvent tick(*m_frame->hltimer);
        m_frame->OnTimerTick(tick);
        long from = -1;
        m_frame->editor->WordMark(&from, nullptr);
        words.push_back(from);
    }
    frmmain* m_frame;
};

std::u32string Chars(const wxString& text) {
    const std::wstring& wide = text.ToStdWstring();
    return std::u32string(wide.data(), wide.data() + wide.length());
}

class ReadingSteps : public ::testing::Test {
  protected:
    void SetUp() override {
        CopyProgramFolder(folder.Path());
        UseProgramFolder(folder.Path());
        g_readerindex = 0;
        g_speed = 0;
        ReadFontStyle();
        frame = new frmmain(nullptr);
        frame->Show();
        ASSERT_TRUE(WaitFor([this] { return frame->IsShownOnScreen(); }));
        frame->Raise();
        frame->editor->SetFocus();
        ASSERT_TRUE(WaitFor([this] { return wxWindow::FindFocus() == frame->editor; }));
        Settle();
        recorder = std::make_unique<WordRecorder>(frame);
        frame->PushEventHandler(recorder.get());
    }
    void TearDown() override {
        frame->OnStopClick();
        frame->PopEventHandler();
        DestroyAndWait(frame);
    }

    // Puts `text` into the editor and starts reading it from its start.
    void Play(const wxString& text) {
        frame->editor->ProgramSetText(text, true);
        frame->editor->SetCharInsertionPoint(0);
        chars = Chars(text);
        sentences = UnitStarts(chars, TextUnit::Sentence);
        paragraphs = UnitStarts(chars, TextUnit::Paragraph);
        frame->OnPlayClick();
    }
    // Waits until a word at or after `place` is heard.
    bool HeardFrom(long place) {
        return WaitFor([&] { return !recorder->words.empty() && recorder->words.back() >= place; });
    }
    void Keys(const std::string& keys) {
        RunCommand("xdotool key --delay 20 " + keys);
        Settle();
    }
    // The words heard after the `n`th, once `count` of them came.
    std::vector<long> WordsAfter(size_t n, size_t count) {
        EXPECT_TRUE(WaitFor([&] { return recorder->words.size() >= n + count || recorder->done; }));
        return std::vector<long>(recorder->words.begin() + static_cast<long>(n),
                                 recorder->words.begin() + static_cast<long>(std::min(
                                                               recorder->words.size(), n + count)));
    }
    bool Blue(long pos) { return frame->editor->TextColourAt(pos) == frame->editor->ReadColour(); }
    long Mark() {
        long from = -1;
        frame->editor->WordMark(&from, nullptr);
        return from;
    }
    long WordAfter(long start) {
        long i = start;
        while (i < static_cast<long>(chars.size()) && chars[static_cast<size_t>(i)] != U' ') ++i;
        return i + 1;
    }

    // Chooses the voice of that name for the next reading.
    bool UseVoice(const char* name) {
        const wxString wanted = wxString::FromUTF8(name);
        for (const VoiceInfo& v : clsvoice().voices->entries)
            if (v.name == wanted) {
                g_readerindex = v.index;
                if (frame->choice_speaker->GetCount() > static_cast<unsigned>(v.index))
                    frame->choice_speaker->SetSelection(v.index);
                return true;
            }
        return false;
    }
    void ThreeQuickPressesBack();

    TempDir folder;
    frmmain* frame = nullptr;
    std::unique_ptr<WordRecorder> recorder;
    std::u32string chars;
    std::vector<size_t> sentences, paragraphs;
};

const wxString kSentences =
    "Alpha one goes first. Bravo two comes next. Charlie three is here. Delta four follows on. "
    "Echo five is fifth. Foxtrot six is sixth. Golf seven is seventh. Hotel eight ends it.";

void ReadingSteps::ThreeQuickPressesBack() {
    Play(kSentences);
    ASSERT_EQ(sentences.size(), 8u);
    ASSERT_TRUE(HeardFrom(static_cast<long>(sentences[4])));  // Echo, the fifth
    const long heard = recorder->words.back();
    ASSERT_LT(heard, static_cast<long>(sentences[5])) << "the reading ran on too far to test";
    const size_t before = recorder->words.size();
    // Quicker than the engine starts again: each press counts from the one before.
    Keys("alt+Left alt+Left alt+Left");
    const long target = static_cast<long>(sentences[1]);  // Bravo
    EXPECT_EQ(frame->readbase, target);
    const std::vector<long> next = WordsAfter(before, 3);
    // Words of the old reading may still have been on their way; from the first of the new
    // one, the reading goes on from Bravo.
    auto first = std::find(next.begin(), next.end(), target);
    ASSERT_NE(first, next.end()) << "the reading did not go on from the second sentence";
    for (auto w = next.begin(); w != first; ++w) EXPECT_GE(*w, heard);
    ASSERT_TRUE(HeardFrom(WordAfter(target)));
    // Before the new place the text is read, after it not, up to where it was heard before.
    EXPECT_TRUE(Blue(target - 2));
    EXPECT_FALSE(Blue(static_cast<long>(sentences[3])));
    EXPECT_FALSE(Blue(heard));
}

// The steps restart the reading through the channel, whichever engine says the voice.
TEST_F(ReadingSteps, ThreeQuickPressesBackGoOnThreeSentencesBackWithEspeak) {
    ASSERT_TRUE(UseVoice("eSpeak NG \u2014 English (America)"));
    ThreeQuickPressesBack();
}

TEST_F(ReadingSteps, ThreeQuickPressesBackGoOnThreeSentencesBackWithFlite) {
    ASSERT_TRUE(UseVoice("Flite \u2014 slt (US English, female)"));
    ThreeQuickPressesBack();
}

TEST_F(ReadingSteps, WhilePausedAStepMovesThePlaceAndPlayGoesOnFromIt) {
    Play(kSentences);
    ASSERT_TRUE(HeardFrom(static_cast<long>(sentences[1])));
    frame->OnPauseClick();
    const size_t paused = recorder->words.size();
    const long heard = recorder->words.back();
    const size_t current = static_cast<size_t>(
        std::upper_bound(sentences.begin(), sentences.end(), static_cast<size_t>(heard)) -
        sentences.begin() - 1);
    Keys("alt+Right alt+Right");
    const long target = static_cast<long>(sentences[current + 2]);
    // Still paused, the marker already on the place Play goes on from.
    EXPECT_EQ(frame->ispause, 1);
    EXPECT_EQ(Mark(), target);
    EXPECT_TRUE(Blue(target - 2));
    EXPECT_FALSE(Blue(target));
    EXPECT_LE(recorder->words.size(), paused + 1);
    const size_t resumed = recorder->words.size();
    frame->OnPlayClick();
    const std::vector<long> next = WordsAfter(resumed, 2);
    ASSERT_EQ(next.size(), 2u);
    EXPECT_EQ(next[0], target);
    EXPECT_EQ(next[1], WordAfter(target));
}

TEST_F(ReadingSteps, ParagraphKeysGoToTheNextAndBackToTheOneBefore) {
    Play(
        "First part here. Still the first.\n\nSecond part now. It goes on.\n\n"
        "Third part at last. The end of it.\n\nFourth and final part.");
    ASSERT_EQ(paragraphs.size(), 4u);
    ASSERT_TRUE(HeardFrom(0));
    Keys("alt+Down alt+Down");
    EXPECT_EQ(frame->readbase, static_cast<long>(paragraphs[2]));
    ASSERT_TRUE(HeardFrom(WordAfter(static_cast<long>(paragraphs[2]))));
    const size_t before = recorder->words.size();
    Keys("alt+Up");
    const std::vector<long> next = WordsAfter(before, 4);
    EXPECT_NE(std::find(next.begin(), next.end(), static_cast<long>(paragraphs[1])), next.end());
    EXPECT_EQ(frame->readbase, static_cast<long>(paragraphs[1]));
    // On from the last paragraph there is nowhere to go: the reading goes on where it was.
    Keys("alt+Down alt+Down alt+Down");
    EXPECT_EQ(frame->readbase, static_cast<long>(paragraphs[3]));
    ASSERT_TRUE(HeardFrom(static_cast<long>(paragraphs[3])));
    EXPECT_TRUE(WaitFor([&] { return recorder->done; }));
}

TEST_F(ReadingSteps, TheNextSentenceHotkeyStepsWhileAnotherWindowHasTheFocus) {
    // Empty by default: nothing is registered for the steps until a key is chosen.
    RegHotKey();
    for (int n = 7; n <= kHotKeySlots; ++n) EXPECT_EQ(g_keyref[n - 1], 0) << n;
    UnRegHotKey();
    WriteIniFile(g_iniPath, "ReadSet", HotKeySettingsKey(8), "Shift+Ctrl+98");  // F7
    RegHotKey();
    ASSERT_NE(g_keyref[7], 0);
    wxFrame other(nullptr, wxID_ANY, "other");
    other.Show();
    other.Raise();
    ASSERT_TRUE(WaitFor([&] { return other.IsShownOnScreen(); }));
    Play(kSentences);
    ASSERT_TRUE(HeardFrom(0));
    const size_t before = recorder->words.size();
    const long heard = recorder->words.back();
    Keys("ctrl+shift+F7");
    UnRegHotKey();
    // The step goes on from the word heard when the key came; on a slow machine that may be a
    // word after `heard`, heard before the reading moved on.
    long from = heard;
    for (size_t i = before; i < recorder->words.size() && recorder->words[i] < frame->readbase; ++i)
        from = recorder->words[i];
    EXPECT_EQ(frame->readbase, static_cast<long>(StepUnits(sentences, from, 1)));
    EXPECT_GT(frame->readbase, heard);
    EXPECT_TRUE(HeardFrom(frame->readbase));
}

TEST_F(ReadingSteps, TintFollowsTheSentenceOnlyWhenSwitchedOn) {
    EXPECT_FALSE(ReadTintSentence()) << "off by default";
    Play(kSentences);
    ASSERT_TRUE(HeardFrom(static_cast<long>(sentences[1])));
    long from = -1, to = -1;
    frame->editor->Tint(&from, &to);
    EXPECT_EQ(from, to);
    frame->OnStopClick();

    WriteTintSentence(true);
    recorder->done = false;
    recorder->words.clear();
    Play(kSentences);
    ASSERT_TRUE(HeardFrom(static_cast<long>(sentences[1])));
    frame->editor->Tint(&from, &to);
    EXPECT_EQ(from, static_cast<long>(sentences[1]));
    EXPECT_EQ(to, static_cast<long>(sentences[2]) - 1);  // without the blank after it
    ASSERT_TRUE(HeardFrom(static_cast<long>(sentences[2])));
    frame->editor->Tint(&from, &to);
    EXPECT_EQ(from, static_cast<long>(sentences[2]));
    frame->OnStopClick();
    frame->editor->Tint(&from, &to);
    EXPECT_EQ(from, to) << "the tint goes with the reading";
}

TEST_F(ReadingSteps, FooterShowsProgressOfALongReadingAndClearsAtItsEnd) {
    wxString text;
    for (int p = 0; p < 10; ++p) {
        for (int s = 0; s < 8; ++s)
            text += wxString::Format("Part %d sentence %d reads on here. ", p, s);
        text += "\n\n";
    }
    ASSERT_GE(text.length(), 2000u);
    Play(text);
    ASSERT_TRUE(HeardFrom(0));
    const std::regex shape(
        "([0-9]+) % \u00b7 ([0-9]+ h )?[0-9]+ min left|[0-9]+ % \u00b7 [0-9]+ h left");
    ASSERT_TRUE(WaitFor([&] { return !frame->ProgressCaption().empty(); }));
    EXPECT_EQ(frame->FooterCaption(), frame->ProgressCaption());
    std::smatch m;
    std::string caption = frame->ProgressCaption().utf8_string();
    ASSERT_TRUE(std::regex_match(caption, m, shape)) << caption;
    EXPECT_EQ(m[1], "0");
    // Half way through, the footer says so.
    frame->SteerReading(TextUnit::Paragraph, 5);
    ASSERT_TRUE(HeardFrom(frame->readbase));
    caption = frame->ProgressCaption().utf8_string();
    ASSERT_TRUE(std::regex_match(caption, m, shape)) << caption;
    EXPECT_EQ(m[1], "50");
    frame->OnStopClick();
    EXPECT_TRUE(frame->ProgressCaption().empty());
    EXPECT_EQ(frame->FooterCaption(), "Voices by eSpeak NG");
}

TEST_F(ReadingSteps, ShortTextsShowNoProgress) {
    Play(kSentences);
    ASSERT_TRUE(HeardFrom(static_cast<long>(sentences[1])));
    EXPECT_TRUE(frame->ProgressCaption().empty());
    EXPECT_EQ(frame->FooterCaption(), "Voices by eSpeak NG");
}

TEST_F(ReadingSteps, ReadFromHereStartsAtTheWordUnderThePointerNotTheCaret) {
    frame->editor->ProgramSetText(kSentences, true);
    chars = Chars(kSentences);
    sentences = UnitStarts(chars, TextUnit::Sentence);
    frame->editor->SetCharInsertionPoint(0);
    // The pointer on the middle of "Charlie".
    const long word = static_cast<long>(sentences[2]);
    const wxPoint at = frame->editor->ClientToScreen(
        frame->editor->PointFromPosition(static_cast<int>(word + 3)) + wxPoint(2, 6));
    // Once the menu is up, its first item is clicked where it is drawn, as a user would. Keys
    // were not reliable on a busy machine: they reach the menu only after it has taken the
    // keyboard, which comes some time after it is mapped.
    frame->editor->Bind(wxEVT_MENU_OPEN, [](wxMenuEvent& event) {
        event.Skip();
        GtkWidget* menu = event.GetMenu() ? event.GetMenu()->m_menu : nullptr;
        wxTheApp->CallAfter([menu] {
            GtkWidget* first = nullptr;
            WaitFor([&] {
                if (!menu || !gtk_widget_get_mapped(menu)) return false;
                GdkWindow* top = gtk_widget_get_window(gtk_widget_get_toplevel(menu));
                if (!top || !gdk_window_is_viewable(top)) return false;
                GList* items = gtk_container_get_children(GTK_CONTAINER(menu));
                first = items ? GTK_WIDGET(items->data) : nullptr;
                g_list_free(items);
                return first && gtk_widget_get_mapped(first) &&
                       gtk_widget_get_allocated_height(first) > 1;
            });
            if (!first) return;
            GtkWidget* toplevel = gtk_widget_get_toplevel(menu);
            int x = 0, y = 0, originX = 0, originY = 0;
            gtk_widget_translate_coordinates(first, toplevel,
                                             gtk_widget_get_allocated_width(first) / 2,
                                             gtk_widget_get_allocated_height(first) / 2, &x, &y);
            gdk_window_get_origin(gtk_widget_get_window(toplevel), &originX, &originY);
            RunCommand(
                wxString::Format("xdotool mousemove %d %d click 1 &", originX + x, originY + y)
                    .ToStdString());
        });
    });
    RunCommand(wxString::Format("xdotool mousemove %d %d click 3", at.x, at.y).ToStdString());
    ASSERT_TRUE(WaitFor([&] { return !recorder->words.empty(); }));
    EXPECT_EQ(recorder->words.front(), word);
    EXPECT_EQ(frame->readbase, word);
}

}  // namespace
