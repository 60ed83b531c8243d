// System-wide hotkeys on a real X server: xdotool presses the keys, a window set as g_parent
// receives the kinds.
#include <gtest/gtest.h>

#include <vector>

#include <X11/Xlib.h>
#include <X11/keysym.h>
#include <wx/frame.h>

#include "base/globals.h"
#include "hotkeys/hotkeys.h"
#include "ui/common/vox_delivery.h"
#include "tests/support/e2e.h"
#include "tests/support/gui_test.h"
#include "tests/support/temp_dir.h"

namespace {

// Stands in for the main window: records the kind of every VoxEvent it processes.
class Receiver : public wxFrame {
  public:
    Receiver() : wxFrame(nullptr, wxID_ANY, "hotkey receiver") {
        // Kinds are kept in the order of arrival, which the tests compare as a whole, so an extra
        // or misplaced event fails them too.
        Bind(VOX_EVENT_ID_ALL, [this](VoxEvent& event) { kinds.push_back(event.kind); });
    }
    std::vector<int> kinds;
};

// Only something to hand to XSetErrorHandler, which returns the handler it replaces; that is how a
// test reads the current one.
int CountingHandler(Display*, XErrorEvent*) {
    return 0;
}

class X11Hotkeys : public ::testing::Test {
  protected:
    void SetUp() override {
        g_iniPath = wxString::FromUTF8(dir.File("Settings.xml"));
        receiver = new Receiver;
        receiver->Show();
        // Set before any slot registers, so a release finds its receiver from the start.
        g_parent = receiver;
    }
    void TearDown() override {
        // The grabs go first and g_parent is cleared next, so that no release can be sent to the
        // window while it is being destroyed.
        UnRegHotKey();
        g_parent = nullptr;
        DestroyAndWait(receiver);
    }
    // A slot left out of readSet still registers its default, so a test that wants it empty has to
    // store "Ctrl+0".
    void Register(const std::string& readSet) {
        WriteTextFile(dir.File("Settings.xml"),
                      "<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n<Parlance><ReadSet>" + readSet +
                          "</ReadSet></Parlance>\n");
        RegHotKey();
    }
    // The text starts with the xdotool command, such as key or keydown. A failed assertion here
    // ends only this helper, not the test that called it.
    static void Press(const std::string& keys) {
        int status = 0;
        RunCommand("xdotool " + keys, &status);
        ASSERT_EQ(status, 0) << keys;
    }
    // X delivers events in order: once the marker's kind has arrived, everything pressed
    // before it has been handled.
    std::vector<int> KindsUpToMarker(int markerKind) {
        // The marker has to be the last key pressed. The returned list includes it, so a test
        // names it at the end of the expected kinds.
        EXPECT_TRUE(WaitFor([&] {
            for (int k : receiver->kinds)
                if (k == markerKind) return true;
            return false;
        })) << "marker kind "
            << markerKind << " never arrived";
        return receiver->kinds;
    }

