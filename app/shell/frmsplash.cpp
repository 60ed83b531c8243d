/*
 * Takes the program from its start to the main window in one chain of calls that begins in the
 * splash constructor. The paths are computed first, then the frame and its picture are made, then
 * formload fills the globals from the stored settings, and only then is the main window built. The
 * splash destroys itself at the end.
 */
#include "app/shell/frmsplash.h"

#include <wx/filename.h>
#include <wx/stdpaths.h>

#include "base/globals.h"
#include "app/shell/program_paths.h"
#include "hotkeys/hotkeys.h"
#include "pronunciation/pronunciation_store.h"
#include "ui/common/editor_font.h"
#include "settings/number_text.h"
#include "settings/settings_store.h"
#include "app/shell/stored_voice.h"
#include "speech/clsmactts.h"
#include "ui/main/frmmain.h"
#include "ui/common/pictures.h"
#include "ui/common/screen_fit.h"

void LoadStartupState() {
    LoadWordXml(PronunciationListPath());
    g_lastreadstr = wxString();
    RegHotKey();
    ReadFontStyle();
    g_readerindex = ParseLeadingInt(ReadIniFile(g_iniPath, "ReadSet", "Reader", "0"));
    // The number just read goes in beside the stored name, so it has to be read first. Without a
    // voice list it stands as read.
    if (clsvoice().voices)
        g_readerindex = ResolveStoredVoice(
            *clsvoice().voices, ReadIniFile(g_iniPath, "ReadSet", "ReaderName", ""), g_readerindex);
    g_speed = ParseLeadingInt(ReadIniFile(g_iniPath, "ReadSet", "Speed", "0"));
    // Only the exact text false keeps watching off; False with a capital turns it on.
    g_wc = ReadIniFile(g_iniPath, "FrmSet", "IsWatchClipboard", "false") != "false";
}

frmsplash::frmsplash(wxWindow* parent, wxWindowID id, const wxString& caption, const wxPoint& pos,
                     const wxSize& size, long style) {
    Init();
    Create(parent, id, caption, pos, size, style);
}

void frmsplash::Init() {
    m_picture = nullptr;
    ComputeAppPaths();
}

bool frmsplash::Create(wxWindow* parent, wxWindowID id, const wxString& caption, const wxPoint& pos,
                       const wxSize& size, long style) {
    if (!wxFrame::Create(parent, id, caption, pos, size, style, "frame")) return false;
    CreateControls();
    FitOnScreen(this);
    formload();
    return true;
}

void frmsplash::CreateControls() {
    m_picture = new wxStaticBitmap(this, 5105, GetBitmapResource("splash.png"), wxDefaultPosition,
                                   wxSize(482, 228), wxBORDER_NONE);
}

wxBitmapBundle frmsplash::GetBitmapResource(const wxString& name) {
    // A missing splash picture leaves the splash blank; the program starts all the same.
    if (name == "splash.png") return LoadPicture(name);
    return wxBitmapBundle();
}

void frmsplash::formload() {
    ComputeAppPaths();
    LoadStartupState();
    // It has no parent, since a child frame would be destroyed along with the splash.
    auto* main =
        new frmmain(nullptr, 10000, _("Parlance"), wxDefaultPosition, wxSize(790, 580),
                    wxCAPTION | wxSYSTEM_MENU | wxMINIMIZE_BOX | wxCLOSE_BOX | wxRESIZE_BORDER);
    main->Show(true);
    // wxWidgets deletes a frame later, not inside this call, so the running constructor can still
    // return.
    Destroy();
}
