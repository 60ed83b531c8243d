// Media keys: the program as an MPRIS player on a private session bus, steered with playerctl
// as a desktop's media keys would, and the main window following.
#include <gtest/gtest.h>

#include <gio/gio.h>
#include <signal.h>
#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cstdlib>
#include <string>
#include <vector>

#include <wx/grid.h>
#include <wx/scrolbar.h>
#include <wx/statbmp.h>

#include "base/globals.h"
#include "platform/media_controls.h"
#include "ui/common/editor_font.h"
#include "speech/clsmactts.h"
#include "tests/support/gui_test.h"
#include "tests/support/temp_dir.h"
#include "ui/common/media_keys.h"
#include "ui/main/editor_box.h"
#include "ui/common/vox_delivery.h"
#include "ui/main/frmmain.h"
#include "ui/batch/frmbatchconv.h"
#include "ui/mini/frmmini.h"

// Starts a D-Bus daemon for each fixture test, points the session bus address at it, and drives
// the program's player by spawning playerctl. Commands travel from playerctl over the bus to the
// program's event loop, which must keep running while the child does, so the helper waits inside
// that loop. The tests then compare the windows' state and the globals with what playerctl reads
// back. A second bus connection records announced status changes. The bus address must be in the
// environment before the media keys start, and the player stops before its window goes.
extern char** environ;

namespace {

// A session bus of the test's own, as dbus-run-session would give.
class PrivateBus {
  public:
    // The daemon prints its address to descriptor 1, which is the pipe. Reading up to the newline
    // blocks until the bus has an address to give. On failure address_ stays empty, which SetUp
    // checks.
    PrivateBus() {
        int out[2];
        if (::pipe(out) != 0) return;
        posix_spawn_file_actions_t actions;
        posix_spawn_file_actions_init(&actions);
        posix_spawn_file_actions_adddup2(&actions, out[1], 1);
        posix_spawn_file_actions_addclose(&actions, out[0]);
        // With --nofork the spawned process is the daemon itself, so pid_ is the one the
        // destructor must signal and reap.
        const char* argv[] = {"dbus-daemon", "--session", "--nofork", "--print-address=1", nullptr};
        // A failed spawn leaves the pid unspecified, so it is reset for the destructor's check.
        if (posix_spawnp(&pid_, "dbus-daemon", &actions, nullptr, const_cast<char**>(argv),
                         environ) != 0)
            pid_ = -1;
        posix_spawn_file_actions_destroy(&actions);
        ::close(out[1]);
        std::string line;
        // One byte at a time stops exactly at the newline. The parent's write end is already
        // closed, so a daemon that exits early gives end of file instead of a hang.
        char c;
        while (::read(out[0], &c, 1) == 1 && c != '\n') line += c;
        ::close(out[0]);
        address_ = line;
    }
    ~PrivateBus() {
        // The guard matters: kill with -1 would signal every process this user may signal.
        if (pid_ > 0) {
            ::kill(pid_, SIGTERM);
            ::waitpid(pid_, nullptr, 0);
        }
    }
    const std::string& Address() const { return address_; }

