// Which combinations the six slots hand to the hotkey service, read from the settings file.
#include <gtest/gtest.h>

#include <cstdlib>
#include <map>
#include <string>
#include <vector>

#include "base/globals.h"
#include "hotkeys/hotkeys.h"
#include "tests/support/temp_dir.h"

namespace {

// Checks what the slots ask of the hotkey service by swapping in one that only records, so no key
// has to be pressed. A fixture test may write a temporary Settings.xml, then registers slots and
// compares the recorder's active combinations and handlers with g_keyref and g_funref. The fixture
// unregisters before it puts the earlier service back, because the references held by the slots
// belong to the recorder that issued them. The last test works without the recorder and lets the
// program choose a service while DISPLAY names a server that does not exist.
struct Registration {
    unsigned long code;
    unsigned modifiers;
    int id;
};

// Records what the slots ask for; refuses the codes it is told to.
class RecordingHotkeys : public GlobalHotkeys {
  public:
    // Handlers and combinations draw their references from the same counter. It is raised before
    // use, so the first reference is 1 and 0 stays free to mean none, and a reference passed to
    // the wrong removal call finds no entry.
    HotKeyHandlerRef InstallReleaseHandler(ReleaseHandler handler) override {
        handlers[++lastRef] = std::move(handler);
        return lastRef;
    }
    void RemoveReleaseHandler(HotKeyHandlerRef ref) override {
        ASSERT_EQ(handlers.erase(ref), 1u) << "removed a handler twice or never installed";
    }
    HotKeyRef Register(unsigned long code, unsigned modifiers, int id) override {
        // Returns before the counter moves, and 0 is what tells the slot that it got nothing.
        if (code == refuse) return 0;
        active[++lastRef] = {code, modifiers, id};
        return lastRef;
    }
    void Unregister(HotKeyRef ref) override {
        // erase returns how many entries it removed, so a stale reference, or 0, gives 0 and fails
        // the test.
        ASSERT_EQ(active.erase(ref), 1u) << "unregistered a combination twice or never registered";
    }

    std::map<HotKeyRef, Registration> active;
    std::map<HotKeyHandlerRef, ReleaseHandler> handlers;
    long lastRef = 0;
    // No test registers this code, so nothing is refused until a test sets another value.
    unsigned long refuse = 9999;
};

class HotKeyRegistration : public ::testing::Test {
  protected:
    void SetUp() override {
        auto service = std::make_unique<RecordingHotkeys>();
        // Taken before ownership moves to the service slot. The pointer stays usable until
        // TearDown replaces the service, which destroys the recorder.
        recorder = service.get();
        previous = ReplaceHotkeyService(std::move(service));
        // The file does not exist yet. A test that never calls WriteHotKeys runs on the slots'
        // defaults.
        g_iniPath = wxString::FromUTF8(dir.File("Settings.xml"));
    }
    void TearDown() override {
        // Has to come first: after the swap, the recorder's references would go to a service that
        // never issued them.
        UnRegHotKey();
        ReplaceHotkeyService(std::move(previous));
    }
    // Call this before RegHotKey, which takes the combinations from the file.
    void WriteHotKeys(const std::string& readSet) {
        WriteTextFile(dir.File("Settings.xml"),
                      "<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n<Parlance><ReadSet>" + readSet +
                          "</ReadSet></Parlance>\n");
    }
    std::map<int, Registration> BySlot() const {
        std::map<int, Registration> slots;
        for (auto& [ref, r] : recorder->active) {
            // Storing by slot number would silently overwrite an earlier entry, so a slot that
            // holds two combinations is reported here first.
            EXPECT_EQ(slots.count(r.id), 0u) << "slot " << r.id << " registered twice";
            slots[r.id] = r;
        }
        return slots;
    }

