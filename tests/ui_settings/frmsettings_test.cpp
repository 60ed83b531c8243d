// The settings dialog in a real window: what each page shows, what it changes at once and
// what it stores when it goes.
#include <gtest/gtest.h>

#include <vector>

#include <wx/button.h>
#include <wx/checkbox.h>
#include <wx/choice.h>
#include <wx/fontdlg.h>
#include <wx/notebook.h>
#include <wx/panel.h>
#include <wx/scrolbar.h>
#include <wx/sizer.h>
#include <wx/stattext.h>
#include <wx/testing.h>
#include <wx/uiaction.h>
#include <wx/weakref.h>

#include "base/globals.h"
#include "hotkeys/hotkeys.h"
#include "ui/common/editor_font.h"
#include "settings/reading_switches.h"
#include "settings/settings_store.h"
#include "speech/clsmactts.h"
#include "ui/common/vox_delivery.h"
#include "tests/support/e2e.h"
#include "tests/support/gui_test.h"
#include "tests/support/temp_dir.h"
#include "ui/main/frmmain.h"
#include "ui/main/main_globals.h"
#include "ui/settings/frmsettings.h"

namespace {

// Answers the font dialog with OK and a chosen font, as a user picking one would.
class ChooseFont : public wxExpectModalBase<wxFontDialog, ChooseFont> {
  public:
    explicit ChooseFont(const wxFont& font) : m_font(font) {}

  protected:
    int OnInvoked(wxFontDialog* dialog) const override {
        EXPECT_FALSE(dialog->GetFontData().GetInitialFont().IsOk()) << "no font is preselected";
        // The test hook answers in place of a shown dialog, so the choice has to be put into the
        // dialog's font data by hand; wxID_OK alone would carry no font.
        dialog->GetFontData().SetChosenFont(m_font);
        return wxID_OK;
    }

  private:
    wxFont m_font;
};

// Answers the font dialog as a press on Cancel would, without touching its font data.
class CancelFont : public wxExpectModalBase<wxFontDialog, CancelFont> {
  protected:
    int OnInvoked(wxFontDialog*) const override { return wxID_CANCEL; }
};

class SettingsDialog : public ::testing::Test {
  protected:
    void SetUp() override {
        CopyProgramFolder(dir.Path());
        UseProgramFolder(dir.Path());
        WriteSettings("", "");
        savedVoices = clsvoice().voices->entries;
        clsvoice().voices->entries.clear();
        for (const char* name : {"Voice A", "Voice B", "Voice C", "Voice D"}) {
            VoiceInfo v;
            v.index = static_cast<int>(clsvoice().voices->entries.size());
            v.name = name;
            clsvoice().voices->entries.push_back(v);
        }
        clsvoice().voices->count = static_cast<int>(clsvoice().voices->entries.size());
        g_readerindex = 1;
        g_speed = 0;
        g_font = wxFont(wxFontInfo(13));
    }
    void TearDown() override {
        DestroyAndWait(dialog);
        DestroyAndWait(main);
        UnRegHotKey();
        clsvoice().voices->entries = savedVoices;
        clsvoice().voices->count = static_cast<int>(savedVoices.size());
        frm_ptr_frmmain = nullptr;
        g_parent = nullptr;
    }
    void WriteSettings(const std::string& readSet, const std::string& frmSet) {
        WriteTextFile(dir.File("Settings.xml"),
                      "<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n<Parlance><ReadSet>" + readSet +
                          "</ReadSet><FrmSet>" + frmSet + "</FrmSet></Parlance>\n");
    }
    frmsettings* Open() {
        dialog = new frmsettings(main, 10030, "Settings", wxDefaultPosition, wxSize(400, 250),
                                 wxCAPTION | wxSYSTEM_MENU | wxCLOSE_BOX | wxTAB_TRAVERSAL);
        dialog->Show();
        EXPECT_TRUE(WaitFor([this] { return dialog->IsShownOnScreen(); }));
        Settle();
        return dialog;
    }
    // Destroys the dialog the way the main window does after ShowModal and waits until it
    // is gone.
    void Close() {
        wxWeakRef<frmsettings> gone(dialog.get());
        dialog->Destroy();
        ASSERT_TRUE(WaitFor([&] { return !gone; })) << "dialog never went away";
    }
    // The main window with its speaker list and speed bar (added when this form lacks them).
    void OpenMainWindow() {
        main = new frmmain(nullptr);
        wxWindow* w = main.get();
        if (!w->FindWindow(10010)) {
            auto* speaker = new wxChoice(w, 10010);
            for (auto& v : clsvoice().voices->entries) speaker->Append(v.name);
            speaker->SetSelection(g_readerindex);
        }
        if (!w->FindWindow(10009)) {
            auto* bar = new wxScrollBar(w, 10009);
            bar->SetScrollbar(g_speed + 10, 1, 21, 1);
        }
        main->Show();
        // The main window's whole speaker list follows its first paint.
        auto* speaker = dynamic_cast<SpeakerChoice*>(w->FindWindow(10010));
        const size_t voices = clsvoice().voices->entries.size();
        ASSERT_TRUE(WaitFor([&] { return speaker->GetCount() == voices; }));
    }
    wxString Stored(const char* key) { return ReadIniFile(g_iniPath, "ReadSet", key, "(none)"); }