  private:
    pid_t pid_ = -1;
    std::string address_;
};

// Runs playerctl against the program and waits for it with the event loop running, as the
// program answers the bus on that loop.
std::string Playerctl(const std::vector<std::string>& args) {
    int out[2];
    if (::pipe(out) != 0) return "<no pipe>";
    std::vector<std::string> all = {"playerctl", "--player=parlance"};
    all.insert(all.end(), args.begin(), args.end());
    // These pointers refer to the strings in all, which must stay unchanged until the spawn.
    std::vector<char*> argv;
    argv.reserve(all.size() + 1);
    for (std::string& a : all) argv.push_back(a.data());
    argv.push_back(nullptr);
    posix_spawn_file_actions_t actions;
    posix_spawn_file_actions_init(&actions);
    // Only standard output is captured, so an error message from playerctl is not part of the
    // returned text.
    posix_spawn_file_actions_adddup2(&actions, out[1], 1);
    posix_spawn_file_actions_addclose(&actions, out[0]);
    pid_t pid = -1;
    const int spawned = posix_spawnp(&pid, "playerctl", &actions, nullptr, argv.data(), environ);
    posix_spawn_file_actions_destroy(&actions);
    ::close(out[1]);
    if (spawned != 0) {
        ::close(out[0]);
        return "<playerctl missing>";
    }
    int status = 0;
    // WNOHANG returns 0 while the child runs, so each poll lets the loop answer the bus. A
    // blocking wait would deadlock: playerctl waits for the program and the program for playerctl.
    // Output is read only after the exit, so it has to fit in the pipe.
    EXPECT_TRUE(WaitFor([&] { return ::waitpid(pid, &status, WNOHANG) == pid; }));
    std::string text;
    char buffer[512];
    ssize_t n;
    while ((n = ::read(out[0], buffer, sizeof buffer)) > 0) text.append(buffer, size_t(n));
    ::close(out[0]);
    while (!text.empty() && text.back() == '\n') text.pop_back();
    return text;
}

// Every PlaybackStatus the player announces, in order, seen from another connection.
class StatusSignals {
  public:
    // GLib delivers the signals through the main context current at subscription, so seen grows
    // only while the event loop runs. The callback gets a raw this, so the object must stay where
    // it was built.
    explicit StatusSignals(const std::string& address) {
        connection_ = g_dbus_connection_new_for_address_sync(
            address.c_str(),
            GDBusConnectionFlags(G_DBUS_CONNECTION_FLAGS_AUTHENTICATION_CLIENT |
                                 G_DBUS_CONNECTION_FLAGS_MESSAGE_BUS_CONNECTION),
            nullptr, nullptr, nullptr);
        if (connection_)
            id_ = g_dbus_connection_signal_subscribe(
                connection_, nullptr, "org.freedesktop.DBus.Properties", "PropertiesChanged",
                "/org/mpris/MediaPlayer2", nullptr, G_DBUS_SIGNAL_FLAGS_NONE, &StatusSignals::On,
                this, nullptr);
    }
    ~StatusSignals() {
        if (connection_) {
            g_dbus_connection_signal_unsubscribe(connection_, id_);
            g_object_unref(connection_);
        }
    }
    std::vector<std::string> seen;

  private:
    static void On(GDBusConnection*, const gchar*, const gchar*, const gchar*, const gchar*,
                   GVariant* parameters, gpointer self) {
        // PropertiesChanged carries the interface name, the changed properties and the invalidated
        // names; child 1 is the dictionary of changes. Signals without PlaybackStatus are ignored.
        GVariant* changed = g_variant_get_child_value(parameters, 1);
        const gchar* status = nullptr;
        // The "&s" format borrows the string from the variant, so it is copied into seen before
        // the unref.
        if (g_variant_lookup(changed, "PlaybackStatus", "&s", &status))
            static_cast<StatusSignals*>(self)->seen.push_back(status);
        g_variant_unref(changed);
    }
    GDBusConnection* connection_ = nullptr;
    guint id_ = 0;
};

class MediaKeys : public ::testing::Test {
  protected:
    void SetUp() override {
        ASSERT_FALSE(bus.Address().empty()) << "dbus-daemon did not start";
        ::setenv("DBUS_SESSION_BUS_ADDRESS", bus.Address().c_str(), 1);
        UseProgramFolder(folder.Path());
        // Globals outlive a test. The length expected in the metadata test relies on speed 0.
        g_readerindex = 0;
        g_speed = 0;
        ReadFontStyle();
        frame = new frmmain(nullptr);
        frame->Show();
        const size_t voices = clsvoice().voices ? clsvoice().voices->entries.size() : 0;
        // The speaker list may fill after the window shows; tests read its selection, so wait for
        // every voice.
        ASSERT_TRUE(WaitFor([&] { return frame->choice_speaker->GetCount() == voices; }));
        StartMediaKeys();
    }
    void TearDown() override {
        // The player is stopped while the window it steers still exists. Destroy is deferred for
        // top-level windows, hence the queued events afterwards.
        StopMediaKeys();
        frame->OnStopClick();
        frame->Destroy();
        HandleQueuedEvents();
        ::unsetenv("DBUS_SESSION_BUS_ADDRESS");
    }

