#include "settings/editor_font.h"

#include "app/globals.h"
#include "settings/settings_store.h"

wxFont g_font;

void ReadFontStyle() {
    // Completed with the settings dialog; until then the default face at 13 points.
    g_font = wxFont(13, wxFONTFAMILY_DEFAULT, wxFONTSTYLE_NORMAL, wxFONTWEIGHT_NORMAL);
}
