/*
 * Maps each reading switch to a "true" or "false" text in the settings file at g_iniPath, with
 * nothing cached between calls.
 */
#include "settings/reading_switches.h"

#include "base/globals.h"
#include "settings/settings_store.h"

namespace {

// Only the exact text "false" turns a switch off; "False" or "0" still reads as on.
bool ReadSwitch(const char* key) {
    return ReadIniFile(g_iniPath, "ReadSet", key, "true") != "false";
}

void WriteSwitch(const char* key, bool on) {
    WriteIniFile(g_iniPath, "ReadSet", key, on ? "true" : "false");
}

}  // namespace

bool ReadUsePronunciationList() {
    return ReadSwitch("UsePronunciationList");
}

bool ReadObeyTags() {
    return ReadSwitch("ObeyTags");
}

void WriteUsePronunciationList(bool on) {
    WriteSwitch("UsePronunciationList", on);
}

void WriteObeyTags(bool on) {
    WriteSwitch("ObeyTags", on);
}

// ReadSwitch would default to on.
bool ReadTintSentence() {
    return ReadIniFile(g_iniPath, "ReadSet", "TintSentence", "false") == "true";
}

void WriteTintSentence(bool on) {
    WriteSwitch("TintSentence", on);
}
