// Piper voices installed and removed while the program runs, with its windows open under the
// window manager: from the Get Voices window opened by the main window's menu (the real store,
// the real voice from the cache), a new voice joins every speaker list at once and reads, the
// chosen voice stays chosen as positions move, and removing the voice in use falls back to the
// default voice with a message.
#include <gtest/gtest.h>

#include <algorithm>
#include <cstdlib>
#include <filesystem>
#include <functional>
#include <vector>

#include <wx/app.h>
#include <wx/button.h>
#include <wx/choice.h>
#include <wx/modalhook.h>
#include <wx/msgdlg.h>
#include <wx/stattext.h>
#include <wx/uiaction.h>

#include "base/globals.h"
#include "platform/piper/piper_voice_store.h"
#include "speech/clsmactts.h"
#include "tests/piper/piper_test_data.h"
#include "tests/support/gui_test.h"
#include "tests/support/temp_dir.h"
#include "ui/common/editor_font.h"
#include "ui/common/speaker_choice.h"
#include "ui/common/voice_reload.h"
#include "ui/main/editor_box.h"
#include "ui/main/frmaddtag.h"
#include "ui/main/frmmain.h"
#include "ui/main/frmvoicechooser.h"
#include "ui/main/voice_folder_watch.h"
#include "ui/mini/frmminiset.h"
#include "ui/settings/frmsettings.h"
#include "ui/voices/frmgetvoices.h"

namespace fs = std::filesystem;

namespace {

const char kLjspeech[] = "en_US-ljspeech-medium";
const char kJohn[] = "en_US-john-medium";
const char kCori[] = "en_GB-cori-high";
// Spelled exactly as the speaker lists show them, dash included, because the tests look entries up
// and compare them by the whole name.
const wxString kLjspeechName =
    wxString::FromUTF8("Piper \u2014 English (United States), ljspeech, medium");
const wxString kJohnName = wxString::FromUTF8("Piper \u2014 English (United States), john, medium");
const wxString kCoriName = wxString::FromUTF8("Piper \u2014 English (Great Britain), cori, high");

// Shows the Get Voices window as the program does and answers message boxes with OK,
// remembering what they said.
class MessageAnswerer : public wxModalDialogHook {
  public:
    // The hook works for as long as the object lives, so a test declares it before the step that
    // may raise a message.
    MessageAnswerer() { Register(); }
    ~MessageAnswerer() override { Unregister(); }
    std::vector<wxString> messages;

  protected:
    // wxID_NONE lets a dialog run as usual, which is how the Get Voices window still opens.
    // Another value becomes the result of ShowModal and the box is not put on screen, so nothing
    // blocks the test.
    int Enter(wxDialog* dialog) override {
        auto* box = dynamic_cast<wxMessageDialog*>(dialog);
        if (!box) return wxID_NONE;
        messages.push_back(box->GetMessage());
        return wxID_OK;
    }
    void Exit(wxDialog*) override {}
};

// A failed ASSERT here leaves only this helper; the calling test goes on and fails at its own next
// check.
void Click(wxWindow* button) {
    ASSERT_TRUE(button->IsEnabled());
    wxUIActionSimulator sim;
    // Aims at the middle of the button in screen coordinates: an 80 by 30 button is clicked at
    // (40, 15) from its corner. The events settle after the move, so that the button has seen the
    // pointer arrive before the press.
    sim.MouseMove(
        button->ClientToScreen(wxPoint(button->GetSize().x / 2, button->GetSize().y / 2)));
    Settle();
    sim.MouseClick();
    Settle();
}

// Finds the window as soon as it exists, even before it is on screen, so callers check that it is
// shown too. Null when there is none.
frmgetvoices* OpenGetVoices() {
    for (wxWindow* window : wxTopLevelWindows)
        if (auto* voices = dynamic_cast<frmgetvoices*>(window)) return voices;
    return nullptr;
}

std::vector<wxString> Names(const wxItemContainerImmutable& list) {
    std::vector<wxString> names;
    for (unsigned i = 0; i < list.GetCount(); ++i) names.push_back(list.GetString(i));
    return names;
}

bool Lists(const wxItemContainerImmutable& list, const wxString& name) {
    return list.FindString(name, true) != wxNOT_FOUND;
}

// One copy serves the tests of this process, made on first use; the static folder lasts until the
// process ends.
TempDir& ProgramFolder() {
    static TempDir folder;
    static bool copied = false;
    if (!copied) {
        CopyProgramFolder(folder.Path());
        copied = true;
    }
    return folder;
}

class VoicesWhileRunning : public ::testing::Test {
  protected:
    // The voice folder holds ljspeech when the program starts, as a user's would; the channel
    // is made with the first window.
    static void SetUpTestSuite() {
        data_ = new PiperTestData;
        data_->CopyVoice(kLjspeech, kLjspeech, true);
    }
    static void TearDownTestSuite() {
        // The channel stops before the test data is deleted, since the voice it may be speaking
        // with came from there.
        clsvoice().Stop();
        delete data_;
    }

