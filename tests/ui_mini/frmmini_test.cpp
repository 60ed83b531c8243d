#include <sys/stat.h>

#include <algorithm>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <string>

#include <wx/checkbox.h>
#include <wx/choice.h>
#include <wx/filedlg.h>
#include <wx/frame.h>
#include <wx/msgdlg.h>
#include <wx/scrolbar.h>
#include <wx/stattext.h>
#include <wx/uiaction.h>
#include <wx/utils.h>

#include "base/globals.h"
#include "platform/audio_file.h"
#include "platform/audio_format.h"
#include "ui/common/vox_delivery.h"
#include "tests/support/e2e.h"
#include "tests/support/file_chooser.h"
#include "tests/support/framed_rect.h"
#include "tests/support/gui_test.h"
#include "tests/ui_mini/mini_fixture.h"
#include "ui/common/window_globals.h"
#include "ui/mini/frmminiset.h"
#include "ui/mini/mini_export_progress.h"
#include "ui/mini/mini_globals.h"
#include "ui/mini/mini_picture.h"
#include "ui/mini/mini_rules.h"
#include "ui/mini/mini_text_box.h"
#include "platform/mouse_monitor.h"
#include "ui/mini/selection_watcher.h"

namespace {

// Answers Save Audio's dialog with `path` as a user would choose it, and waits until GTK's
// chooser is done with the name (an answer given without that races the chooser's timer).
Answer<wxFileDialog> ChosenFile(const std::string& path) {
    return Answer<wxFileDialog>([path](wxFileDialog* d) {
        ChooseInFileDialog(d, wxString::FromUTF8(path));
        return int(wxID_OK);
    });
}

enum {
    ID_PLAY = 10119,
    ID_PAUSE = 10075,
    ID_STOP = 10120,
    ID_WATCH = 10078,
    ID_AUDIO = 10121,
    ID_BACK = 10122,
    ID_SETTINGS = 10123,
    ID_SLIDE_UP = 10073,
    ID_SLIDE_DOWN = 10074,
    ID_LOWER = 10071,
    ID_TEXT = 10070,
};

using MiniBoard = MiniBoardTest;

TEST_F(MiniBoard, TextPanelOpensOnlyWhenStoredAsExactlyTrue) {
    struct Case {
        const char* stored;  // null: key missing
        bool open;
    } cases[] = {
        {nullptr, false}, {"false", false}, {"True", false}, {"yes", false}, {"true", true}};
    for (const Case& c : cases) {
        WriteSettings(c.stored);
        frmmini* m = OpenMini();
        const char* name = c.stored ? c.stored : "(missing)";
        EXPECT_EQ(m->IsTextShown(), c.open) << name;
        EXPECT_EQ(m->GetClientSize(), c.open ? wxSize(300, 228) : wxSize(300, 70)) << name;
        EXPECT_EQ(m->FindWindow(ID_LOWER)->IsShown(), c.open) << name;
        EXPECT_EQ(Picture(ID_SLIDE_UP)->IsShown(), c.open) << name;
        EXPECT_EQ(Picture(ID_SLIDE_DOWN)->IsShown(), !c.open) << name;
        m->CloseMe();
        m->Destroy();
        ASSERT_TRUE(WaitFor([this] { return !MiniAlive(); }));
    }
}

TEST_F(MiniBoard, OpeningTakesOverTheNotificationsAndStartsStopped) {
    g_wc = false;
    frmmini* m = OpenMini();
    EXPECT_EQ(g_parent, m);
    EXPECT_EQ(thismini, m);
    EXPECT_TRUE(IsMouseWatched());
    EXPECT_EQ(m->GetTitle(), "MiniBoard");
    EXPECT_EQ(m->GetId(), 10026);
    EXPECT_EQ(m->isidle, 1);
    EXPECT_EQ(m->ispause, 0);
    EXPECT_TRUE(Picture(ID_PLAY)->IsShown());
    EXPECT_FALSE(Picture(ID_PAUSE)->IsShown());
    EXPECT_EQ(Picture(ID_PLAY)->GetPosition(), Picture(ID_PAUSE)->GetPosition());
    EXPECT_EQ(Picture(ID_SLIDE_UP)->GetPosition(), Picture(ID_SLIDE_DOWN)->GetPosition());
    EXPECT_EQ(Picture(ID_WATCH)->PictureName(), "select_off.png");
    EXPECT_EQ(Picture(ID_AUDIO)->PictureName(), "minimp3_normal.png");
    auto* text = dynamic_cast<MiniTextBox*>(m->FindWindow(ID_TEXT));
    ASSERT_NE(text, nullptr);
    EXPECT_TRUE(text->GetReadOnly());
    EXPECT_EQ(text->GetText(), "");
}

TEST_F(MiniBoard, WithoutADesktopMonitorItSaysSoAndStaysOpen) {
    // No X display to watch: the monitor cannot be installed (the toolkit keeps its own).
    const std::string display = std::getenv("DISPLAY");
    ::unsetenv("DISPLAY");
    wxString message, caption;
    wxTEST_DIALOG(OpenMini(), Answer<wxMessageDialog>([&](wxMessageDialog* d) {
                      message = d->GetMessage();
                      caption = d->GetTitle();
                      return wxID_OK;
                  }));
    ::setenv("DISPLAY", display.c_str(), 1);
    EXPECT_EQ(message, "register mouse event error");
    EXPECT_EQ(caption, "Parlance");
    EXPECT_FALSE(IsMouseWatched());
    ASSERT_TRUE(MiniAlive());
    EXPECT_EQ(thismini, mini.get());
    EXPECT_EQ(g_parent, mini.get());
}

TEST_F(MiniBoard, PictureLookupServesExactlyItsSixteenNames) {
    std::remove(dir.File("slidedown_press.png").c_str());
    WriteTextFile(dir.File("select_on.png"), "");
    // A picture outside the list is not served even when the file exists.
    wxImage image(4, 4);
    ASSERT_TRUE(image.SaveFile(wxString::FromUTF8(dir.File("minibg.png")), wxBITMAP_TYPE_PNG));
    ASSERT_TRUE(image.SaveFile(wxString::FromUTF8(dir.File("play_normal.png")), wxBITMAP_TYPE_PNG));
    EXPECT_TRUE(frmmini::GetBitmapResource("minibg.png").IsOk());
    EXPECT_FALSE(frmmini::GetBitmapResource("play_normal.png").IsOk());
    EXPECT_FALSE(frmmini::GetBitmapResource("select_on.png").IsOk())
        << "an empty file is no picture";
    EXPECT_FALSE(frmmini::GetBitmapResource("slidedown_press.png").IsOk()) << "missing file";
}

TEST_F(MiniBoard, PlayPauseResumeAndStopStates) {
    g_lastreadstr = "One two three four.";
    frmmini* m = OpenMini();
    m->OnPlayClick(g_lastreadstr);
    EXPECT_EQ(m->isidle, 0);
    EXPECT_EQ(m->ispause, 0);
    EXPECT_FALSE(Picture(ID_PLAY)->IsShown());
    EXPECT_TRUE(Picture(ID_PAUSE)->IsShown());
    EXPECT_EQ(m->TextBox()->GetText(), "One two three four.");

    m->OnPauseClick();
    EXPECT_EQ(m->isidle, 1);
    EXPECT_EQ(m->ispause, 1);
    EXPECT_TRUE(Picture(ID_PLAY)->IsShown());
    EXPECT_FALSE(Picture(ID_PAUSE)->IsShown());

    // Hotkey play/pause while paused resumes: the text is not started again.
    g_lastreadstr = "Another text";
    DeliverVoxKind(11);
    EXPECT_EQ(m->isidle, 0);
    EXPECT_FALSE(Picture(ID_PLAY)->IsShown());
    EXPECT_EQ(m->TextBox()->GetText(), "One two three four.");
    // And while speaking it pauses.
    DeliverVoxKind(11);
    EXPECT_EQ(m->isidle, 1);
    EXPECT_EQ(m->ispause, 1);

    LeftDown(ID_STOP);
    EXPECT_EQ(Picture(ID_STOP)->PictureName(), "ministop_press.png");
    LeftUp(ID_STOP);
    EXPECT_EQ(Picture(ID_STOP)->PictureName(), "ministop_normal.png");
    EXPECT_EQ(m->isidle, 1);
    EXPECT_EQ(m->ispause, 0);
    EXPECT_TRUE(Picture(ID_PLAY)->IsShown());
    // After Stop the hotkey reads the current text anew.
    DeliverVoxKind(11);
    EXPECT_EQ(m->isidle, 0);
    EXPECT_EQ(m->TextBox()->GetText(), "Another text");
}

TEST_F(MiniBoard, PlayWithNothingCapturedStillShowsTheSpeakingLook) {
    frmmini* m = OpenMini();
    LeftDown(ID_PLAY);
    EXPECT_EQ(m->isidle, 0);
    EXPECT_TRUE(Picture(ID_PAUSE)->IsShown());
    EXPECT_EQ(m->TextBox()->GetText(), "");
}

TEST_F(MiniBoard, EndOfSpeechReturnsToStoppedThroughTheVoiceEndTimer) {
    frmmini* m = OpenMini();
    m->OnPlayClick("Short.");
    DeliverVoxEvent(2, 0, 0);
    EXPECT_EQ(m->isidle, 0) << "the follow-up waits for its timer";
    ASSERT_TRUE(WaitFor([m] { return m->isidle == 1; }));
    EXPECT_TRUE(Picture(ID_PLAY)->IsShown());
}

TEST_F(MiniBoard, SpokenWordsTurnCyanAndTheCurrentWordIsMarkedNotSelected) {
    frmmini* m = OpenMini();
    MiniTextBox* text = m->TextBox();
    // Accented letters take two bytes each: offsets must stay in characters.
    const wxString sentence = wxString::FromUTF8("Été über naïve words");
    text->ShowText(sentence);
    m->hlend = 0;

    DeliverVoxEvent(1, 4, 4);  // "über"
    EXPECT_EQ(g_wordhl_pos, 4);
    EXPECT_EQ(g_wordhl_len, 8) << "an end, not a length";
    m->wordhl(g_wordhl_pos, g_wordhl_len);
    EXPECT_EQ(m->hlend, 8);
    for (long i = 0; i < 8; ++i) EXPECT_TRUE(text->IsSpokenAt(i)) << i;
    for (long i = 8; i < text->CharCount(); ++i) EXPECT_FALSE(text->IsSpokenAt(i)) << i;
    EXPECT_EQ(text->CharRange(text->MarkStart(), text->MarkEnd()), wxString::FromUTF8("über"));
    EXPECT_TRUE(text->IsMarkedAt(4));
    EXPECT_FALSE(text->IsMarkedAt(0));
    EXPECT_EQ(text->GetSelectionStart(), text->GetSelectionEnd()) << "never a real selection";

    DeliverVoxEvent(1, 9, 5);  // "naïve"
    m->wordhl(g_wordhl_pos, g_wordhl_len);
    EXPECT_TRUE(text->IsSpokenAt(13));
    EXPECT_FALSE(text->IsSpokenAt(14));
    EXPECT_FALSE(text->IsMarkedAt(4)) << "the mark moves on";
    EXPECT_EQ(text->CharRange(text->MarkStart(), text->MarkEnd()), wxString::FromUTF8("naïve"));

    // A word notice of length 0 paints and marks nothing.
    DeliverVoxEvent(1, 15, 0);
    m->wordhl(g_wordhl_pos, g_wordhl_len);
    EXPECT_EQ(m->hlend, 14);
    EXPECT_FALSE(text->IsSpokenAt(15));
    EXPECT_EQ(text->MarkStart(), 9);

    LeftDown(ID_STOP);
    for (long i = 0; i < text->CharCount(); ++i) {
        EXPECT_FALSE(text->IsSpokenAt(i)) << i;
        EXPECT_FALSE(text->IsMarkedAt(i)) << i;
    }
    EXPECT_EQ(text->GetText(), sentence) << "Stop keeps the text";
    EXPECT_EQ(m->hlend, 0);
    EXPECT_EQ(g_wordhl_pos, 0);
    EXPECT_EQ(g_wordhl_len, 0);
    EXPECT_EQ(text->StyleGetForeground(text->GetStyleAt(0)), wxColour(255, 255, 255));
    EXPECT_EQ(text->StyleGetBackground(text->GetStyleAt(0)), wxColour(14, 31, 66));
}

TEST_F(MiniBoard, SpokenColourIsCyanOnTheSameBackground) {
    frmmini* m = OpenMini();
    MiniTextBox* text = m->TextBox();
    text->ShowText("Hello there");
    m->wordhl(0, 5);
    const int style = text->GetStyleAt(0);
    EXPECT_EQ(text->StyleGetForeground(style), wxColour(0, 255, 255));
    EXPECT_EQ(text->StyleGetBackground(style), wxColour(14, 31, 66));
    // A re-entered painter does nothing.
    m->hlbusy = true;
    m->wordhl(6, 11);
    EXPECT_FALSE(text->IsSpokenAt(6));
    m->hlbusy = false;
}

TEST_F(MiniBoard, SlideButtonsSwitchThePanelAndTheStateIsStoredOnClose) {
    frmmini* m = OpenMini();
    ASSERT_FALSE(m->IsTextShown());
    const wxPoint corner = m->GetPosition();
    LeftDown(ID_SLIDE_DOWN);
    EXPECT_TRUE(m->IsTextShown());
    EXPECT_EQ(m->GetClientSize(), wxSize(300, 228));
    EXPECT_TRUE(Picture(ID_SLIDE_UP)->IsShown());
    EXPECT_FALSE(Picture(ID_SLIDE_DOWN)->IsShown());
    EXPECT_EQ(Picture(ID_SLIDE_UP)->PictureName(), "slideup_press.png");
    LeftUp(ID_SLIDE_DOWN);
    EXPECT_EQ(Picture(ID_SLIDE_UP)->PictureName(), "slideup_normal.png");
    EXPECT_EQ(Picture(ID_SLIDE_DOWN)->PictureName(), "slidedown_normal.png");
    Settle();
    EXPECT_EQ(m->GetPosition(), corner) << "the window grows downwards";

    m->Close();  // close box
    ASSERT_TRUE(WaitFor([this] { return !MiniAlive(); }));
    EXPECT_EQ(Setting("IsShowText"), "true");
    EXPECT_EQ(g_parent, mainFrame);
    EXPECT_TRUE(mainFrame->IsShown());
    EXPECT_FALSE(IsMouseWatched());

    m = OpenMini();
    EXPECT_TRUE(m->IsTextShown());
    LeftDown(ID_SLIDE_UP);
    EXPECT_FALSE(m->IsTextShown());
    EXPECT_EQ(m->GetClientSize(), wxSize(300, 70));
    EXPECT_FALSE(m->FindWindow(ID_LOWER)->IsShown());
    LeftUp(ID_SLIDE_UP);
    LeftDown(ID_BACK);  // the main-window button
    ASSERT_TRUE(WaitFor([this] { return !MiniAlive(); }));
    EXPECT_EQ(Setting("IsShowText"), "false");
    EXPECT_TRUE(mainFrame->IsShown());
}

TEST_F(MiniBoard, RealClicksReachThePictureButtons) {
    frmmini* m = OpenMini();
    wxUIActionSimulator sim;
    const wxRect down = Picture(ID_SLIDE_DOWN)->GetScreenRect();
    sim.MouseMove(down.GetLeft() + down.width / 2, down.GetTop() + down.height / 2);
    Settle();
    sim.MouseClick();
    ASSERT_TRUE(WaitFor([m] { return m->IsTextShown(); }, 60000));
    Settle();
    EXPECT_EQ(Picture(ID_SLIDE_UP)->PictureName(), "slideup_normal.png") << "release seen";
    const wxRect play = Picture(ID_PLAY)->GetScreenRect();
    g_lastreadstr = "Clicked";
    sim.MouseMove(play.GetLeft() + play.width / 2, play.GetTop() + play.height / 2);
    Settle();
    sim.MouseClick();
    EXPECT_TRUE(WaitFor([m] { return m->TextBox()->GetText() == "Clicked"; }, 60000));
}

TEST_F(MiniBoard, SpeedHotkeysStayInRangeAndKeepTheMainWindowInStep) {
    frmmini* m = OpenMini();
    (void)m;
    struct Step {
        int startSpeed, kind, speed;
    } steps[] = {{9, 14, 10}, {10, 14, 10}, {-9, 15, -10}, {-10, 15, -10}, {0, 15, -1}, {3, 14, 4}};
    for (const Step& s : steps) {
        g_speed = s.startSpeed;
        mainSpeed->SetThumbPosition(0);
        mainSpeedLabel->SetLabel("Speed x");
        DeliverVoxKind(s.kind);
        EXPECT_EQ(g_speed, s.speed) << s.startSpeed << " kind " << s.kind;
        EXPECT_EQ(mainSpeed->GetThumbPosition(), s.speed + 10) << "bar set even at the bound";
        EXPECT_EQ(mainSpeedLabel->GetLabel(), wxString::Format("Speed %d", s.speed));
    }
}

TEST_F(MiniBoard, SpeakerHotkeyStopsAtTheLastVoiceAndMovesTheMainChoice) {
    OpenMini();
    g_readerindex = 1;
    DeliverVoxKind(16);
    EXPECT_EQ(g_readerindex, 2);
    EXPECT_EQ(mainSpeaker->GetSelection(), 2);
    DeliverVoxKind(16);
    EXPECT_EQ(g_readerindex, 2) << "no wrap-around to the first voice";
    EXPECT_EQ(mainSpeaker->GetSelection(), 2);
}

TEST_F(MiniBoard, ShowMiniBoardHotkeyClosesItAndBringsTheMainWindowBack) {
    WriteSettings("false");
    frmmini* m = OpenMini();
    LeftDown(ID_SLIDE_DOWN);
    m->OnPlayClick("Something");
    DeliverVoxKind(13);
    EXPECT_EQ(thismini, nullptr);
    EXPECT_EQ(g_parent, mainFrame);
    EXPECT_TRUE(mainFrame->IsShown());
    ASSERT_TRUE(WaitFor([this] { return !MiniAlive(); }));
    EXPECT_EQ(Setting("IsShowText"), "true");
    // Notifications now reach the main window; nothing is left to reach the MiniBoard.
    DeliverVoxKind(14);
    HandleQueuedEvents();
}

TEST_F(MiniBoard, PendingOneShotTimersNeverReachAClosedMiniBoard) {
    // Something to read back, had the read-back run.
    RunCommand("printf 'Selected elsewhere' | xclip -selection primary >/dev/null 2>&1");
    frmmini* m = OpenMini();
    wxString selected;
    ASSERT_TRUE(ReadSelectedText(&selected));
    ASSERT_EQ(selected, "Selected elsewhere");
    m->OnPlayClick("Still reading");
    const wxString before = "kept";
    g_lastreadstr = before;
    g_wc = true;
    DeliverVoxEvent(2, 0, 0);  // voice-end timer pending
    m->StartSelectionTimer();  // read-back pending
    m->CloseMe();
    const int idleAfterClose = m->isidle;
    // Nothing marks a timer that does not fire: a stretch past both of them shows none does.
    PumpFor(1200);
    EXPECT_EQ(g_lastreadstr, before) << "the read-back ran after CloseMe";
    EXPECT_EQ(m->isidle, idleAfterClose);
    EXPECT_EQ(m->TextBox()->GetText(), "Still reading");
    m->Destroy();
    ASSERT_TRUE(WaitFor([this] { return !MiniAlive(); }));
}

TEST_F(MiniBoard, WatchButtonTogglesTheSwitchWithoutStoringIt) {
    WriteSettings(nullptr, "true");
    g_wc = true;
    OpenMini();
    EXPECT_EQ(Picture(ID_WATCH)->PictureName(), "select_on.png");
    LeftDown(ID_WATCH);
    EXPECT_FALSE(g_wc);
    EXPECT_EQ(Picture(ID_WATCH)->PictureName(), "select_off.png");
    EXPECT_EQ(Setting("IsWatchClipboard"), "true") << "the button alone stores nothing";
    LeftDown(ID_WATCH);
    EXPECT_TRUE(g_wc);
    EXPECT_EQ(Picture(ID_WATCH)->PictureName(), "select_on.png");
}

// Drives the settings dialog as a user would and returns how it was closed.
template <typename Box>
void Choose(Box* choice, int index) {
    choice->SetSelection(index);
    wxCommandEvent event(wxEVT_CHOICE, choice->GetId());
    event.SetEventObject(choice);
    event.SetInt(index);
    choice->GetEventHandler()->ProcessEvent(event);
}

void Scroll(wxScrollBar* bar, int position, wxEventType type) {
    bar->SetThumbPosition(position);
    wxScrollEvent event(type, bar->GetId(), position, wxHORIZONTAL);
    event.SetEventObject(bar);
    bar->GetEventHandler()->ProcessEvent(event);
}

void Tick(wxCheckBox* box, bool value) {
    box->SetValue(value);
    wxCommandEvent event(wxEVT_CHECKBOX, box->GetId());
    event.SetEventObject(box);
    event.SetInt(value);
    box->GetEventHandler()->ProcessEvent(event);
}

TEST_F(MiniBoard, SettingsDialogMirrorsLiveAndStoresTheWatchSwitchOnClose) {
    g_readerindex = 1;
    g_speed = 3;
    g_wc = false;
    OpenMini();
    LeftDown(ID_WATCH);  // toggled on the MiniBoard first
    ASSERT_TRUE(g_wc);
    bool ran = false;
    wxTEST_DIALOG(LeftDown(ID_SETTINGS), Answer<frmminiset>([&](frmminiset* dlg) {
                      ran = true;
                      auto* reader = dynamic_cast<SpeakerChoice*>(dlg->FindWindow(10047));
                      auto* speed = dynamic_cast<wxScrollBar*>(dlg->FindWindow(10048));
                      auto* watch = dynamic_cast<wxCheckBox*>(dlg->FindWindow(10052));
                      EXPECT_EQ(dlg->GetTitle(), "MiniBoard Settings");
                      EXPECT_EQ(dlg->GetId(), 10027);
                      EXPECT_EQ(reader->GetCount(), 3u);
                      EXPECT_EQ(reader->GetString(2), "Gamma");
                      EXPECT_EQ(reader->GetSelection(), 1);
                      EXPECT_EQ(speed->GetThumbPosition(), 13);
                      EXPECT_EQ(speed->GetRange(), 21);
                      EXPECT_TRUE(watch->IsChecked()) << "shows the toggled switch";
                      EXPECT_EQ(watch->GetLabel(), "Watch Selected   ");
                      wxStaticText* value = nullptr;
                      for (wxWindow* w : dlg->GetChildren())
                          if (auto* t = dynamic_cast<wxStaticText*>(w); t && t->GetLabel() == "3")
                              value = t;
                      EXPECT_NE(value, nullptr) << "speed value label shows 3";

                      Choose(reader, 2);
                      EXPECT_EQ(g_readerindex, 2);
                      EXPECT_EQ(mainSpeaker->GetSelection(), 2);

                      Scroll(speed, 0, wxEVT_SCROLL_THUMBTRACK);
                      EXPECT_EQ(g_speed, -10);
                      if (value) {
                          EXPECT_EQ(value->GetLabel(), "-10");
                      }
                      EXPECT_EQ(mainSpeed->GetThumbPosition(), 0);
                      EXPECT_EQ(mainSpeedLabel->GetLabel(), "Speed -10");
                      Scroll(speed, 20, wxEVT_SCROLL_CHANGED);
                      EXPECT_EQ(g_speed, 10);
                      if (value) {
                          EXPECT_EQ(value->GetLabel(), "10");
                      }
                      EXPECT_EQ(mainSpeedLabel->GetLabel(), "Speed 10");

                      Tick(watch, false);
                      EXPECT_FALSE(g_wc);
                      EXPECT_EQ(Setting("IsWatchClipboard"), "false");
                      EXPECT_EQ(Picture(ID_WATCH)->PictureName(), "select_on.png")
                          << "the MiniBoard's picture changes when the dialog closes";
                      return wxID_CANCEL;
                  }));
    EXPECT_TRUE(ran);
    EXPECT_EQ(Setting("IsWatchClipboard"), "false");
    EXPECT_EQ(Picture(ID_WATCH)->PictureName(), "select_off.png");

    // Ticked again: "true" is stored.
    wxTEST_DIALOG(LeftDown(ID_SETTINGS), Answer<frmminiset>([&](frmminiset* dlg) {
                      Tick(dynamic_cast<wxCheckBox*>(dlg->FindWindow(10052)), true);
                      // Closing the MiniBoard under its own dialog is refused.
                      DeliverVoxKind(13);
                      EXPECT_EQ(thismini, mini.get());
                      return wxID_CANCEL;
                  }));
    EXPECT_EQ(Setting("IsWatchClipboard"), "true");
    EXPECT_EQ(Picture(ID_WATCH)->PictureName(), "select_on.png");
}

TEST_F(MiniBoard, SettingsDialogActsOnTheReadingUnderWay) {
    g_readerindex = 0;
    g_speed = 0;
    frmmini* m = OpenMini();
    m->OnPlayClick("A reading whose speaker and speed change from the settings dialog.");
    bool ran = false;
    wxTEST_DIALOG(LeftDown(ID_SETTINGS), Answer<frmminiset>([&](frmminiset* dlg) {
                      ran = true;
                      auto* reader = dynamic_cast<SpeakerChoice*>(dlg->FindWindow(10047));
                      Choose(reader, 2);
                      EXPECT_EQ(clsvoice().LastVoice(), 2) << "from the next word on";
                      EXPECT_EQ(reader->GetToolTipText(), "Gamma");
                      Scroll(dynamic_cast<wxScrollBar*>(dlg->FindWindow(10048)), 14,
                             wxEVT_SCROLL_THUMBTRACK);
                      EXPECT_EQ(clsvoice().LastSpeed(), 4) << "from the next word on";
                      return wxID_CANCEL;
                  }));
    EXPECT_TRUE(ran);
    EXPECT_EQ(m->isidle, 0) << "the reading goes on";
}

TEST_F(MiniBoard, DragsStartingInTheProgramsOwnWindowsAreNoSelection) {
    g_wc = true;
    frmmini* m = OpenMini();
    auto drag = [](wxPoint from) {
        OnDesktopMouse({MouseNotice::Press, 1, from.x, from.y});
        OnDesktopMouse({MouseNotice::Motion, 0, from.x + 30, from.y + 2});
        OnDesktopMouse({MouseNotice::Release, 1, from.x + 30, from.y + 2});
    };
    // Where the X server has the MiniBoard: the toolkit's remembered position lags while the
    // window manager places it.
    wxRect board;
    ASSERT_TRUE(WaitFor([&] {
        board = FramedRectOnScreen(m);
        return !board.IsEmpty();
    }));
    const wxPoint inside = board.GetPosition() + wxPoint(20, board.height / 2);
    drag(inside);
    EXPECT_FALSE(m->IsSelectionPending()) << "a drag across the MiniBoard read the selection";

    // The same drag over another program's part of the screen is a selection.
    wxPoint outside(-1, -1);
    const wxSize screen = wxGetDisplaySize();
    for (wxPoint p : {wxPoint(5, 5), wxPoint(screen.x - 40, 5), wxPoint(5, screen.y - 10),
                      wxPoint(screen.x - 40, screen.y - 10)})
        if (!board.Contains(p) && !board.Contains(p + wxPoint(30, 2))) outside = p;
    ASSERT_NE(outside.x, -1) << "no free corner on the screen";
    drag(outside);
    EXPECT_TRUE(m->IsSelectionPending());
}

// The progress window of an export: checks what holds while it is shown, then waits for the
// end of the file (the voice-end timer finishes the export) and returns 0 as that timer would.
Answer<MiniExportProgress> ProgressUntilDone(frmmini* m, const std::string& expectPath,
                                             bool* sawProgress) {
    return Answer<MiniExportProgress>([=](MiniExportProgress*) {
        *sawProgress = true;
        EXPECT_EQ(minimp3splash != nullptr, true);
        EXPECT_TRUE(m->IsExporting());
        EXPECT_EQ(m->ExportPath(), wxString::FromUTF8(expectPath));
        EXPECT_FALSE(m->FindWindow(ID_AUDIO)->IsEnabled());
        // Word notices of the file being written are not painted.
        g_wordhl_pos = g_wordhl_len = 0;
        DeliverVoxEvent(1, 0, 4);
        EXPECT_EQ(g_wordhl_len, 0);
        // Hotkeys that would start a second export or close the MiniBoard are ignored now.
        DeliverVoxKind(12);
        DeliverVoxKind(13);
        EXPECT_EQ(thismini, m);
        EXPECT_TRUE(WaitFor([m] { return !m->IsExporting(); }));
        return 0;
    });
}

TEST_F(MiniBoard, SaveAudioAsksAndReportsTheHandOff) {
    frmmini* m = OpenMini();
    g_lastreadstr = "Save me";
    bool sawProgress = false;
    wxString question, questionCaption, report, reportCaption;
    wxTEST_DIALOG(LeftDown(ID_AUDIO), ChosenFile(dir.File("talk")),
                  ProgressUntilDone(m, dir.File("talk.aiff"), &sawProgress),
                  Answer<wxMessageDialog>([&](wxMessageDialog* d) {
                      question = d->GetMessage();
                      questionCaption = d->GetTitle();
                      return wxID_YES;
                  }),
                  Answer<wxMessageDialog>([&](wxMessageDialog* d) {
                      report = d->GetMessage();
                      reportCaption = d->GetTitle();
                      return wxID_OK;
                  }));
    EXPECT_TRUE(sawProgress);
    EXPECT_EQ(question, "The conversion is completed, Do you want to export to the music library?");
    EXPECT_EQ(questionCaption, "Parlance");
    EXPECT_TRUE(report == "Export to the music library completed!" ||
                report == "Export to the music library failed!")
        << report;
    EXPECT_EQ(reportCaption, "Parlance");
    EXPECT_EQ(minimp3splash, nullptr);
    EXPECT_FALSE(m->IsExporting());
    EXPECT_TRUE(m->FindWindow(ID_AUDIO)->IsEnabled());
    EXPECT_EQ(Picture(ID_AUDIO)->PictureName(), "minimp3_normal.png");
    EXPECT_EQ(m->isidle, 1) << "an export from the stopped state leaves it stopped";
}

TEST_F(MiniBoard, FailedSaveAudioSaysWhyAndOffersNoHandOff) {
    frmmini* m = OpenMini();
    g_lastreadstr = "Nowhere to go";
    const std::string path = dir.File("pipe.aiff");
    ASSERT_EQ(::mkfifo(path.c_str(), 0600), 0);
    bool sawProgress = false;
    wxString report, caption;
    wxTEST_DIALOG(LeftDown(ID_AUDIO), ChosenFile(path), ProgressUntilDone(m, path, &sawProgress),
                  Answer<wxMessageDialog>([&](wxMessageDialog* d) {
                      report = d->GetMessage();
                      caption = d->GetTitle();
                      return wxID_OK;
                  }));
    EXPECT_TRUE(sawProgress);
    EXPECT_EQ(report,
              "The audio file " + wxString::FromUTF8(path) + " could not be saved: it is a pipe.");
    EXPECT_EQ(caption, "Parlance");
    EXPECT_TRUE(std::filesystem::is_fifo(path));
    EXPECT_TRUE(m->FindWindow(ID_AUDIO)->IsEnabled());
}

TEST_F(MiniBoard, SaveAudioAnsweredNoShowsNothingMore) {
    frmmini* m = OpenMini();
    bool sawProgress = false;
    wxTEST_DIALOG(DeliverVoxKind(12), ChosenFile(dir.File("talk.AIFF")),
                  ProgressUntilDone(m, dir.File("talk.AIFF"), &sawProgress),
                  wxExpectModal<wxMessageDialog>(wxNO));
    EXPECT_TRUE(sawProgress);
    EXPECT_FALSE(m->IsExporting());
}

TEST_F(MiniBoard, CancellingTheSaveDialogChangesNothing) {
    frmmini* m = OpenMini();
    wxTEST_DIALOG(LeftDown(ID_AUDIO), wxExpectModal<wxFileDialog>(wxString(), wxID_CANCEL));
    EXPECT_FALSE(m->IsExporting());
    EXPECT_TRUE(m->FindWindow(ID_AUDIO)->IsEnabled());
}

TEST_F(MiniBoard, CancelInTheProgressWindowStopsTheExportAndKeepsTheOldFile) {
    frmmini* m = OpenMini();
    // Long enough that the export is still being written when Cancel comes.
    g_lastreadstr.clear();
    for (int i = 0; i < 20000; ++i) g_lastreadstr += "never mind. ";
    std::filesystem::create_directories(dir.File("exports"));
    const std::string path = dir.File("exports/kept.aiff");
    // Cancel stops the export before it is complete, so what stands at the path is the user's
    // earlier file: it stays, and the unfinished one goes.
    WriteTextFile(path, "the earlier recording");
    wxTEST_DIALOG(LeftDown(ID_AUDIO), ChosenFile(path),
                  Answer<MiniExportProgress>([&](MiniExportProgress*) { return wxID_CANCEL; }));
    EXPECT_FALSE(m->IsExporting());
    EXPECT_TRUE(m->FindWindow(ID_AUDIO)->IsEnabled());
    const std::string kept = ReadTextFile(path);
    EXPECT_TRUE(kept == "the earlier recording") << kept.size() << " bytes at the path";
    auto onlyTheOldFile = [&] {
        int n = 0;
        for (const auto& e : std::filesystem::directory_iterator(dir.File("exports")))
            n += e.path().filename() != "kept.aiff";
        return n == 0;
    };
    EXPECT_TRUE(WaitFor(onlyTheOldFile, 10000)) << "no temporary file is left behind";
    // A late end notice of the stopped export only returns the MiniBoard to its stopped look.
    DeliverVoxEvent(2, 0, 0);
    EXPECT_TRUE(WaitFor([m] { return m->isidle == 1; }, 60000));
}

}  // namespace