    TempDir dir;
    wxWeakRef<frmsettings> dialog;
    wxWeakRef<frmmain> main;
    std::vector<VoiceInfo> savedVoices;
};

// Nothing is changed between Open and Close, so the stored column shows what merely opening and
// closing the dialog does to each value. "Shift+Ctrl+Command+100", for one, is shown as "None"
// with "F8" and comes back as plain "100".
TEST_F(SettingsDialog, RowsShowTheStoredHotkeysAndStoreThemBackOnDestroy) {
    WriteSettings(
        "<HotKey1>Ctrl+100</HotKey1><HotKey2>Shift+Ctrl+255</HotKey2>"
        "<HotKey4>Ctrl+55</HotKey4><HotKey5>Shift+Ctrl+Command+100</HotKey5>"
        "<HotKey6>Option+Command+12</HotKey6>",
        "");
    Open();
    struct Row {
        const char* modifier;
        const char* key;
        const char* stored;
    };
    const Row rows[] = {
        {"Control", "F8", "Ctrl+100"},
        {"Shift+Control", "A", "Shift+Ctrl+255"},
        {"Control", "F8", "Ctrl+100"},            // missing: this dialog falls back to "Ctrl+100"
        {"Control", "Left", "Ctrl+123"},          // 55 is no key of the list
        {"None", "F8", "100"},                    // three modifiers are not in the list
        {"Super+Alt", "Q", "Command+Option+12"},  // shown as this system's keys, stored as before
    };
    for (int r = 0; r < 6; ++r) {
        EXPECT_EQ(dialog->m_choiceModifier[r]->GetStringSelection(), rows[r].modifier) << r;
        EXPECT_EQ(dialog->m_choiceKey[r]->GetStringSelection(), rows[r].key) << r;
    }
    Close();
    // Rows count from 0 and settings keys from 1, so row 0 is "HotKey1".
    for (int r = 0; r < 6; ++r) EXPECT_EQ(Stored(HotKeySettingsKey(r + 1).c_str()), rows[r].stored);
}

// A value without a usable number, such as "Ctrl+" or "Ctrl+abc", selects nothing in either list
// of its row and is written back as "0".
TEST_F(SettingsDialog, RowWithoutKeyIsLeftAloneAndNoSelectionStoresKeyZero) {
    WriteSettings(
        "<HotKey1>Ctrl+</HotKey1><HotKey2>Ctrl+abc</HotKey2><HotKey3>Ctrl+101</HotKey3>"
        "<HotKey4>Ctrl+101</HotKey4><HotKey5>Ctrl+101</HotKey5><HotKey6>Ctrl+101</HotKey6>",
        "");
    Open();
    for (int r = 0; r < 2; ++r) {
        EXPECT_EQ(dialog->m_choiceModifier[r]->GetSelection(), wxNOT_FOUND) << r;
        EXPECT_EQ(dialog->m_choiceKey[r]->GetSelection(), wxNOT_FOUND) << r;
    }
    // Row 2 loses only its key and row 3 only its modifier, so each half can be seen on its own:
    // "Ctrl+101" becomes "Ctrl+0" in the first and "101" in the second.
    dialog->m_choiceKey[2]->SetSelection(wxNOT_FOUND);
    dialog->m_choiceModifier[3]->SetSelection(wxNOT_FOUND);
    Close();
    EXPECT_EQ(Stored("HotKey1"), "0");
    EXPECT_EQ(Stored("HotKey2"), "0");
    EXPECT_EQ(Stored("HotKey3"), "Ctrl+0");
    EXPECT_EQ(Stored("HotKey4"), "101");
    // Registered again from what was stored: the slots without a key hold nothing.
    for (int n = 0; n < 3; ++n) EXPECT_EQ(g_keyref[n], 0) << "slot " << n + 1;
}

// Only slot 1 starts with a real key; the others hold key 0. The test presses real keys before and
// after the dialog closes and follows the event kinds that arrive, 11 for slot 1 and 12 for slot
// 2.
TEST_F(SettingsDialog, ChangingSlotOneMovesTheHotkeyWhenTheDialogCloses) {
    WriteSettings(
        "<HotKey1>Ctrl+100</HotKey1><HotKey2>Ctrl+0</HotKey2><HotKey3>Ctrl+0</HotKey3>"
        "<HotKey4>Ctrl+0</HotKey4><HotKey5>Ctrl+0</HotKey5><HotKey6>Ctrl+0</HotKey6>",
        "");
    RegHotKey();
    std::vector<int> kinds;
    wxFrame receiver(nullptr, wxID_ANY, "receiver");
    receiver.Bind(VOX_EVENT_ID_ALL, [&](VoxEvent& e) { kinds.push_back(e.kind); });
    // Hotkey events go to the window in g_parent, so the receiver takes that place and notes each
    // kind.
    g_parent = &receiver;

    Open();
    dialog->m_choiceModifier[0]->SetStringSelection("Shift+Alt");
    dialog->m_choiceKey[0]->SetStringSelection("F9");
    dialog->m_choiceModifier[1]->SetStringSelection("Control");
    dialog->m_choiceKey[1]->SetStringSelection("F10");
    // Nothing changes while the dialog is open.
    RunCommand("xdotool key ctrl+F8");
    // The old key still has to work at this point although the rows already show new ones. Waiting
    // for its event also keeps it from being mixed up with those sent after Close.
    ASSERT_TRUE(WaitFor([&] { return kinds.size() == 1; }));
    Close();
    // The lists show this system's names, but the file keeps its own: "Alt" is written as
    // "Option", and F9 as 101.
    EXPECT_EQ(Stored("HotKey1"), "Shift+Option+101");
    EXPECT_EQ(Stored("HotKey2"), "Ctrl+109");
    // Slot 2's new key comes last: once its kind is in, everything before it was handled.
    RunCommand("xdotool key ctrl+F8 shift+alt+F9 ctrl+F10");
    ASSERT_TRUE(WaitFor([&] { return !kinds.empty() && kinds.back() == 12; }));
    // The first 11 is Ctrl+F8 from before the dialog closed, the second is Shift+Alt+F9, and 12 is
    // Ctrl+F10. If the old key were still registered, the second Ctrl+F8 would add one more 11.
    EXPECT_EQ(kinds, (std::vector<int>{11, 11, 12}));
    // The receiver lives on this function's stack, so the global must let go of it before the
    // function returns.
    g_parent = nullptr;
}

TEST_F(SettingsDialog, SpeedBarRunsFromMinusTenToTen) {
    // Set ahead of both windows, so that they open at the lowest speed and the click has the full
    // range to cross.
    g_speed = -10;
    OpenMainWindow();
    Open();
    EXPECT_EQ(dialog->m_sbarSpeed->GetThumbPosition(), 0);
    EXPECT_EQ(dialog->m_labelSpeed->GetLabel(), "-10");
    EXPECT_EQ(dialog->m_sbarSpeed->GetRange(), 21);

    // A click at the right end of the bar drags the thumb there.
    wxUIActionSimulator sim;
    const wxRect bar = dialog->m_sbarSpeed->GetScreenRect();
    // Aims two pixels inside the right edge at half height, so that the click lands on the bar and
    // not beside it.
    sim.MouseMove(bar.GetRight() - 2, bar.GetTop() + bar.GetHeight() / 2);
    // Lets the pointer's move be handled before the button goes down.
    Settle();
    sim.MouseClick();
    ASSERT_TRUE(WaitFor([&] { return g_speed == 10; }, 60000))
        << "speed after the click: " << g_speed;
    EXPECT_EQ(dialog->m_labelSpeed->GetLabel(), "10");
    auto* mainBar = wxDynamicCast(main->FindWindow(10009), wxScrollBar);
    ASSERT_NE(mainBar, nullptr);
    // The main window's bar has to follow the dialog's: speed 10 plus the offset of 10 is position
    // 20.
    EXPECT_EQ(mainBar->GetThumbPosition(), 20);

    // Every kind of scroll event counts.
    for (wxEventType type : {wxEVT_SCROLL_LINEUP, wxEVT_SCROLL_THUMBTRACK, wxEVT_SCROLL_CHANGED,
                             wxEVT_SCROLL_TOP, wxEVT_SCROLL_PAGEDOWN}) {
        // Scrolling to the top means position 0, which is speed -10. The other kinds use 13, which
        // is speed 3.
        const int pos = type == wxEVT_SCROLL_TOP ? 0 : 13;
        // Moving the thumb from code sends no event, so one is built by hand. Thumb and event
        // carry the same position, so it makes no difference which of them the handler reads.
        dialog->m_sbarSpeed->SetThumbPosition(pos);
        wxScrollEvent event(type, frmsettings::ID_SBAR_SPEED, pos, wxHORIZONTAL);
        event.SetEventObject(dialog->m_sbarSpeed);
        dialog->m_sbarSpeed->GetEventHandler()->ProcessEvent(event);
        EXPECT_EQ(g_speed, pos - 10);
        EXPECT_EQ(dialog->m_labelSpeed->GetLabel(), wxString::Format("%d", pos - 10));
    }
}

TEST_F(SettingsDialog, SpeakerListFollowsTheVoicesAndChoosingIsLiveInTheMainWindow) {
    // Index 2 is "Voice C", which the dialog must show as selected when it opens.
    g_readerindex = 2;
    OpenMainWindow();
    Open();
    ASSERT_EQ(dialog->m_choiceSpeaker->GetCount(), 4u);
    EXPECT_EQ(dialog->m_choiceSpeaker->GetString(0), "Voice A");
    EXPECT_EQ(dialog->m_choiceSpeaker->GetStringSelection(), "Voice C");

    // Selecting from code raises no choice event, so the event a user's pick would send is made
    // here, with the new index in its integer.
    dialog->m_choiceSpeaker->SetSelection(3);
    wxCommandEvent chosen(wxEVT_CHOICE, frmsettings::ID_CHOICE_SPEAKER);
    chosen.SetEventObject(dialog->m_choiceSpeaker);
    chosen.SetInt(3);
    dialog->m_choiceSpeaker->GetEventHandler()->ProcessEvent(chosen);
    EXPECT_EQ(g_readerindex, 3);
    auto* mainSpeaker = dynamic_cast<SpeakerChoice*>(main->FindWindow(10010));
    ASSERT_NE(mainSpeaker, nullptr);
    EXPECT_EQ(mainSpeaker->GetSelection(), 3) << "the main window's list did not follow";
}

TEST_F(SettingsDialog, NoVoicesGiveAnEmptySpeakerList) {
    clsvoice().voices->entries.clear();
    clsvoice().voices->count = 0;
    g_readerindex = 0;
    Open();
    EXPECT_EQ(dialog->m_choiceSpeaker->GetCount(), 0u);
    EXPECT_EQ(dialog->m_choiceSpeaker->GetSelection(), wxNOT_FOUND);
}

TEST_F(SettingsDialog, FontPageShowsTheEditorFontAndChangeFontStoresTheChoice) {
    // Set before Open, because the labels are compared with the font the dialog finds when it is
    // built.
    g_font = wxFont(wxFontInfo(17).FaceName("Monospace").Bold().Italic());
    Open();
    EXPECT_EQ(dialog->m_labelFontName->GetLabel(), g_font.GetFaceName());
    EXPECT_EQ(dialog->m_labelFontSize->GetLabel(), "17");
    EXPECT_EQ(dialog->m_labelFontStyle->GetLabel(), "Bold Italic");

    // Cancelling writes nothing and leaves the labels.
    const std::string before = ReadTextFile(dir.File("Settings.xml"));
    wxCommandEvent click(wxEVT_BUTTON, frmsettings::ID_BUTTON_CHANGEFONT);
    click.SetEventObject(dialog->m_buttonChangeFont);
    // The macro runs the click and answers the modal dialog that it opens; the test fails if no
    // font dialog appears.
    wxTEST_DIALOG(dialog->m_buttonChangeFont->GetEventHandler()->ProcessEvent(click), CancelFont());
    EXPECT_EQ(ReadTextFile(dir.File("Settings.xml")), before);
    EXPECT_EQ(dialog->m_labelFontSize->GetLabel(), "17");

    // Differs from the first font in size, face, weight, slant and underline, so a label left over
    // from before would show. The style label gains the word "Underlined" only here; the font
    // above, without a line, read just "Bold Italic".
    const wxFont chosen(wxFontInfo(21).FaceName("Serif").Light().Underlined());
    wxTEST_DIALOG(dialog->m_buttonChangeFont->GetEventHandler()->ProcessEvent(click),
                  ChooseFont(chosen));
    EXPECT_EQ(g_font.GetPointSize(), 21);
    EXPECT_EQ(g_font.GetFaceName(), chosen.GetFaceName());
    // Compared with the font object and not with the word "Serif", so the check also holds where
    // the system puts another face in its place.
    EXPECT_EQ(dialog->m_labelFontName->GetLabel(), chosen.GetFaceName());
    EXPECT_EQ(dialog->m_labelFontSize->GetLabel(), "21");
    EXPECT_EQ(dialog->m_labelFontStyle->GetLabel(), "Light Normal Underlined");
    // The five keys, written one after another (each is added at the end of the group).
    const std::string after = ReadTextFile(dir.File("Settings.xml"));
    const char* keys[] = {"<FontName>", "<FontSize>21<", "<FontWeight>Light<", "<FontStyle>Normal<",
                          "<FontUnderlined>true<"};
    // Each search starts where the previous key was found, so a key that stands earlier in the
    // file than it should counts as missing.
    size_t at = 0;
    for (const char* key : keys) {
        const size_t found = after.find(key, at);
        ASSERT_NE(found, std::string::npos) << key << " missing or out of order in\n" << after;
        at = found;
    }
}

// The first half checks what the boxes show for given settings, the second what a click writes.
// The value "yes" is neither "true" nor "false" and leaves the switch on, just as a missing key
// does.
TEST_F(SettingsDialog, ReadingSwitchesShowWhatIsStoredAndStoreEachClick) {
    struct Case {
        std::string readSet;
        bool pronunciations, tags;
    };
    const Case cases[] = {
        {"", true, true},  // a missing key means on
        {"<UsePronunciationList>false</UsePronunciationList>", false, true},
        {"<ObeyTags>false</ObeyTags><UsePronunciationList>true</UsePronunciationList>", true,
         false},
        {"<ObeyTags>yes</ObeyTags>", true, true},
    };
    for (const Case& c : cases) {
        // The file is written before each new dialog, and the dialog is closed at the end of the
        // round, so every case starts from its own settings.
        WriteSettings(c.readSet, "");
        Open();
        EXPECT_EQ(dialog->m_checkPronunciations->GetLabel(), "Use the pronunciation list");
        EXPECT_EQ(dialog->m_checkTags->GetLabel(), "Obey speaker, silence and speed tags");
        // The box is not a direct child of the page: one more window lies between them, so the
        // page is its grandparent.
        EXPECT_EQ(dialog->m_checkPronunciations->GetParent()->GetParent(),
                  static_cast<wxWindow*>(dialog->m_pageGeneral));
        EXPECT_EQ(dialog->m_checkPronunciations->GetValue(), c.pronunciations) << c.readSet;
        EXPECT_EQ(dialog->m_checkTags->GetValue(), c.tags) << c.readSet;
        Close();
    }

    // Starts again without either key, so whatever is read back below was written by the clicks.
    WriteSettings("", "");
    Open();
    struct Click {
        wxCheckBox* box;
        const char* key;
    };
    for (Click click : {Click{dialog->m_checkPronunciations, "UsePronunciationList"},
                        Click{dialog->m_checkTags, "ObeyTags"}}) {
        // Off comes first because on is also what a missing key means; the change to "false"
        // proves that the click was stored. Both switches end on, which the two reading functions
        // confirm afterwards.
        for (bool value : {false, true}) {
            click.box->SetValue(value);
            // SetValue sends no event, so the click's event is built here with the state in its
            // integer.
            wxCommandEvent event(wxEVT_CHECKBOX, click.box->GetId());
            event.SetEventObject(click.box);
            event.SetInt(value ? 1 : 0);
            click.box->GetEventHandler()->ProcessEvent(event);
            // Read while the dialog is still open, so the value must be stored by the click itself
            // and not on closing.
            EXPECT_EQ(Stored(click.key), value ? "true" : "false") << click.key;
        }
    }
    EXPECT_TRUE(ReadUsePronunciationList());
    EXPECT_TRUE(ReadObeyTags());
}

TEST_F(SettingsDialog, LayoutHasThreePagesAndFitsItsControls) {
    Open();
    auto* notebook = wxDynamicCast(dialog->FindWindow(frmsettings::ID_NOTEBOOK), wxNotebook);
    ASSERT_NE(notebook, nullptr);
    ASSERT_EQ(notebook->GetPageCount(), 3u);
    EXPECT_EQ(notebook->GetPageText(0), "General");
    EXPECT_EQ(notebook->GetPageText(1), "Font");
    EXPECT_EQ(notebook->GetPageText(2), "HotKey");
    // With this style, command events from the controls stop at the dialog and do not travel on to
    // its parent window.
    EXPECT_TRUE(dialog->HasExtraStyle(wxWS_EX_BLOCK_EVENTS));
    EXPECT_EQ(dialog->m_choiceSpeaker->GetSize().GetWidth(), 150);
    for (int r = 0; r < 6; ++r) {
        // Every row offers the same two lists, so a choice added to one row alone would fail here.
        EXPECT_EQ(dialog->m_choiceModifier[r]->GetCount(), 11u);
        EXPECT_EQ(dialog->m_choiceKey[r]->GetCount(), 63u);
    }
    // Fitted to the sizer: larger than the caller's 400 x 250 starting size in height.
    const wxSize fitted = dialog->GetSizer()->GetMinSize();
    // The sizer's minimum covers the contents only, so it is compared with the client area, which
    // leaves out title bar and borders.
    EXPECT_GE(dialog->GetClientSize().GetHeight(), fitted.GetHeight());
}

}  // namespace

