/*
 * Holds the small rules for stepping speed and voice, mirrors the current values into the main
 * window's controls, and keeps the stay-on-top choice in the ini file. The sync functions find the
 * controls by id and do nothing when the window or control is absent.
 */
#include "ui/mini/mini_rules.h"

#include <wx/scrolbar.h>
#include <wx/stattext.h>

#include "base/globals.h"
#include "settings/settings_store.h"
#include "ui/common/speaker_choice.h"
#include "ui/common/window_globals.h"

namespace {

// Control ids of the main window's reading controls.
constexpr int kMainControlPanel = 10002;
constexpr int kMainSpeedBar = 10009;
constexpr int kMainSpeakerChoice = 10010;

}  // namespace

int MiniSpeedAfterHotkey(int kind, int speed) {
    // Speed 9 may still go up to 10, and 10 stays; -9 may go down to -10, and -10 stays.
    if (kind == 14 && speed <= 9) return speed + 1;
    if (kind == 15 && speed > -10) return speed - 1;
    return speed;
}

int MiniReaderAfterHotkey(int index, int voiceCount) {
    // With 3 voices, 0 becomes 1 and 2 stays 2; with none, the index comes back unchanged.
    return index < voiceCount - 1 ? index + 1 : index;
}

void SyncMainSpeedControls() {
    wxWindow* main = MainWindow();
    if (!main) return;
    if (auto* bar = dynamic_cast<wxScrollBar*>(main->FindWindow(kMainSpeedBar)))
        bar->SetThumbPosition(g_speed + 10);
    wxWindow* panel = main->FindWindow(kMainControlPanel);
    if (!panel) return;
    for (wxWindow* child : panel->GetChildren()) {
        auto* label = dynamic_cast<wxStaticText*>(child);
        // The label is known by its text alone, so the new text must also begin with "Speed" or
        // the next call would not find it.
        if (label && label->GetLabel().StartsWith("Speed")) {
            label->SetLabel(wxString::Format("Speed %d", g_speed));
            break;
        }
    }
}

void SyncMainSpeakerChoice() {
    wxWindow* main = MainWindow();
    if (!main) return;
    auto* choice = dynamic_cast<SpeakerChoice*>(main->FindWindow(kMainSpeakerChoice));
    // The box keeps its tooltip with the chosen voice's full name itself.
    if (choice && g_readerindex >= 0 && g_readerindex < static_cast<int>(choice->GetCount()))
        choice->SetSelection(g_readerindex);
}

bool MiniBoardKeepsAbove() {
    return ReadIniFile(g_iniPath, "FrmSet", "MiniOnTop", "true") != "false";
}

void StoreMiniBoardKeepsAbove(bool above) {
    WriteIniFile(g_iniPath, "FrmSet", "MiniOnTop", above ? "true" : "false");
}
