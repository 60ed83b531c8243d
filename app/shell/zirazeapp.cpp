#include "app/shell/zirazeapp.h"

#include <chrono>
#include <cstdio>
#include <memory>
#include <string>
#include <vector>

#include <wx/filefn.h>
#include <wx/image.h>
#include <wx/utils.h>

#include "base/globals.h"
#include "app/shell/command_line.h"
#include "app/shell/frmsplash.h"
#include "app/shell/handed_over_file.h"
#include "app/shell/instance_lock.h"
#include "app/shell/launch_files.h"
#include "app/shell/leftovers.h"
#include "app/shell/session_end.h"
#include "app/shell/stored_voice.h"
#include "hotkeys/hotkeys.h"
#include "platform/text_extents.h"
#include "settings/settings_store.h"
#include "speech/clsmactts.h"
#include "ui/main/frmmain.h"
#include "ui/main/main_globals.h"
#include "documents/text_file.h"
#include "ui/common/media_keys.h"
#include "ui/common/vox_delivery.h"

namespace {
// Created in OnInit, released in OnExit: holds the per-user lock for the whole run.
std::unique_ptr<InstanceLock> m_checker;
bool g_handedOver = false;

// Benchmark hook for bench/run's start-up figure: with PARLANCE_EXIT_WHEN_SHOWN set, the first
// idle after the main window is on screen prints the monotonic clock (ns) and ends the program,
// the same rule as the reference frame in bench/figures/ref_frame.cpp.
void ExitWhenMainWindowShown(wxApp* app) {
    app->Bind(wxEVT_IDLE, [app](wxIdleEvent& event) {
        event.Skip();
        if (!frm_ptr_frmmain || !frm_ptr_frmmain->IsShownOnScreen()) {
            event.RequestMore();
            return;
        }
        const auto now = std::chrono::steady_clock::now().time_since_epoch();
        std::printf("shown %lld\n", static_cast<long long>(std::chrono::nanoseconds(now).count()));
        std::fflush(stdout);
        app->ExitMainLoop();
    });
}

}  // namespace

void ZirazeApp::OpenFilesFromCommandLine() {
    std::vector<std::string> args;
    for (int i = 1; i < argc; ++i) args.push_back(NativePath(argv[i]));
    const CommandLine command = ParseCommandLine(args);
    if (command.files.empty()) return;
    // The window holds one document: the first file named is the one opened.
    const wxString path = wxString(command.files.front().c_str(), wxConvFile);
    // After the question about text left from a previous run, should there be one.
    CallAfter([path] { OpenHandedOverFile(path); });
}

bool HandedOverToRunningInstance() {
    return g_handedOver;
}

wxString LockNameForUser(const wxString& login) {
    return wxString::Format("PL9Lock-%s", login);
}

// The system's voices arrive after the window is up: a stored choice of one of them, which
// could not be found at start-up, is taken up now.
void TakeUpSystemVoices() {
    if (!clsvoice().voices) return;
    const wxString stored = ReadIniFile(g_iniPath, "ReadSet", "ReaderName", "");
    const int found = FindVoiceByName(*clsvoice().voices, stored);
    if (found >= 0 && StoredVoiceName(*clsvoice().voices, g_readerindex) != stored &&
        clsvoice().SpeaksAloudOnly(found) &&
        (g_readerindex < 0 || g_readerindex >= clsvoice().voices->count ||
         clsvoice().SpeaksAloudOnly(g_readerindex))) {
        g_readerindex = found;
        clsvoice().SetVoice(g_readerindex);
    }
    if (frm_ptr_frmmain) frm_ptr_frmmain->VoicesAdded();
}

bool ZirazeApp::OnInit() {
    const std::string lockFolder = InstanceLock::DefaultFolder();
    const std::string lockName = LockNameForUser(wxGetUserId()).utf8_string();
    m_checker = std::make_unique<InstanceLock>();
    if (!m_checker->Acquire(lockFolder, lockName)) {
        m_checker.reset();
        // The running instance comes to the front instead; nothing else happens here.
        std::vector<std::string> args;
        for (int i = 1; i < argc; ++i) args.push_back(NativePath(argv[i]));
        g_handedOver = InstanceLock::HandOver(lockFolder, lockName,
                                              HandOverArguments(args, NativePath(wxGetCwd())));
        if (!g_handedOver) std::fprintf(stderr, "parlance: Parlance is already running\n");
        return false;
    }
    m_checker->Listen([this](const std::vector<std::string>& args) {
        const std::vector<std::string> files = FilesFromHandOver(args);
        CallAfter([args, files] {
            BringToFront(args);
            // The window holds one document: the first file named is the one opened.
            if (!files.empty()) OpenHandedOverFile(wxString(files.front().c_str(), wxConvFile));
        });
    });
    SaveWorkWhenEndedFromOutside(*this);
    RemoveLeftoversOfKilledRuns();

    StartSpeechChannel(WindowChannelOutlet());
    clsvoice().StartLateVoices(TakeUpSystemVoices);
    // Told at start-up, not when the first marked word is drawn beside its place.
    CharacterExtentsReplaced();

    wxImage::AddHandler(new wxXPMHandler);
    wxImage::AddHandler(new wxPNGHandler);
    wxImage::AddHandler(new wxJPEGHandler);
    wxImage::AddHandler(new wxGIFHandler);

    auto* splash = new frmsplash(nullptr, 10032, _("Parlance"), wxDefaultPosition, wxSize(482, 228),
                                 wxBORDER_NONE | wxFRAME_NO_TASKBAR);
    splash->Show(true);
    CallAfter([] { OfferRecoveredText(); });
    // Media keys and headset buttons reach whichever window reads.
    StartMediaKeys();
    OpenFilesFromCommandLine();
    if (wxGetenv("PARLANCE_EXIT_WHEN_SHOWN")) ExitWhenMainWindowShown(this);
    return true;
}

void SaveReadingSettings() {
    WriteIniFile(g_iniPath, "ReadSet", "Reader", wxString::Format("%d", g_readerindex));
    if (clsvoice().voices) {
        const wxString name = StoredVoiceName(*clsvoice().voices, g_readerindex);
        if (!name.empty()) WriteIniFile(g_iniPath, "ReadSet", "ReaderName", name);
    }
    WriteIniFile(g_iniPath, "ReadSet", "Speed", wxString::Format("%d", g_speed));
    WriteIniFile(g_iniPath, "FrmSet", "IsWatchClipboard", g_wc ? "true" : "false");
}

int ZirazeApp::OnExit() {
    StopMediaKeys();
    // Nothing of the channel may run on once the toolkit starts going.
    StopSpeechChannel();
    StopKeepingUnsavedText();
    m_checker.reset();
    UnRegHotKey();
    SaveReadingSettings();
    return wxApp::OnExit();
}
