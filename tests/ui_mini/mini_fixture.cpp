/*
 * Builds the surroundings a MiniBoard needs and takes them down again around each test. SetUp
 * switches to a copied program folder, resets the reading globals, swaps in three voices and
 * registers an unshown frame as the main window. OpenMini creates the window under test and keeps
 * it in a weak reference, which Picture, LeftDown and LeftUp dereference, so they need OpenMini
 * first. TearDown waits for that reference to clear before it removes the main window and puts the
 * saved voices back.
 */
#include "tests/ui_mini/mini_fixture.h"

#include <wx/choice.h>
#include <wx/frame.h>
#include <wx/panel.h>
#include <wx/scrolbar.h>
#include <wx/stattext.h>

#include "base/globals.h"
#include "settings/settings_store.h"
#include "ui/common/vox_event.h"
#include "tests/support/framed_rect.h"
#include "ui/common/vox_delivery.h"
#include "tests/support/gui_test.h"
#include "tests/support/toolkit_guard.h"
#include "ui/common/window_globals.h"
#include "ui/mini/drag_detector.h"
#include "ui/mini/mini_globals.h"
#include "ui/mini/mini_picture.h"

namespace {

// A failed toolkit check (an unexpected dialog, say) fails the test instead of opening a box.
void AssertToFailure(const wxString& file, int line, const wxString& func, const wxString& cond,
                     const wxString& msg) {
    ADD_FAILURE() << file << ":" << line << " " << func << ": " << cond << " " << msg;
}

}  // namespace

void MiniBoardTest::SetUp() {
    wxSetAssertHandler(&AssertToFailure);
    CopyProgramFolder(dir.Path());
    UseProgramFolder(dir.Path());
    // Written after the copy, so a Settings.xml that came with the program folder cannot replace
    // this one.
    WriteSettings(nullptr);
    g_readerindex = 0;
    g_speed = 0;
    g_wc = false;
    g_lastreadstr.clear();
    ResetDragDetector();

    // The voice list outlives the fixture, so its contents are kept here for TearDown to put back.
    m_savedVoices = *clsvoice().voices;
    VoiceList voices;
    for (const char* name : {"Alpha", "Beta", "Gamma"}) {
        VoiceInfo v;
        // The index is taken before the count goes up: from a count of zero, Alpha gets 0, Beta 1
        // and Gamma 2.
        v.index = voices.count++;
        v.name = name;
        voices.entries.push_back(v);
    }
    *clsvoice().voices = voices;

    mainFrame = new wxFrame(nullptr, 10000, "Parlance");
    auto* panel = new wxPanel(mainFrame, 10002);
    mainSpeaker = new SpeakerChoice(panel, 10010, wxPoint(0, 0), wxSize(130, -1));
    for (const VoiceInfo& v : voices.entries) mainSpeaker->Append(v.name);
    mainSpeaker->SetSelection(0);
    new wxStaticText(panel, wxID_ANY, "Reader:", wxPoint(0, 40));
    mainSpeedLabel = new wxStaticText(panel, wxID_ANY, "Speed 0", wxPoint(0, 70));
    mainSpeed = new wxScrollBar(panel, 10009, wxPoint(0, 100), wxSize(200, -1));
    // Range 21 with a thumb of 1 gives positions 0 to 20, so 10 is the middle, which goes with the
    // label "Speed 0".
    mainSpeed->SetScrollbar(10, 1, 21, 1);
    // The stand-in is only ever used as a window, which is all the MiniBoard asks of it.
    SetMainWindow(mainFrame);
    g_parent = mainFrame;
}

void MiniBoardTest::TearDown() {
    if (minimp3splash) minimp3splash = nullptr;
    if (mini) {
        mini->CloseMe();
        mini->Destroy();
    }
    // Destroy on a top-level window only queues the deletion, so the weak reference has to clear
    // before the main window is taken away.
    WaitFor([this] { return !mini; }, 60000);
    SetMainWindow(nullptr);
    g_parent = nullptr;
    DestroyAndWait(mainFrame);
    *clsvoice().voices = m_savedVoices;
    RestoreAssertionGuard();
}

void MiniBoardTest::WriteSettings(const char* showText, const char* watch) {
    std::string xml =
        "<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n<Parlance>\n<ReadSet>\n"
        "<Reader>0</Reader>\n<Speed>0</Speed>\n</ReadSet>\n<FrmSet>\n"
        "<IsWatchClipboard>" +
        std::string(watch) + "</IsWatchClipboard>\n";
    if (showText) xml += "<IsShowText>" + std::string(showText) + "</IsShowText>\n";
    xml += "</FrmSet>\n</Parlance>\n";
    WriteTextFile(dir.File("Settings.xml"), xml);
}

std::string MiniBoardTest::Setting(const char* key) const {
    return ReadIniFile(g_iniPath, "FrmSet", key, "(missing)").ToStdString();
}

frmmini* MiniBoardTest::OpenMini() {
    auto* window = new frmmini(nullptr, 10026, _("MiniBoard"), wxDefaultPosition, wxSize(300, 251),
                               wxCAPTION | wxSYSTEM_MENU | wxCLOSE_BOX);
    window->Show();
    mainFrame->Hide();
    mini = window;
    EXPECT_TRUE(WaitFor([window] { return window->IsShownOnScreen(); }));
    // A window manager frames and places it after that; the toolkit learns its place last.
    EXPECT_TRUE(WaitFor(
        [window] {
            const wxRect framed = FramedRectOnScreen(window);
            return !framed.IsEmpty() && window->GetPosition() == framed.GetPosition();
        },
        10000))
        << "the MiniBoard's place never settled";
    Settle();
    return window;
}

MiniPicture* MiniBoardTest::Picture(int id) const {
    // Null when no child has this id or when it is not a MiniPicture.
    return dynamic_cast<MiniPicture*>(mini->FindWindow(id));
}

// Runs the handlers before returning, without moving the real pointer. An unknown id ends only
// this helper, so the calling test carries on after the failure.
void MiniBoardTest::LeftDown(int id) {
    wxWindow* target = mini->FindWindow(id);
    ASSERT_NE(target, nullptr) << id;
    wxMouseEvent event(wxEVT_LEFT_DOWN);
    event.SetEventObject(target);
    event.SetId(id);
    target->GetEventHandler()->ProcessEvent(event);
}

void MiniBoardTest::LeftUp(int id) {
    wxWindow* target = mini->FindWindow(id);
    ASSERT_NE(target, nullptr) << id;
    wxMouseEvent event(wxEVT_LEFT_UP);
    event.SetEventObject(target);
    event.SetId(id);
    target->GetEventHandler()->ProcessEvent(event);
}
