#include "app/shell/handed_over_file.h"

#include <wx/app.h>
#include <wx/modalhook.h>

#include "ui/main/frmmain.h"
#include "ui/main/main_globals.h"

namespace {

// Counts this program's modal dialogs, native message boxes included.
class ModalDialogCount : public wxModalDialogHook {
  public:
    int open = 0;

  protected:
    int Enter(wxDialog*) override {
        ++open;
        return wxID_NONE;
    }
    void Exit(wxDialog*) override { --open; }
};

ModalDialogCount* g_dialogs = nullptr;
wxString g_waiting;
bool g_opening = false;

bool MainWindowFree() {
    return frm_ptr_frmmain && g_dialogs->open == 0 && !g_opening &&
           // An application-modal progress dialog disables the windows behind it.
           frm_ptr_frmmain->IsEnabled();
}

void OpenWaitingFile() {
    if (g_waiting.empty() || !MainWindowFree()) return;
    const wxString path = g_waiting;
    g_waiting.clear();
    g_opening = true;
    frm_ptr_frmmain->OpenDocumentFile(path);
    g_opening = false;
}

}  // namespace

void OpenHandedOverFile(const wxString& path) {
    if (!g_dialogs) {
        g_dialogs = new ModalDialogCount;  // lives as long as the program
        g_dialogs->Register();
        wxTheApp->Bind(wxEVT_IDLE, [](wxIdleEvent& event) {
            event.Skip();
            OpenWaitingFile();
        });
    }
    g_waiting = path;
    OpenWaitingFile();
}
