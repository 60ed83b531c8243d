#include "ui/common/save_name.h"

#include <wx/filedlg.h>
#include <wx/filename.h>
#include <wx/msgdlg.h>

bool ChooseSaveName(wxFileDialog& dialog,
                    const std::function<wxString(const wxString&)>& withExtension, wxString& path) {
    for (;;) {
        if (dialog.ShowModal() != wxID_OK) return false;
        wxString chosen = dialog.GetPath();
        // GTK knows the path only once its dialog has been on screen; one answered without
        // being shown (a script, a test) still holds its folder and name.
        if (chosen.empty() && !dialog.GetFilename().empty())
            chosen = wxFileName(dialog.GetDirectory(), dialog.GetFilename()).GetFullPath();
        if (chosen.empty()) return false;
        const wxString written = withExtension(chosen);
        if (written == chosen || !wxFileName::Exists(written)) {
            path = written;
            return true;
        }
        const wxString question =
            wxString::Format(_("A file named \"%s\" already exists. Do you want to replace it?"),
                             wxFileName(written).GetFullName());
        if (wxMessageBox(question, _("Parlance"), wxYES_NO | wxICON_QUESTION, dialog.GetParent()) ==
            wxYES) {
            path = written;
            return true;
        }
    }
}