TEST_F(SettingsDialog, StepRowsHoldNoKeyUntilOneIsChosen) {
    WriteSettings(
        "<HotKey1>Ctrl+100</HotKey1><HotKey2>Ctrl+0</HotKey2><HotKey3>Ctrl+0</HotKey3>"
        "<HotKey4>Ctrl+0</HotKey4><HotKey5>Ctrl+0</HotKey5><HotKey6>Ctrl+0</HotKey6>",
        "");
    Open();
    for (int r = 6; r < kHotKeySlots; ++r) {
        EXPECT_EQ(dialog->m_choiceModifier[r]->GetStringSelection(), "None") << r;
        EXPECT_EQ(dialog->m_choiceKey[r]->GetStringSelection(), "None") << r;
    }
    dialog->m_choiceModifier[7]->SetStringSelection("Control");
    dialog->m_choiceKey[7]->SetStringSelection("F7");
    Close();
    EXPECT_EQ(Stored("HotKey7"), "0");
    EXPECT_EQ(Stored("HotKey8"), "Ctrl+98");
    // Registered again from what was stored: only the chosen step holds a key.
    EXPECT_EQ(g_keyref[6], 0);
    EXPECT_NE(g_keyref[7], 0);
    EXPECT_EQ(g_keyref[8], 0);
    Open();
    EXPECT_EQ(dialog->m_choiceModifier[7]->GetStringSelection(), "Control");
    EXPECT_EQ(dialog->m_choiceKey[7]->GetStringSelection(), "F7");
    // "None" takes the key away again.
    dialog->m_choiceKey[7]->SetStringSelection("None");
    Close();
    EXPECT_EQ(Stored("HotKey8"), "Ctrl+0");
    EXPECT_EQ(g_keyref[7], 0);
    UnRegHotKey();
}

TEST_F(SettingsDialog, SentenceTintIsOffUntilItsBoxIsClicked) {
    WriteSettings("", "");
    Open();
    EXPECT_EQ(dialog->m_checkTint->GetLabel(), "Tint the sentence being spoken");
    EXPECT_FALSE(dialog->m_checkTint->GetValue());
    EXPECT_FALSE(ReadTintSentence());
    wxUIActionSimulator sim;
    const wxRect box = dialog->m_checkTint->GetScreenRect();
    sim.MouseMove(box.GetLeft() + 8, box.GetTop() + box.GetHeight() / 2);
    Settle();
    sim.MouseClick();
    ASSERT_TRUE(WaitFor([&] { return Stored("TintSentence") == "true"; }));
    EXPECT_TRUE(ReadTintSentence());
    Close();
}