    PrivateBus bus;
    TempDir folder;
    frmmain* frame = nullptr;
};

// Tests depend on this exact text: 45 words in two sentences, the second starting at character
// 109.
const char kStory[] =
    "The quick brown fox jumps over the lazy dog, and then it runs far away across the hills "
    "to find its friends. They meet by the river, where the water is cold and clear, and they "
    "talk until the sun goes down behind the trees.";

TEST_F(MediaKeys, PlayPauseAndStopSteerTheMainWindow) {
    // Subscribed before the first command, so no change is missed.
    StatusSignals signals(bus.Address());
    frame->editor->ProgramSetText(kStory, true);
    EXPECT_EQ(Playerctl({"status"}), "Stopped");

    Playerctl({"play"});
    EXPECT_EQ(frame->isidle, 0);
    EXPECT_TRUE(frame->btn_pause->IsShown());
    EXPECT_EQ(Playerctl({"status"}), "Playing");

    Playerctl({"pause"});
    EXPECT_EQ(frame->ispause, 1);
    EXPECT_TRUE(frame->btn_play->IsShown());
    EXPECT_EQ(Playerctl({"status"}), "Paused");

    Playerctl({"play-pause"});
    EXPECT_EQ(frame->isidle, 0);
    EXPECT_EQ(Playerctl({"status"}), "Playing");

    Playerctl({"stop"});
    EXPECT_EQ(frame->isidle, 1);
    EXPECT_EQ(frame->ispause, 0);
    EXPECT_TRUE(frame->btn_play->IsShown());
    EXPECT_EQ(Playerctl({"status"}), "Stopped");

    // Each change was announced, so a desktop's player applet follows without asking.
    ASSERT_TRUE(WaitFor([&] { return signals.seen.size() >= 4; }));
    // The whole list is compared, so a repeated or extra announcement fails too.
    EXPECT_EQ(signals.seen, (std::vector<std::string>{"Playing", "Paused", "Playing", "Stopped"}));
}

TEST_F(MediaKeys, NextAndPreviousAreTheSentenceSteps) {
    frame->editor->ProgramSetText(kStory, true);
    Playerctl({"play"});
    ASSERT_EQ(frame->isidle, 0);
    // Find is case-sensitive and gives 109, skipping the later "they". Next must move readbase
    // there, and previous back to 0.
    const long second = wxString(kStory).Find("They");
    Playerctl({"next"});
    EXPECT_EQ(frame->readbase, second);
    EXPECT_EQ(frame->isidle, 0);
    Playerctl({"previous"});
    EXPECT_EQ(frame->readbase, 0);
    Playerctl({"stop"});
}

TEST_F(MediaKeys, MetadataNamesTheDocumentTheVoiceAndTheLength) {
    frame->editor->ProgramSetText(kStory, true);
    // The text changed under the player: the next state it is told has the new length.
    Playerctl({"play"});
    Playerctl({"stop"});
    EXPECT_EQ(Playerctl({"metadata", "xesam:title"}), "Untitled");
    EXPECT_EQ(Playerctl({"metadata", "xesam:artist"}),
              frame->choice_speaker->GetStringSelection().utf8_string());
    // 45 words at 160 words a minute.
    EXPECT_EQ(Playerctl({"metadata", "mpris:length"}), std::to_string(45LL * 60000000 / 160));
    // A document's name once one is open; the speed changes the length.
    const std::string path = folder.File("fox.txt");
    WriteTextFile(path, kStory);
    frame->OpenDocumentFile(wxString::FromUTF8(path));
    ASSERT_TRUE(WaitFor([&] { return frame->GetTitle().StartsWith("fox.txt"); }));
    // The speed the window's control shows when Play is pressed.
    frame->sbar_speed->SetThumbPosition(20);
    Playerctl({"play"});
    Playerctl({"stop"});
    EXPECT_EQ(Playerctl({"metadata", "xesam:title"}), "fox.txt");
    // The length is in microseconds: 16875000 at 160 words a minute, 7500000 at 360. The LL is
    // needed because 45 * 60000000 overflows a 32-bit int.
    EXPECT_EQ(Playerctl({"metadata", "mpris:length"}), std::to_string(45LL * 60000000 / 360));
}

TEST(MprisControls, NoSessionBusNoPlayerAndNoBusStarted) {
    const char* address = std::getenv("DBUS_SESSION_BUS_ADDRESS");
    // Copied because changing the environment may invalidate getenv's pointer.
    const std::string saved = address ? address : "";
    // An empty runtime folder keeps GLib from finding a bus socket there once the address is
    // unset.
    TempDir runtime;
    ::unsetenv("DBUS_SESSION_BUS_ADDRESS");
    ::setenv("XDG_RUNTIME_DIR", runtime.Path().c_str(), 1);
    // GLib would autolaunch a bus daemon for the X display; the program must not leave one.
    EXPECT_EQ(CreateMprisControls("parlance", "org.parlance.Parlance", MediaCommands()), nullptr);
    if (address) ::setenv("DBUS_SESSION_BUS_ADDRESS", saved.c_str(), 1);
}

}  // namespace

