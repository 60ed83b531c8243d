/*
 * Checks the reader, speed and clipboard-watch settings as start-up loads them from Settings.xml
 * and shutdown writes them back, and the form of the per-user lock name. The settings tests point
 * the program folder at a fresh temporary one, call LoadStartupState or SaveReadingSettings, then
 * compare the globals or the file. Those globals belong to the whole process, so a test loads or
 * sets them before it compares. Tests that load the start-up state first take a guard that swaps
 * the hotkey service.
 */
#include <gtest/gtest.h>

#include <memory>

#include "base/globals.h"
#include "app/shell/frmsplash.h"
#include "app/shell/zirazeapp.h"
#include "hotkeys/hotkeys.h"
#include "settings/settings_store.h"
#include "tests/support/temp_dir.h"

namespace {

// Nothing here sets the folder back, so each settings test calls this before it loads or saves.
void UseFolder(const TempDir& dir) {
    SetProgramFolder(wxString::FromUTF8(dir.Path()));
}

// Start-up registers the global hotkeys. These tests run beside window tests, which grab the
// display's keys themselves: here the hotkeys go to a service that grabs nothing.
class InertHotkeys : public GlobalHotkeys {
  public:
    HotKeyHandlerRef InstallReleaseHandler(ReleaseHandler) override { return ++m_last; }
    void RemoveReleaseHandler(HotKeyHandlerRef) override {}
    HotKeyRef Register(unsigned long, unsigned, int) override { return ++m_last; }
    void Unregister(HotKeyRef) override {}

  private:
    // One counter serves both kinds of handle: the first is 1, so none is 0 and no two are alike.
    long m_last = 0;
};

class KeysKeptOffTheDisplay {
  public:
    KeysKeptOffTheDisplay() : m_previous(ReplaceHotkeyService(std::make_unique<InertHotkeys>())) {}
    ~KeysKeptOffTheDisplay() {
        // Unregister while the inert service is still in place: after the swap its made-up handles
        // would go to the real one.
        UnRegHotKey();
        ReplaceHotkeyService(std::move(m_previous));
    }

  private:
    std::unique_ptr<GlobalHotkeys> m_previous;
};

TEST(StartUp, LockNameCarriesTheLogin) {
    EXPECT_EQ(LockNameForUser("ann"), "PL9Lock-ann");
}

TEST(StartUp, ReadingSettingsAreParsedAsStartUpReadsThem) {
    KeysKeptOffTheDisplay keys;
    // Numbers are read up to the first character that does not fit: "12abc" gives 12, "letters"
    // gives 0. Only the exact word "false" switches the watch off, so "False" and "no" leave it
    // on, yet a missing key means off.
    struct Case {
        const char* reader;
        const char* speed;
        const char* watch;  // null: key missing
        int expectReader;
        int expectSpeed;
        bool expectWatch;
    } cases[] = {
        {"2", "7", "false", 2, 7, false},      {"x", "letters", "true", 0, 0, true},
        {" 3", "12abc", "False", 3, 12, true}, {"-1", "-3", "no", -1, -3, true},
        {"1", "0", nullptr, 1, 0, false},
    };
    for (const auto& c : cases) {
        TempDir dir;
        UseFolder(dir);
        std::string xml = "<?xml version=\"1.0\"?><R><ReadSet><Reader>" + std::string(c.reader) +
                          "</Reader><Speed>" + c.speed + "</Speed></ReadSet><FrmSet>";
        if (c.watch) xml += "<IsWatchClipboard>" + std::string(c.watch) + "</IsWatchClipboard>";
        xml += "</FrmSet></R>";
        WriteTextFile(dir.File("Settings.xml"), xml);
        LoadStartupState();
        EXPECT_EQ(g_readerindex, c.expectReader) << c.reader;
        EXPECT_EQ(g_speed, c.expectSpeed) << c.speed;
        EXPECT_EQ(g_wc, c.expectWatch) << (c.watch ? c.watch : "(missing)");
    }
}

TEST(StartUp, ShutdownWritesReaderSpeedAndWatchSwitch) {
    TempDir dir;
    UseFolder(dir);
    WriteTextFile(dir.File("Settings.xml"), "<?xml version=\"1.0\"?><R/>");
    g_readerindex = 2;
    g_speed = -3;
    g_wc = false;
    SaveReadingSettings();
    EXPECT_EQ(ReadIniFile(g_iniPath, "ReadSet", "Reader", ""), "2");
    EXPECT_EQ(ReadIniFile(g_iniPath, "ReadSet", "Speed", ""), "-3");
    EXPECT_EQ(ReadIniFile(g_iniPath, "FrmSet", "IsWatchClipboard", ""), "false");
    const std::string text = ReadTextFile(dir.File("Settings.xml"));
    EXPECT_LT(text.find("<Reader>"), text.find("<Speed>"));
}

TEST(StartUp, NoSettingsFileStartsOnDefaultsAndShutdownCreatesNothing) {
    KeysKeptOffTheDisplay keys;
    TempDir dir;
    UseFolder(dir);
    // Values unlike the defaults, so the zeros below prove that loading reset them.
    g_readerindex = 9;
    g_speed = 9;
    g_wc = true;
    LoadStartupState();
    EXPECT_EQ(g_readerindex, 0);
    EXPECT_EQ(g_speed, 0);
    EXPECT_FALSE(g_wc);
    SaveReadingSettings();
    EXPECT_FALSE(FileExists(dir.File("Settings.xml")));
}

}  // namespace
