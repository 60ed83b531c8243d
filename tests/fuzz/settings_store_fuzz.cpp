// The settings file as anyone may have left it: reading never fails hard, and a write that
// succeeds leaves a file that reads back the value written and keeps every other setting.
#include <cstdint>
#include <cstdio>
#include <string>

#include <wx/xml/xml.h>

#include "settings/atomic_file.h"
#include "settings/settings_store.h"
#include "settings/xml_guard.h"
#include "tests/fuzz/fuzz_support.h"

namespace {

void WriteBytes(const std::string& path, const std::string& bytes) {
    FILE* f = std::fopen(path.c_str(), "wb");
    if (!f) FuzzFail("cannot write the scratch file");
    if (!bytes.empty()) std::fwrite(bytes.data(), 1, bytes.size(), f);
    std::fclose(f);
}

// A value the program could store: not only spaces (the loader drops whitespace-only text), no
// control characters (XML turns a carriage return into a line feed), characters XML can carry.
bool IsPlainValue(const wxString& value) {
    bool visible = false;
    for (wxUniChar c : value) {
        const wxUint32 v = c.GetValue();
        if (v < 0x20 || (v >= 0xD800 && v <= 0xDFFF) || v == 0xFFFE || v == 0xFFFF) return false;
        if (v != ' ') visible = true;
    }
    return visible;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    // File bytes, then after a zero byte the value to store.
    std::string parts[2];
    FuzzSplit(data, size, parts, 2);
    const std::string path = FuzzScratchFolder() + "/Settings.xml";
    const wxString file = wxString::FromUTF8(path);
    WriteBytes(path, parts[0]);

    const wxString speedBefore = ReadIniFile(file, "ReadSet", "Speed", "none");
    const wxString showBefore = ReadIniFile(file, "FrmSet", "IsShowText", "none");
    (void)ReadIniFile(file, "", "", "none");

    const wxString value = parts[1].empty() ? wxString("7") : FuzzText(parts[1]);
    if (!WriteIniFile(file, "ReadSet", "Reader", value)) {
        std::string after;
        FUZZ_CHECK(ReadWholeFile(path, after) && after == parts[0]);
        return 0;
    }
    FUZZ_CHECK(LoadXmlFile(path) != nullptr);
    if (IsPlainValue(value)) FUZZ_CHECK(ReadIniFile(file, "ReadSet", "Reader", "none") == value);
    // Only the key written changes.
    FUZZ_CHECK(ReadIniFile(file, "ReadSet", "Speed", "none") == speedBefore);
    FUZZ_CHECK(ReadIniFile(file, "FrmSet", "IsShowText", "none") == showBefore);
    return 0;
}