namespace {

TEST_F(MediaKeys, TheMiniBoardTakesTheKeysWhileItIsOpen) {
    DeliverVoxKind(13);  // the MiniBoard hotkey
    frmmini* mini = nullptr;
    ASSERT_TRUE(WaitFor([&] {
        for (wxWindow* w : wxTopLevelWindows)
            if (auto* m = dynamic_cast<frmmini*>(w)) mini = m;
        return mini && mini->IsShown();
    }));
    g_lastreadstr = kStory;
    Playerctl({"play"});
    EXPECT_EQ(mini->isidle, 0);
    // The main window staying idle shows that the command went to the MiniBoard alone.
    EXPECT_EQ(frame->isidle, 1);
    EXPECT_EQ(Playerctl({"metadata", "xesam:title"}), "MiniBoard");
    EXPECT_EQ(Playerctl({"status"}), "Playing");
    Playerctl({"pause"});
    EXPECT_EQ(mini->ispause, 1);
    EXPECT_EQ(Playerctl({"status"}), "Paused");
    Playerctl({"stop"});
    EXPECT_EQ(mini->isidle, 1);
    EXPECT_EQ(Playerctl({"status"}), "Stopped");
    // Closed, the main window has the keys again.
    mini->CloseMe();
    mini->Destroy();
    EXPECT_EQ(Playerctl({"metadata", "xesam:title"}), "Untitled");
    // Cleared so that the story does not carry over into later tests.
    g_lastreadstr.clear();
}

}  // namespace

namespace {

TEST_F(MediaKeys, TheBatchConverterShowsItsProgressWhileItIsOpen) {
    frame->editor->ProgramSetText(kStory, true);
    // Reading has to be under way here, or the Stopped status below would prove nothing.
    Playerctl({"play"});
    EXPECT_EQ(Playerctl({"status"}), "Playing");
    wxCommandEvent menu(wxEVT_MENU, ID_MENU_BATCHCONVERTER);
    // The menu event is handled synchronously, so g_parent can be checked at once.
    frame->ProcessWindowEvent(menu);
    auto* converter = dynamic_cast<frmbatchconv*>(g_parent);
    ASSERT_NE(converter, nullptr);
    // The reading stopped as the converter came; the player now shows the converter's run.
    EXPECT_EQ(Playerctl({"status"}), "Stopped");
    EXPECT_EQ(Playerctl({"metadata", "xesam:title"}),
              "Batch Converter: 0 of " + std::to_string(converter->gridFiles->GetNumberRows()) +
                  " files");
    // Pause means nothing to a run of files.
    Playerctl({"pause"});
    EXPECT_EQ(Playerctl({"status"}), "Stopped");
    converter->Close(true);
    // Closing hands g_parent back to the main window, and the title follows.
    ASSERT_TRUE(WaitFor([&] { return g_parent == frame; }));
    EXPECT_EQ(Playerctl({"metadata", "xesam:title"}), "Untitled");
}

}  // namespace