    void SetUp() override {
        // The program folder, the speed and the font are set before the main window is made, so
        // that it starts from them.
        UseProgramFolder(ProgramFolder().Path());
        g_speed = 0;
        ReadFontStyle();
        frame = new frmmain(nullptr);
        frame->Show();
        // The window is ready once its list holds as many names as the channel has voices; the
        // tests use positions in one as positions in the other.
        ASSERT_TRUE(WaitFor([&] {
            return frame->IsShownOnScreen() &&
                   frame->choice_speaker->GetCount() == clsvoice().voices->entries.size();
        }));
    }

    void TearDown() override {
        frame->OnStopClick();
        DestroyAndWait(frame);
        // Back to the voices the suite started with, the default voice chosen meanwhile.
        g_readerindex = 0;
        // Called for both voices whether or not the test installed them, so the results are not
        // looked at.
        for (const char* key : {kJohn, kCori}) PiperVoiceStore::Remove(key);
        if (!PiperVoiceStore::IsInstalled(kLjspeech)) data_->CopyVoice(kLjspeech, kLjspeech, true);
        bool back = false;
        // The reload ends later, through the callback. Waiting for it keeps the next test from
        // starting on a list that is still changing.
        ReloadVoicesEverywhere([&] { back = true; });
        EXPECT_TRUE(WaitFor([&] { return back; }));
    }

    // SetSelection sends no event in wxWidgets, so the choice event a user's pick would cause is
    // built and sent by hand. The last check makes sure that the window's handler took it and
    // stored the new position in g_readerindex.
    void Choose(const wxString& name) {
        const int index = frame->choice_speaker->FindString(name, true);
        ASSERT_NE(index, wxNOT_FOUND) << name;
        frame->choice_speaker->SetSelection(index);
        wxCommandEvent chosen(wxEVT_CHOICE, ID_CHOICE_SPEAKER);
        chosen.SetEventObject(frame->choice_speaker);
        chosen.SetInt(index);
        frame->choice_speaker->ProcessWindowEvent(chosen);
        ASSERT_EQ(g_readerindex, index);
    }

    // Opens Get Voices from the menu, as the user does; `drive` runs while it is shown, then
    // the window is closed with its Close button.
    void WithGetVoices(const std::function<void(frmgetvoices*)>& drive) {
        // The menu event below blocks while the modal window is open, so the work is queued first
        // and runs from that window's event loop. The locals captured by reference stay valid
        // because this function has not returned by then.
        bool ran = false;
        wxTheApp->CallAfter([&] {
            frmgetvoices* window = nullptr;
            const bool shown = WaitFor([&] {
                window = OpenGetVoices();
                return window && window->IsShownOnScreen() && !window->Busy();
            });
            EXPECT_TRUE(shown) << "the Get Voices window did not come up";
            // Without a window there is nothing to drive or close; `ran` stays false and the last
            // check of this function reports it.
            if (!window) return;
            if (shown) {
                Settle();
                drive(window);
            }
            ran = true;
            // Reached even when an ASSERT inside `drive` failed, as that leaves only the callback.
            // The window is thus closed in that case too, and only once it is no longer busy.
            WaitFor([&] { return !window->Busy(); });
            window->EndModal(wxID_CLOSE);
        });
        wxCommandEvent menu(wxEVT_MENU, ID_MENU_GETVOICES);
        frame->ProcessWindowEvent(menu);
        EXPECT_TRUE(ran);
    }

    // Picking can leave the window busy for a while, so this waits until it is idle before the
    // caller clicks a button that depends on the pick.
    static void Pick(frmgetvoices* window, const std::string& key) {
        ASSERT_TRUE(window->PickVoice(key)) << key;
        ASSERT_TRUE(WaitFor([&] { return !window->Busy(); }));
        Settle();
    }

    // The callers take an empty result to mean that no word is marked at the moment.
    wxString MarkedWord() {
        long from = 0, to = 0;
        frame->editor->WordMark(&from, &to);
        return frame->editor->CharRange(from, to);
    }

