/*
 * Holds the program-wide paths and reading state. SetProgramFolders derives g_picPath and
 * g_iniPath when called; assigning a folder variable directly would leave them unchanged.
 */
#include "base/globals.h"

wxString g_AppPath;
wxString g_picPath;
wxString g_configPath;
wxString g_iniPath;
wxString g_lastreadstr;
int g_readerindex = 0;
int g_speed = 0;
bool g_wc = false;

void SetProgramFolders(const wxString& folder, const wxString& config) {
    g_AppPath = folder;
    g_picPath = g_AppPath + "/";
    g_configPath = config;
    g_iniPath = g_configPath + "/Settings.xml";
}

void SetProgramFolder(const wxString& folder) {
    SetProgramFolders(folder, folder);
}

wxString PronunciationListPath() {
    return g_configPath + "/PE.xml";
}