    TempDir dir;
    RecordingHotkeys* recorder = nullptr;
    std::unique_ptr<GlobalHotkeys> previous;
};

TEST_F(HotKeyRegistration, EachSlotRegistersItsStoredCombination) {
    WriteHotKeys(
        "<HotKey1>Ctrl+100</HotKey1><HotKey2>Shift+Ctrl+255</HotKey2><HotKey4>100</HotKey4>"
        "<HotKey5>Option+Command+12</HotKey5><HotKey6>Shift+Ctrl+Command+100</HotKey6>");
    RegHotKey();
    auto slots = BySlot();
    // Five texts are stored but six slots register, since the missing HotKey3 falls back to its
    // default. Slots 7 to 10 have empty defaults and stay out.
    ASSERT_EQ(slots.size(), 6u);
    struct Expected {
        int slot;
        unsigned long code;
        unsigned modifiers;
    };
    const Expected expected[] = {
        {1, 100, 0x1000},  // Control + F8
        {2, 0, 0x1200},    // Shift + Control + the A key (stored as 255)
        {3, 102, 0x1000},  // missing key: the slot's own default "Ctrl+102"
        {4, 100, 0},       // no "+": no modifier
        {5, 12, 0x0900},   // Command + Option
        {6, 100, 0x1300},  // three modifiers are registered as they are
    };
    for (const Expected& e : expected) {
        EXPECT_EQ(slots[e.slot].code, e.code) << "slot " << e.slot;
        EXPECT_EQ(slots[e.slot].modifiers, e.modifiers) << "slot " << e.slot;
        // g_keyref counts from 0 and slots from 1, so slot 3 is found at index 2.
        EXPECT_NE(g_keyref[e.slot - 1], 0) << "slot " << e.slot;
    }
}

TEST_F(HotKeyRegistration, MissingFileRegistersEveryDefault) {
    RegHotKey();  // no Settings.xml at all
    auto slots = BySlot();
    const unsigned long codes[] = {100, 101, 102, 55, 56, 57};
    ASSERT_EQ(slots.size(), 6u);
    for (int n = 1; n <= 6; ++n) {
        EXPECT_EQ(slots[n].code, codes[n - 1]) << "slot " << n;
        EXPECT_EQ(slots[n].modifiers, 0x1000u) << "slot " << n;
    }
}

TEST_F(HotKeyRegistration, TextsWithoutKeyLeaveTheSlotUnregistered) {
    WriteHotKeys(
        "<HotKey1>Ctrl+</HotKey1><HotKey2>Ctrl+abc</HotKey2><HotKey3>0</HotKey3>"
        "<HotKey4>Ctrl+0</HotKey4><HotKey5>nonsense</HotKey5><HotKey6>Ctrl+99</HotKey6>");
    RegHotKey();
    auto slots = BySlot();
    ASSERT_EQ(slots.size(), 1u);
    // The one usable text shows that the file was read and that the other five slots are empty
    // because of their own texts.
    EXPECT_EQ(slots[6].code, 99u);
    for (int n = 1; n <= 5; ++n) EXPECT_EQ(g_keyref[n - 1], 0) << "slot " << n;
}

TEST_F(HotKeyRegistration, RefusedCombinationLeavesOnlyThatSlotEmpty) {
    // 101 is the key of slot 2's default "Ctrl+101", which applies because no file was written.
    recorder->refuse = 101;
    RegHotKey();
    EXPECT_EQ(g_keyref[1], 0);
    EXPECT_EQ(BySlot().size(), 5u);
    UnRegHotKey();  // the refused slot must not be unregistered again
    EXPECT_TRUE(recorder->active.empty());
    // The refused slot must not leave a release handler behind either.
    EXPECT_TRUE(recorder->handlers.empty());
}

TEST_F(HotKeyRegistration, UnregisteringReleasesEverythingOnceAndAgainIsHarmless) {
    RegHotKey();
    EXPECT_EQ(recorder->active.size(), 6u);
    EXPECT_EQ(recorder->handlers.size(), 6u);
    UnRegHotKey();
    EXPECT_TRUE(recorder->active.empty());
    EXPECT_TRUE(recorder->handlers.empty());
    for (int n = 0; n < 6; ++n) {
        EXPECT_EQ(g_keyref[n], 0);
        EXPECT_EQ(g_funref[n], 0);
    }
    UnRegHotKey();  // nothing left: the service is not asked again
    // 0 is no slot and 7 is a slot that holds nothing. Neither may reach the recorder, whose
    // removal checks would fail.
    UnRegHotKeyByKeyIndex(0);
    UnRegHotKeyByKeyIndex(7);
}

TEST_F(HotKeyRegistration, RegisteringAgainReplacesTheSlotsOwnCombination) {
    RegHotKeyByKeyPar(100, false, false, true, false, 1);
    // Slot 1 has to give back its first combination and handler before or while taking the second,
    // otherwise two entries with id 1 remain.
    RegHotKeyByKeyPar(101, true, false, false, false, 1);
    auto slots = BySlot();
    ASSERT_EQ(slots.size(), 1u);
    EXPECT_EQ(slots[1].code, 101u);
    EXPECT_EQ(slots[1].modifiers, 0x0200u);
    EXPECT_EQ(recorder->handlers.size(), 1u);
}

TEST_F(HotKeyRegistration, SlotNumbersOutsideTheSlotsAreIgnored) {
    RegHotKeyByKeyPar(100, false, false, true, false, 0);
    // The last valid number is kHotKeySlots itself, so one more is the first to be ignored.
    RegHotKeyByKeyPar(100, false, false, true, false, kHotKeySlots + 1);
    EXPECT_TRUE(recorder->active.empty());
    EXPECT_TRUE(recorder->handlers.empty());
    // The steps of a reading take slots 7 ... 10.
    RegHotKeyByKeyPar(100, false, false, true, false, kHotKeySlots);
    EXPECT_EQ(BySlot().count(kHotKeySlots), 1u);
}

TEST_F(HotKeyRegistration, ReleaseHandlerConsumesEveryId) {
    // No g_parent here: the release is consumed without a receiver.
    RegHotKey();
    ASSERT_FALSE(recorder->handlers.empty());
    // References only grow, so the last map entry is the handler installed most recently. It
    // returns true even for ids that are no slot, such as 0 and -1.
    for (int id : {0, 1, 6, 7, -1}) EXPECT_TRUE(recorder->handlers.rbegin()->second(id)) << id;
}

}  // namespace