    TempDir dir;
    Receiver* receiver = nullptr;
};

TEST_F(X11Hotkeys, ControlF8ReleaseReachesTheReceiverAsKind11) {
    Register(
        "<HotKey1>Ctrl+100</HotKey1><HotKey2>Ctrl+0</HotKey2><HotKey3>Ctrl+0</HotKey3>"
        "<HotKey4>Ctrl+0</HotKey4><HotKey5>Ctrl+0</HotKey5><HotKey6>Ctrl+0</HotKey6>");
    ASSERT_NE(g_keyref[0], 0) << "Control+F8 was not grabbed";
    Press("key ctrl+F8");
    ASSERT_TRUE(WaitFor([&] { return !receiver->kinds.empty(); }));
    // The kind is 10 plus the slot number, so slot 1 gives 11.
    EXPECT_EQ(receiver->kinds, std::vector<int>{11});
}

TEST_F(X11Hotkeys, EverySlotFiresItsOwnKindWithAnyModifierAndKey) {
    Register(
        "<HotKey1>Shift+Ctrl+255</HotKey1><HotKey2>Option+Command+12</HotKey2>"
        "<HotKey3>Ctrl+123</HotKey3><HotKey4>Shift+42</HotKey4><HotKey5>Ctrl+29</HotKey5>"
        "<HotKey6>Option+111</HotKey6>");
    // A slot without its grab would never fire, so this stops the test before it waits for a
    // marker that may not come.
    for (int n = 0; n < 6; ++n) ASSERT_NE(g_keyref[n], 0) << "slot " << n + 1;
    // The keys follow the slot order: 255 is A, 12 is Q, 123 is Left, 42 is backslash, 29 is 0 and
    // 111 is F12. Command is pressed as super and Option as alt.
    Press("key shift+ctrl+a super+alt+q ctrl+Left shift+backslash ctrl+0 alt+F12");
    EXPECT_EQ(KindsUpToMarker(16), (std::vector<int>{11, 12, 13, 14, 15, 16}));
}

TEST_F(X11Hotkeys, CapsLockAndNumLockDoNotHideTheHotkey) {
    Register("<HotKey1>Ctrl+100</HotKey1><HotKey2>Ctrl+101</HotKey2>");
    // X compares the full modifier state with a grab, lock bits included, so each lock state has
    // to be covered on its own. Every lock key is pressed a second time to put the keyboard back
    // as it was.
    Press("key Caps_Lock ctrl+F8 Caps_Lock");
    Press("key Num_Lock ctrl+F8 Num_Lock");
    Press("key Num_Lock Caps_Lock ctrl+F8 Caps_Lock Num_Lock");
    Press("key ctrl+F9");
    EXPECT_EQ(KindsUpToMarker(12), (std::vector<int>{11, 11, 11, 12}));
}

TEST_F(X11Hotkeys, OtherModifiersOrNoneDoNotFire) {
    Register("<HotKey1>Ctrl+100</HotKey1><HotKey2>Ctrl+101</HotKey2>");
    Press("key F8 shift+F8 ctrl+shift+F8 alt+F8 ctrl+F9");
    // If one of the first four presses matched slot 1, an 11 would stand ahead of the marker.
    EXPECT_EQ(KindsUpToMarker(12), std::vector<int>{12});
}

TEST_F(X11Hotkeys, UnregisteringStopsTheSlot) {
    Register("<HotKey1>Ctrl+100</HotKey1><HotKey2>Ctrl+101</HotKey2>");
    // This takes the slot number, counted from 1, so it frees the combination whose reference is
    // g_keyref[0].
    UnRegHotKeyByKeyIndex(1);
    Press("key ctrl+F8 ctrl+F9");
    EXPECT_EQ(KindsUpToMarker(12), std::vector<int>{12});

    UnRegHotKey();
    // The combination that slot 2 just gave up now belongs to slot 3, so the same key must arrive
    // as 13.
    RegHotKeyByKeyPar(101, false, false, true, false, 3);
    Press("key ctrl+F8 ctrl+F9");
    // The list is not emptied between the two halves, so the 12 from the first half is still in
    // front.
    EXPECT_EQ(KindsUpToMarker(13), (std::vector<int>{12, 13}));
}

TEST_F(X11Hotkeys, TwoSlotsWithOneCombinationFireOnce) {
    Register("<HotKey1>Ctrl+100</HotKey1><HotKey2>Ctrl+100</HotKey2><HotKey3>Ctrl+101</HotKey3>");
    EXPECT_NE(g_keyref[0], 0);
    // Slots register in ascending order, so slot 1 takes the combination and slot 2 ends with
    // reference 0.
    EXPECT_EQ(g_keyref[1], 0) << "the later slot must not get the combination";
    Press("key ctrl+F8 ctrl+F9");
    EXPECT_EQ(KindsUpToMarker(13), (std::vector<int>{11, 13}));
}

TEST_F(X11Hotkeys, CombinationHeldByAnotherClientLeavesThatSlotSilent) {
    Display* other = XOpenDisplay(nullptr);
    ASSERT_NE(other, nullptr);
    const KeyCode f8 = XKeysymToKeycode(other, XK_F8);
    XGrabKey(other, f8, ControlMask, DefaultRootWindow(other), False, GrabModeAsync, GrabModeAsync);
    // XGrabKey is only queued on this connection. Without the round trip the program could ask
    // first and get the combination itself.
    XSync(other, False);

    // The current handler can only be read by setting another one, so it is put back at once.
    XErrorHandler before = XSetErrorHandler(CountingHandler);
    XSetErrorHandler(before);

    Register("<HotKey1>Ctrl+100</HotKey1><HotKey2>Ctrl+101</HotKey2>");
    EXPECT_EQ(g_keyref[0], 0) << "BadAccess must leave the slot unregistered";
    EXPECT_NE(g_keyref[1], 0);
    // Our own error handler was only lent out for the grabs.
    XErrorHandler after = XSetErrorHandler(CountingHandler);
    XSetErrorHandler(after);
    EXPECT_EQ(after, before);

    Press("key ctrl+F8 ctrl+F9");
    EXPECT_EQ(KindsUpToMarker(12), std::vector<int>{12});

    // Once the other program lets go, registering again gets the combination.
    XCloseDisplay(other);
    // Slot 2 still holds its combination, so everything is released before both slots ask again.
    UnRegHotKey();
    RegHotKey();
    EXPECT_NE(g_keyref[0], 0);
    Press("key ctrl+F8");
    // 11 can serve as the marker because the first press went to the other client and left no 11
    // in the list.
    EXPECT_EQ(KindsUpToMarker(11), (std::vector<int>{12, 11}));
}

TEST_F(X11Hotkeys, CodesNoKeyProducesAreNotRegistered) {
    // The start-up defaults of slots 3 to 6 name the modifier keys themselves or no key.
    Register("<HotKey1>Ctrl+100</HotKey1><HotKey2>Ctrl+101</HotKey2>");
    for (int n = 2; n < 6; ++n) EXPECT_EQ(g_keyref[n], 0) << "slot " << n + 1;
    Press("key ctrl+Super_L ctrl+Shift_L ctrl+Caps_Lock Caps_Lock ctrl+F9");
    EXPECT_EQ(KindsUpToMarker(12), std::vector<int>{12});
}

TEST_F(X11Hotkeys, HeldKeyFiresOnceOnRelease) {
    Register("<HotKey1>Ctrl+100</HotKey1><HotKey2>Ctrl+101</HotKey2>");
    // The key is held long enough for auto-repeat to set in. X then by default sends a release and
    // a press for each repeat, and those must not count as the user letting go.
    Press("keydown ctrl+F8 sleep 1.2 keyup ctrl+F8");
    Press("key ctrl+F9");
    EXPECT_EQ(KindsUpToMarker(12), (std::vector<int>{11, 12}));
}

TEST_F(X11Hotkeys, ReleaseWithoutReceiverIsDropped) {
    Register("<HotKey1>Ctrl+100</HotKey1><HotKey2>Ctrl+101</HotKey2>");
    // Sees each release just before the program's own handler does, and passes it on.
    std::vector<int> released;
    // Returning false leaves the release to the next handler, so the watcher sees it without
    // taking it away from the program.
    const HotKeyHandlerRef watcher = HotkeyService().InstallReleaseHandler([&](int id) {
        released.push_back(id);
        return false;
    });
    g_parent = nullptr;
    Press("key ctrl+F8");
    // No marker can arrive while g_parent is null, so the watcher's list shows when the release
    // has come. Setting g_parent back before that could let the release reach the window after
    // all.
    EXPECT_TRUE(WaitFor([&] { return !released.empty(); })) << "the release never came";
    HotkeyService().RemoveReleaseHandler(watcher);
    g_parent = receiver;
    Press("key ctrl+F9");
    EXPECT_EQ(KindsUpToMarker(12), std::vector<int>{12});
}

TEST_F(X11Hotkeys, HandlerIgnoresIdsOutsideTheSlots) {
    // These calls go straight to the handler, with no key pressed. An id that is no slot is still
    // reported as consumed, but sends nothing.
    EXPECT_TRUE(hotkeyevent(0));
    EXPECT_TRUE(hotkeyevent(kHotKeySlots + 1));
    EXPECT_TRUE(hotkeyevent(4));
    // The last slot, a step of a reading, is one of them.
    EXPECT_TRUE(hotkeyevent(kHotKeySlots));
    // Compared without waiting, so the window must have processed each event by the time
    // hotkeyevent returns. Slot 4 gives 14 and the last slot, 10, gives 20.
    EXPECT_EQ(receiver->kinds, (std::vector<int>{14, 10 + kHotKeySlots}));
}

}  // namespace