    static PiperTestData* data_;
    frmmain* frame = nullptr;
};

PiperTestData* VoicesWhileRunning::data_ = nullptr;

TEST_F(VoicesWhileRunning, AnInstalledVoiceJoinsTheListAtOnceAndReadsWhileTheChosenOneStays) {
    ASSERT_TRUE(Lists(*frame->choice_speaker, kLjspeechName));
    ASSERT_FALSE(Lists(*frame->choice_speaker, kJohnName));
    Choose(kLjspeechName);
    // Remembered because the new voice is expected at this very position: with ljspeech at 1, john
    // comes to 1 and ljspeech moves to 2.
    const int before = g_readerindex;
    MessageAnswerer answer;

    WithGetVoices([&](frmgetvoices* window) {
        Pick(window, kJohn);
        Click(window->m_install);
        // While the Get Voices window is still open, the main window lists the new voice.
        ASSERT_TRUE(WaitFor([&] { return Lists(*frame->choice_speaker, kJohnName); }, 600000))
            << window->m_step->GetLabel();
        EXPECT_NE(window->m_step->GetLabel().Find("in the speaker lists now"), wxNOT_FOUND)
            << window->m_step->GetLabel();
    });
    EXPECT_TRUE(answer.messages.empty());
    EXPECT_EQ(frame->choice_speaker->GetCount(), clsvoice().voices->entries.size());
    EXPECT_EQ(Names(*frame->choice_speaker)[static_cast<size_t>(before)], kJohnName)
        << "john sorts before ljspeech and takes its place";
    // ljspeech moved one down and is still the chosen voice, by the list and by the setting.
    EXPECT_EQ(frame->choice_speaker->GetStringSelection(), kLjspeechName);
    EXPECT_EQ(g_readerindex, before + 1);
    EXPECT_EQ(clsvoice().voices->entries[static_cast<size_t>(g_readerindex)].name, kLjspeechName);

    // The new voice reads, its words marked in order.
    Choose(kJohnName);
    frame->editor->ProgramSetText(
        "The new voice reads these words at once, one after another, from the first to the "
        "last of them, without a restart.",
        true);
    frame->editor->SetCharInsertionPoint(0);
    frame->OnPlayClick();
    std::vector<wxString> marked;
    // The wait also does the sampling: each poll notes the marked word if it differs from the last
    // one noted. A word marked only between two polls is missed, so the list may have gaps.
    ASSERT_TRUE(WaitFor([&] {
        const wxString word = MarkedWord();
        if (!word.empty() && (marked.empty() || marked.back() != word)) marked.push_back(word);
        return frame->isidle == 1;
    }));
    EXPECT_TRUE(answer.messages.empty()) << "no failure was told";
    const std::vector<wxString> all = {"The",  "new",     "voice", "reads",  "these",   "words",
                                       "at",   "once",    "one",   "after",  "another", "from",
                                       "the",  "first",   "to",    "the",    "last",    "of",
                                       "them", "without", "a",     "restart"};
    size_t next = 0;
    // Checks for order, not for completeness. "new", "these", "the" move `next` to 1, 4 and 12,
    // skipping what was missed; "voice" after "these" would run it to 22, the end, and fail.
    // `next` stays on a match, so a word may match the same place again.
    for (const wxString& word : marked) {
        while (next < all.size() && all[next] != word) ++next;
        EXPECT_LT(next, all.size()) << word << " out of order";
    }
    // Without a lower bound, a run in which no word was ever marked would pass the order check.
    EXPECT_GE(marked.size(), 4u);
}

TEST_F(VoicesWhileRunning, RemovingTheVoiceInUseFallsBackToTheDefaultVoiceAndSaysSo) {
    Choose(kLjspeechName);
    // Taken before the removal. The test counts on entry 0 being another voice than ljspeech, as
    // this name must still be listed afterwards.
    const wxString fallback = clsvoice().voices->entries[0].name;
    MessageAnswerer answer;
    WithGetVoices([&](frmgetvoices* window) {
        Pick(window, kLjspeech);
        Click(window->m_remove);
        ASSERT_TRUE(WaitFor([&] { return !Lists(*frame->choice_speaker, kLjspeechName); }));
    });
    EXPECT_FALSE(PiperVoiceStore::IsInstalled(kLjspeech));
    EXPECT_EQ(frame->choice_speaker->GetCount(), clsvoice().voices->entries.size());
    EXPECT_EQ(g_readerindex, 0);
    EXPECT_EQ(frame->choice_speaker->GetSelection(), 0);
    EXPECT_EQ(frame->choice_speaker->GetStringSelection(), fallback);
    EXPECT_EQ(clsvoice().LastVoice(), 0) << "the channel speaks with the default voice";
    // Fatal, unlike the checks around it, because the next lines read the first message.
    ASSERT_EQ(answer.messages.size(), 1u);
    EXPECT_NE(answer.messages[0].Find(kLjspeechName + "\" is not installed any more"), wxNOT_FOUND)
        << answer.messages[0];
    EXPECT_NE(answer.messages[0].Find(fallback), wxNOT_FOUND) << answer.messages[0];

    // The default voice reads.
    frame->editor->ProgramSetText("Reading on with the default voice.", true);
    frame->editor->SetCharInsertionPoint(0);
    frame->OnPlayClick();
    bool sawWord = false;
    ASSERT_TRUE(WaitFor([&] {
        // Once true it stays true, since the mark may be gone by the time reading ends.
        sawWord = sawWord || !MarkedWord().empty();
        return frame->isidle == 1;
    }));
    EXPECT_TRUE(sawWord);
}

TEST_F(VoicesWhileRunning, EverySpeakerListOpenFollowsAndKeepsItsChoiceByIdentity) {
    Choose(kLjspeechName);
    auto* settings = new frmsettings(frame, 10030, "Settings");
    auto* miniset = new frmminiset(nullptr, 10027, "MiniBoard Settings");
    auto* tags = new frmaddtag(nullptr, wxID_ANY);
    auto* chooser = new frmvoicechooser(nullptr, g_readerindex);
    settings->Show();
    miniset->Show();
    tags->Show();
    chooser->Show();
    ASSERT_TRUE(WaitFor([&] {
        return settings->IsShownOnScreen() && miniset->IsShownOnScreen() &&
               tags->IsShownOnScreen() && chooser->IsShownOnScreen();
    }));
    // The Reader list of the MiniBoard settings, by its id.
    auto* reader = dynamic_cast<SpeakerChoice*>(miniset->FindWindow(10047));
    ASSERT_NE(reader, nullptr);
    // This list has a selection of its own, so it is put on ljspeech by hand to be followed like
    // the others.
    tags->cbospeaker->SetSelection(tags->cbospeaker->FindString(kLjspeechName, true));
    // Plain pointers into the open windows, usable only until those are destroyed at the end of
    // the test.
    const std::vector<wxItemContainerImmutable*> lists = {
        frame->choice_speaker, settings->m_choiceSpeaker, reader, tags->cbospeaker};

    struct Case {
        const char* what;
        std::function<void()> change;
        std::vector<wxString> listed, unlisted;
    };
    // The cases build on each other and must keep this order: ljspeech alone, then with cori, then
    // with cori and john, then with john only.
    const std::vector<Case> cases = {
        {"cori installed",
         [&] { data_->CopyVoice(kCori, kCori, true); },
         {kCoriName, kLjspeechName},
         {}},
        {"john installed",
         [&] { data_->CopyVoice(kJohn, kJohn, true); },
         {kCoriName, kJohnName, kLjspeechName},
         {}},
        {"cori removed",
         [&] { ASSERT_TRUE(PiperVoiceStore::Remove(kCori).Ok()); },
         {kJohnName, kLjspeechName},
         {kCoriName}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        // Changes only the voice folder; the reload that follows is what the lists are checked
        // after.
        c.change();
        bool back = false;
        ReloadVoicesEverywhere([&] { back = true; });
        ASSERT_TRUE(WaitFor([&] { return back; }));
        // The main window's list is the yardstick: its length is checked against the channel's
        // voices, then the other lists against it.
        const std::vector<wxString> now = Names(*frame->choice_speaker);
        EXPECT_EQ(now.size(), clsvoice().voices->entries.size());
        for (wxItemContainerImmutable* list : lists) {
            EXPECT_EQ(Names(*list), now) << "every list holds the same voices in the same order";
            for (const wxString& name : c.listed) EXPECT_TRUE(Lists(*list, name)) << name;
            for (const wxString& name : c.unlisted) EXPECT_FALSE(Lists(*list, name)) << name;
            EXPECT_EQ(list->GetStringSelection(), kLjspeechName);
        }
        EXPECT_EQ(now[static_cast<size_t>(g_readerindex)], kLjspeechName);
        // The voice chooser's pick and voices are positions too.
        EXPECT_EQ(chooser->ChosenVoice(), g_readerindex);
        // Sorted to get at the highest position. With five voices there must be five positions and
        // the highest must be 4; one left over from a longer list would be larger.
        std::vector<int> shown = chooser->ShownVoices();
        std::sort(shown.begin(), shown.end());
        EXPECT_EQ(shown.size(), now.size());
        EXPECT_EQ(shown.back(), static_cast<int>(now.size()) - 1);
    }
    DestroyAndWait(chooser);
    DestroyAndWait(tags);
    DestroyAndWait(miniset);
    DestroyAndWait(settings);
}

TEST_F(VoicesWhileRunning, AVoiceInstalledByTheCommandLineInATerminalJoinsAndLeavesTheLists) {
    Choose(kLjspeechName);
    MessageAnswerer answer;
    const std::string parlance = std::string(PARLANCE_BIN_DIR) + "/parlance";
    struct Case {
        const char* command;
        bool listed;
    };
    // Installing comes first, as the second command removes what the first one put there.
    for (const Case& c : {Case{"--install-voice", true}, Case{"--remove-voice", false}}) {
        SCOPED_TRACE(c.command);
        // Another process, as from a terminal; the window hears of it through the folder.
        ASSERT_EQ(std::system((parlance + " " + c.command + " " + kCori + " >/dev/null").c_str()),
                  0);
        // Waits for the name to appear in the first case and to vanish in the second.
        ASSERT_TRUE(WaitFor([&] { return Lists(*frame->choice_speaker, kCoriName) == c.listed; }));
        EXPECT_EQ(frame->choice_speaker->GetCount(), clsvoice().voices->entries.size());
        EXPECT_EQ(frame->choice_speaker->GetStringSelection(), kLjspeechName);
        EXPECT_EQ(clsvoice().voices->entries[static_cast<size_t>(g_readerindex)].name,
                  kLjspeechName);
    }
    // The voice that came and went was never the chosen one, so there is no fallback to tell
    // about.
    EXPECT_TRUE(answer.messages.empty());
}

TEST_F(VoicesWhileRunning, AVoiceFolderMadeAfterStartUpIsWatchedOnceItIsThere) {
    TempDir root;
    int reloads = 0;
    auto count = [&](wxCommandEvent& event) {
        // Skip passes the event on to the window's own handlers, which would otherwise not see it.
        ++reloads;
        event.Skip();
    };
    // The lambda has a name because Unbind must be given the same object to find this binding.
    frame->Bind(EVT_VOICES_RELOADED, count);
    {
        // The watch starts on a path of which no part exists yet below the temporary folder. Its
        // block ends it before the counter is unbound and the folder goes.
        VoiceFolderWatch watch(root.File("data/parlance/voices"));
        // The folders come one by one, as a first install makes them.
        for (const char* made : {"data", "data/parlance", "data/parlance/voices"}) {
            // One level at a time, with the events handled in between, so that the watch can
            // notice each folder before the next one is made inside it.
            fs::create_directory(root.File(made));
            HandleQueuedEvents();
        }
        WriteTextFile(root.File("data/parlance/voices/mine.onnx.json"), "{}");
        EXPECT_TRUE(WaitFor([&] { return reloads > 0; }));
        // Removed with everything in it and made again: still watched.
        reloads = 0;
        // From here the counter is zeroed before each change. The checks ask for more than zero,
        // not for exactly one, as a single change may cause several reloads.
        fs::remove_all(root.File("data/parlance/voices"));
        EXPECT_TRUE(WaitFor([&] { return reloads > 0; }));
        reloads = 0;
        fs::create_directory(root.File("data/parlance/voices"));
        EXPECT_TRUE(WaitFor([&] { return reloads > 0; }));
        reloads = 0;
        WriteTextFile(root.File("data/parlance/voices/again.onnx"), "");
        EXPECT_TRUE(WaitFor([&] { return reloads > 0; })) << "the folder made again is watched";
        // Renamed away: its files are not the voices any more.
        reloads = 0;
        // No file is deleted here: the folder leaves the watched path with its files still in it.
        fs::rename(root.File("data/parlance/voices"), root.File("data/parlance/old"));
        EXPECT_TRUE(WaitFor([&] { return reloads > 0; }));
    }
    // The window outlives this function, while the handler writes to a local counter, so it must
    // be unbound before returning.
    frame->Unbind(EVT_VOICES_RELOADED, count);
}

}  // namespace