namespace {

TEST_F(MiniBoard, SaveAudioOffersTheMainWindowsFormatsAndKeepsTheOneChosen) {
    frmmini* m = OpenMini();
    g_lastreadstr = "Saved in another format";
    const auto& formats = AudioFormats();
    const int mp3 =
        int(std::find(formats.begin(), formats.end(), AudioFormat::Mp3) - formats.begin());
    wxString wildcard;
    int firstIndex = -1;
    bool sawProgress = false;
    wxTEST_DIALOG(LeftDown(ID_AUDIO), Answer<wxFileDialog>([&](wxFileDialog* d) {
                      wildcard = d->GetWildcard();
                      firstIndex = d->GetFilterIndex();
                      // No extension typed: the chosen filter names the format.
                      d->SetFilterIndex(mp3);
                      ChooseInFileDialog(d, wxString::FromUTF8(dir.File("talk")));
                      return int(wxID_OK);
                  }),
                  ProgressUntilDone(m, dir.File("talk.mp3"), &sawProgress),
                  wxExpectModal<wxMessageDialog>(wxNO));
    EXPECT_TRUE(sawProgress);
    EXPECT_EQ(wildcard, wxString::FromUTF8(AudioSaveWildcard()));
    EXPECT_EQ(firstIndex, 0) << "AIFF until another format is used";
    EXPECT_TRUE(IsReadableAudioFile(dir.File("talk.mp3")));
    // An MPEG audio frame first, not AIFF under another name.
    const std::string bytes = ReadTextFile(dir.File("talk.mp3"));
    ASSERT_GT(bytes.size(), 2u);
    EXPECT_EQ(uint8_t(bytes[0]), 0xFF);
    EXPECT_EQ(uint8_t(bytes[1]) & 0xE0, 0xE0);
    EXPECT_EQ(Setting("AudioFormat"), "mp3");

    // The next Save Audio starts at MP3, and a typed extension wins over the filter.
    int secondIndex = -1;
    wxTEST_DIALOG(LeftDown(ID_AUDIO), Answer<wxFileDialog>([&](wxFileDialog* d) {
                      secondIndex = d->GetFilterIndex();
                      ChooseInFileDialog(d, wxString::FromUTF8(dir.File("talk.opus")));
                      return int(wxID_OK);
                  }),
                  ProgressUntilDone(m, dir.File("talk.opus"), &sawProgress),
                  wxExpectModal<wxMessageDialog>(wxNO));
    EXPECT_EQ(secondIndex, mp3);
    EXPECT_EQ(ReadTextFile(dir.File("talk.opus")).compare(0, 4, "OggS"), 0);
    EXPECT_TRUE(IsReadableAudioFile(dir.File("talk.opus")));
    EXPECT_EQ(Setting("AudioFormat"), "opus");
}

}  // namespace

