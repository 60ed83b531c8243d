#include "app/shell/zirazeapp.h"

#include <memory>

#include <wx/image.h>
#include <wx/utils.h>

#include "app/globals.h"
#include "app/shell/frmsplash.h"
#include "hotkeys/hotkeys.h"
#include "settings/settings_store.h"

namespace {
// Created in OnInit, released in OnExit: holds the per-user lock for the whole run.
std::unique_ptr<wxSingleInstanceChecker> m_checker;
}  // namespace

wxString LockNameForUser(const wxString& login) {
    return wxString::Format("PL9Lock-%s", login);
}

bool ZirazeApp::OnInit() {
    m_checker = std::make_unique<wxSingleInstanceChecker>();
    if (!m_checker->Create(LockNameForUser(wxGetUserId())) || m_checker->IsAnotherRunning()) {
        m_checker.reset();
        return false;
    }

    wxImage::AddHandler(new wxXPMHandler);
    wxImage::AddHandler(new wxPNGHandler);
    wxImage::AddHandler(new wxJPEGHandler);
    wxImage::AddHandler(new wxGIFHandler);

    auto* splash = new frmsplash(nullptr, 10032, _("Parlance"), wxDefaultPosition, wxSize(482, 228),
                                 wxBORDER_NONE | wxFRAME_NO_TASKBAR);
    splash->Show(true);
    return true;
}

void SaveReadingSettings() {
    WriteIniFile(g_iniPath, "ReadSet", "Reader", wxString::Format("%d", g_readerindex));
    WriteIniFile(g_iniPath, "ReadSet", "Speed", wxString::Format("%d", g_speed));
    WriteIniFile(g_iniPath, "FrmSet", "IsWatchClipboard", g_wc ? "true" : "false");
}

int ZirazeApp::OnExit() {
    m_checker.reset();
    UnRegHotKey();
    SaveReadingSettings();
    return wxApp::OnExit();
}
