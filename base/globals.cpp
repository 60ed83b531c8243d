#include "base/globals.h"

wxString g_AppPath;
wxString g_picPath;
wxString g_iniPath;
wxString g_lastreadstr;
int g_readerindex = 0;
int g_speed = 0;
bool g_wc = false;

void SetProgramFolder(const wxString& folder) {
    g_AppPath = folder;
    g_picPath = g_AppPath + "/";
    g_iniPath = g_AppPath + "/Settings.xml";
}