namespace {

// The window manager's view: the MiniBoard's _NET_WM_STATE asks to be kept above.
bool AskedToStayAbove(frmmini* board) {
    board->SetTitle("MiniBoard above test");
    Settle();
    std::string ids = RunCommand("xdotool search --name '^MiniBoard above test$' 2>/dev/null");
    if (ids.empty()) return false;
    ids = ids.substr(0, ids.find('\n'));
    const std::string state = RunCommand("xprop -id " + ids + " _NET_WM_STATE 2>/dev/null");
    return state.find("_NET_WM_STATE_ABOVE") != std::string::npos;
}

TEST_F(MiniBoard, StaysAboveOtherWindowsUntilUntickedInItsSettings) {
    OpenMini();
    ASSERT_TRUE(WaitFor([&] { return mini->IsShownOnScreen(); }));
    EXPECT_TRUE(mini->HasFlag(wxSTAY_ON_TOP)) << "above other windows by default";
    EXPECT_TRUE(AskedToStayAbove(mini.get()));
    bool ran = false;
    wxTEST_DIALOG(LeftDown(ID_SETTINGS), Answer<frmminiset>([&](frmminiset* dlg) {
                      ran = true;
                      wxCheckBox* above = dlg->KeepAboveBox();
                      EXPECT_EQ(above->GetLabel(), "Keep Above Other Windows");
                      EXPECT_TRUE(above->IsChecked());
                      Tick(above, false);
                      return wxID_CANCEL;
                  }));
    ASSERT_TRUE(ran);
    EXPECT_FALSE(mini->HasFlag(wxSTAY_ON_TOP)) << "the open MiniBoard lets go at once";
    EXPECT_EQ(Setting("MiniOnTop"), "false");
    EXPECT_FALSE(MiniBoardKeepsAbove());

    // The next MiniBoard remembers it, and ticking the box again brings it back.
    mini->CloseMe();
    mini->Destroy();
    ASSERT_TRUE(WaitFor([&] { return !MiniAlive(); }));
    OpenMini();
    ASSERT_TRUE(WaitFor([&] { return mini->IsShownOnScreen(); }));
    EXPECT_FALSE(mini->HasFlag(wxSTAY_ON_TOP));
    EXPECT_FALSE(AskedToStayAbove(mini.get()));
    wxTEST_DIALOG(LeftDown(ID_SETTINGS), Answer<frmminiset>([&](frmminiset* dlg) {
                      EXPECT_FALSE(dlg->KeepAboveBox()->IsChecked());
                      Tick(dlg->KeepAboveBox(), true);
                      return wxID_CANCEL;
                  }));
    EXPECT_TRUE(mini->HasFlag(wxSTAY_ON_TOP));
    EXPECT_EQ(Setting("MiniOnTop"), "true");
}

}  // namespace
