#include "app/shell/session_end.h"

#include <csignal>

#include <wx/app.h>
#include <wx/msgdlg.h>
#include <wx/toplevel.h>

#include "app/shell/recovery_file.h"
#include "app/shell/zirazeapp.h"
#include "platform/display_loss.h"
#include "platform/export_target.h"
#include "speech/vox_event.h"
#include "ui/main/editor_box.h"
#include "ui/main/frmmain.h"
#include "ui/main/main_globals.h"

namespace {

// Called by the toolkit from its event loop, not inside the signal handler.
void OnEndSignal(int signal) {
    SaveWorkBeforeTheEnd();
    // Then end as the signal asked, whatever modal loop runs now.
    std::signal(signal, SIG_DFL);
    std::raise(signal);
}

}  // namespace

void SaveWorkBeforeTheEnd() {
    static bool saved = false;
    if (saved) return;
    saved = true;
    RemovePartFilesNow();
    EditorBox* editor = frm_ptr_frmmain ? frm_ptr_frmmain->editor : nullptr;
    if (editor && editor->IsDocModified()) {
        // The raw bytes: all of the text, NUL characters included.
        const wxCharBuffer raw = editor->GetTextRaw();
        WriteRecoveryFile(std::string(raw.data(), raw.length()));
    }
    SaveReadingSettings();
}

void SaveWorkWhenEndedFromOutside(wxApp& app) {
    for (int signal : {SIGTERM, SIGHUP, SIGINT}) app.SetSignalHandler(signal, OnEndSignal);
    SaveOnDisplayConnectionLost(SaveWorkBeforeTheEnd);
}

void OfferRecoveredText() {
    std::string text;
    if (!frm_ptr_frmmain || !ReadRecoveryFile(&text)) return;
    const int answer = wxMessageBox(
        _("Parlance ended before your text was saved. Do you want to restore the unsaved text?"),
        _("Message"), wxYES_NO | wxICON_QUESTION, frm_ptr_frmmain);
    if (answer == wxYES) {
        EditorBox* editor = frm_ptr_frmmain->editor;
        editor->ProgramSetText(wxString::FromUTF8(text.data(), text.size()), true);
        // Still unsaved: Save asks for a name, and closing asks first.
        editor->SetDocModified(true);
        frm_ptr_frmmain->untitled = true;
        opentxtfilename.clear();
    }
    RemoveRecoveryFile();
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
