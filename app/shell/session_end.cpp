#include "app/shell/session_end.h"

#include <fcntl.h>
#include <unistd.h>

#include <cerrno>
#include <csignal>
#include <memory>
#include <cstring>
#include <thread>

#include <wx/app.h>
#include <wx/msgdlg.h>
#include <wx/toplevel.h>

#include "app/shell/recovery_file.h"
#include "app/shell/recovery_keeper.h"
#include "app/shell/zirazeapp.h"
#include "platform/display_loss.h"
#include "platform/export_target.h"
#include "ui/common/vox_delivery.h"
#include "ui/common/message_caption.h"
#include "ui/main/editor_box.h"
#include "ui/main/frmmain.h"
#include "ui/main/main_globals.h"

namespace {

// The signal handler only writes the signal's number here; a thread waiting on the other end
// hands it to the event loop, which wakes for it even when the program is idle.
int g_signalPipe[2] = {-1, -1};

// Keeps the recovery file up to date once the question about a former run's text is answered.
std::unique_ptr<RecoveryKeeper> g_keeper;

void OnSignal(int signal) {
    const int saved = errno;
    const unsigned char byte = static_cast<unsigned char>(signal);
    if (::write(g_signalPipe[1], &byte, 1) < 0) {
        // Nothing else can be done inside a signal handler.
    }
    errno = saved;
}

// On the GUI thread: save, then end as the signal asked, whatever modal loop runs now.
void EndBySignal(int signal) {
    SaveWorkBeforeTheEnd();
    std::signal(signal, SIG_DFL);
    std::raise(signal);
}

void WaitForSignals(wxApp* app) {
    for (;;) {
        unsigned char byte = 0;
        const ssize_t n = ::read(g_signalPipe[0], &byte, 1);
        if (n < 0 && errno == EINTR) continue;
        if (n <= 0) return;
        const int signal = byte;
        app->CallAfter([signal] { EndBySignal(signal); });
    }
}

}  // namespace

void SaveWorkBeforeTheEnd() {
    static bool saved = false;
    if (saved) return;
    saved = true;
    RemovePartFilesNow();
    if (g_keeper) {
        g_keeper->KeepNow();
    } else if (EditorBox* editor = frm_ptr_frmmain ? frm_ptr_frmmain->editor : nullptr;
               editor && editor->IsDocModified()) {
        // Before the question about a former run's text is answered; that text stays too.
        const wxCharBuffer raw = editor->GetTextRaw();
        WriteRecoveryFile(std::string(raw.data(), raw.length()));
    }
    SaveReadingSettings();
    if (frm_ptr_frmmain) frm_ptr_frmmain->KeepReadingPlace();
}

void SaveWorkWhenEndedFromOutside(wxApp& app) {
    SaveOnDisplayConnectionLost(SaveWorkBeforeTheEnd);
    if (::pipe2(g_signalPipe, O_CLOEXEC) != 0) return;
    std::thread(WaitForSignals, &app).detach();
    struct sigaction action;
    std::memset(&action, 0, sizeof action);
    action.sa_handler = OnSignal;
    action.sa_flags = SA_RESTART;
    sigemptyset(&action.sa_mask);
    for (int signal : {SIGTERM, SIGHUP, SIGINT}) ::sigaction(signal, &action, nullptr);
}

void OfferRecoveredText() {
    if (!frm_ptr_frmmain) return;
    std::string text;
    if (!ReadRecoveryFile(&text)) {
        KeepUnsavedText();
        return;
    }
    const int answer = wxMessageBox(
        _("Parlance ended before your text was saved. Do you want to restore the unsaved text?"),
        MessageCaption(), wxYES_NO | wxICON_QUESTION, frm_ptr_frmmain);
    if (answer == wxYES) {
        EditorBox* editor = frm_ptr_frmmain->editor;
        editor->ProgramSetText(wxString::FromUTF8(text.data(), text.size()), true);
        // Still unsaved: Save asks for a name, and closing asks first.
        editor->SetDocModified(true);
        frm_ptr_frmmain->untitled = true;
        opentxtfilename.clear();
    }
    // Restored, the text stays in the file (rewritten as it changes) until it is saved; declined,
    // the editor's text is not modified and the file goes.
    KeepUnsavedText();
}

void KeepUnsavedText() {
    if (frm_ptr_frmmain && !g_keeper)
        g_keeper = std::make_unique<RecoveryKeeper>(frm_ptr_frmmain->editor);
}

void StopKeepingUnsavedText() {
    g_keeper.reset();
}

void BringToFront(const std::vector<std::string>&) {
    // The window that stands for the program now: the MiniBoard or the batch converter while
    // one is open, else the main window.
    auto* window = wxDynamicCast(g_parent, wxTopLevelWindow);
    if (!window || !window->IsShown()) window = frm_ptr_frmmain;
    if (!window) return;
    window->Show();
    window->Iconize(false);
    window->Raise();
}