namespace {

TEST(HotKeyService, WithoutAnXServerEverySlotStaysSilent) {
    const char* display = std::getenv("DISPLAY");
    // Copied because setenv may invalidate the text that getenv returned. Afterwards the pointer
    // serves only to tell whether the variable was set.
    const std::string saved = display ? display : "";
    ::setenv("DISPLAY", ":4711", 1);  // nothing listens there
    EXPECT_EQ(CreateX11GlobalHotkeys(), nullptr);

    TempDir dir;
    g_iniPath = wxString::FromUTF8(dir.File("Settings.xml"));
    auto previous = ReplaceHotkeyService(nullptr);  // the next use chooses again
    RegHotKey();
    // The defaults do ask for six combinations here, so these zeros come from having no server and
    // not from empty slots.
    for (int n = 0; n < kHotKeySlots; ++n) EXPECT_EQ(g_keyref[n], 0) << "slot " << n + 1;
    EXPECT_TRUE(hotkeyevent(1));  // no receiver: consumed and dropped
    UnRegHotKey();
    ReplaceHotkeyService(std::move(previous));

    // An unset variable is removed again and not set to an empty text, which would be a different
    // state for later tests.
    if (display)
        ::setenv("DISPLAY", saved.c_str(), 1);
    else
        ::unsetenv("DISPLAY");
}

}  // namespace
