// MPRIS 2 over GDBus. Method calls arrive on the default main context, which the toolkit's loop
// runs: the commands run on the GUI thread, as a click would.
#include <gio/gio.h>

#include <cstdlib>
#include <string>
#include <utility>
#include <vector>

#include <sys/stat.h>

#include "platform/media_controls.h"

namespace {

// GDBus checks calls against this description before the handlers see them: an undeclared method,
// wrong argument types or a write to a read-only property is refused by the library. A new method
// therefore needs an entry here as well as a branch in OnCall, and a new property one in Property.
const char kIntrospection[] = R"(<node>
  <interface name="org.mpris.MediaPlayer2">
    <method name="Raise"/>
    <method name="Quit"/>
    <property name="CanQuit" type="b" access="read"/>
    <property name="CanRaise" type="b" access="read"/>
    <property name="HasTrackList" type="b" access="read"/>
    <property name="Identity" type="s" access="read"/>
    <property name="DesktopEntry" type="s" access="read"/>
    <property name="SupportedUriSchemes" type="as" access="read"/>
    <property name="SupportedMimeTypes" type="as" access="read"/>
  </interface>
  <interface name="org.mpris.MediaPlayer2.Player">
    <method name="Next"/>
    <method name="Previous"/>
    <method name="Pause"/>
    <method name="PlayPause"/>
    <method name="Stop"/>
    <method name="Play"/>
    <method name="Seek"><arg direction="in" type="x" name="Offset"/></method>
    <method name="SetPosition">
      <arg direction="in" type="o" name="TrackId"/><arg direction="in" type="x" name="Position"/>
    </method>
    <method name="OpenUri"><arg direction="in" type="s" name="Uri"/></method>
    <signal name="Seeked"><arg type="x" name="Position"/></signal>
    <property name="PlaybackStatus" type="s" access="read"/>
    <property name="Rate" type="d" access="readwrite"/>
    <property name="Metadata" type="a{sv}" access="read"/>
    <property name="Volume" type="d" access="readwrite"/>
    <property name="Position" type="x" access="read"/>
    <property name="MinimumRate" type="d" access="read"/>
    <property name="MaximumRate" type="d" access="read"/>
    <property name="CanGoNext" type="b" access="read"/>
    <property name="CanGoPrevious" type="b" access="read"/>
    <property name="CanPlay" type="b" access="read"/>
    <property name="CanPause" type="b" access="read"/>
    <property name="CanSeek" type="b" access="read"/>
    <property name="CanControl" type="b" access="read"/>
  </interface>
</node>)";

constexpr const char* kPath = "/org/mpris/MediaPlayer2";
constexpr const char* kRoot = "org.mpris.MediaPlayer2";
constexpr const char* kPlayer = "org.mpris.MediaPlayer2.Player";

const char* StatusText(MediaState::Status status) {
    switch (status) {
        case MediaState::Status::Playing:
            return "Playing";
        case MediaState::Status::Paused:
            return "Paused";
        case MediaState::Status::Stopped:
            break;
    }
    return "Stopped";
}

// Only a bus that is already there: GLib would otherwise start a bus daemon of its own for an
// X display (autolaunch), which would outlive the program.
bool SessionBusExists() {
    // A set address is taken at its word, without a connection attempt. Otherwise the user bus
    // socket is looked for, as in /run/user/1000/bus when XDG_RUNTIME_DIR is /run/user/1000, and
    // anything there but a socket counts as no bus.
    const char* address = std::getenv("DBUS_SESSION_BUS_ADDRESS");
    if (address && *address) return true;
    const char* runtime = std::getenv("XDG_RUNTIME_DIR");
    if (!runtime || !*runtime) return false;
    struct stat st;
    const std::string bus = std::string(runtime) + "/bus";
    return ::stat(bus.c_str(), &st) == 0 && S_ISSOCK(st.st_mode);
}

// Publishes one object with two interfaces, the root and the player. Start has to succeed before
// Update is called, because Update sends over connection_. The bus callbacks get a raw pointer to
// this object, so they have to be unregistered before it goes.
class MprisControls : public MediaControls {
  public:
    MprisControls(const std::string& desktop_entry, MediaCommands commands)
        : desktop_(desktop_entry), commands_(std::move(commands)) {}

    // Also cleans up after a Start that stopped halfway: each field is null, zero or empty until
    // its step has succeeded. The objects go first so that no later call is dispatched to this
    // pointer.
    ~MprisControls() override {
        if (connection_) {
            for (guint id : registrations_) g_dbus_connection_unregister_object(connection_, id);
            g_object_unref(connection_);
        }
        if (owner_) g_bus_unown_name(owner_);
        if (info_) g_dbus_node_info_unref(info_);
    }

    bool Start(const std::string& name) {
        GError* error = nullptr;
        info_ = g_dbus_node_info_new_for_xml(kIntrospection, &error);
        if (!info_) {
            g_clear_error(&error);
            return false;
        }
        // The session connection is shared within the process; this takes one reference, which the
        // destructor gives back.
        connection_ = g_bus_get_sync(G_BUS_TYPE_SESSION, nullptr, &error);
        if (!connection_) {
            g_clear_error(&error);
            return false;
        }
        static const GDBusInterfaceVTable vtable = {
            &MprisControls::OnCall, &MprisControls::OnGet, &MprisControls::OnSet, {nullptr}};
        for (int i = 0; info_->interfaces[i]; ++i) {
            const guint id = g_dbus_connection_register_object(
                connection_, kPath, info_->interfaces[i], &vtable, this, nullptr, &error);
            if (!id) {
                g_clear_error(&error);
                return false;
            }
            registrations_.push_back(id);
        }
        // Claimed after the objects are registered, so a client that sees the name appear finds
        // them answering. With DO_NOT_QUEUE the request does not wait in line behind a present
        // owner. The call returns before the bus has answered, and no callback is given, so a
        // nonzero id means that the request was made.
        owner_ = g_bus_own_name_on_connection(
            connection_, ("org.mpris.MediaPlayer2." + name).c_str(),
            G_BUS_NAME_OWNER_FLAGS_DO_NOT_QUEUE, nullptr, nullptr, nullptr, nullptr);
        return owner_ != 0;
    }

    void Update(const MediaState& state) override {
        if (state == state_) return;
        const MediaState old = state_;
        // Stored before the signal is built, because Metadata and Property read state_; old is
        // kept to find what differs. Going from Paused to Playing with all else equal sends
        // PlaybackStatus alone.
        state_ = state;
        GVariantBuilder changed;
        g_variant_builder_init(&changed, G_VARIANT_TYPE("a{sv}"));
        if (old.status != state.status)
            g_variant_builder_add(&changed, "{sv}", "PlaybackStatus",
                                  g_variant_new_string(StatusText(state.status)));
        // Metadata is a single property to the bus, so a change in one of its entries resends the
        // whole map.
        if (old.title != state.title || old.artist != state.artist ||
            old.lengthMicroseconds != state.lengthMicroseconds)
            g_variant_builder_add(&changed, "{sv}", "Metadata", Metadata());
        // The names serve as keys in the signal and as lookups in Property, which has to know each
        // of them: a null value cannot go into the map.
        const std::pair<const char*, bool> flags[] = {
            {"CanPlay", old.canPlay != state.canPlay},
            {"CanPause", old.canPause != state.canPause},
            {"CanGoNext", old.canGoNext != state.canGoNext},
            {"CanGoPrevious", old.canGoPrevious != state.canGoPrevious}};
        for (const auto& [name, differs] : flags)
            if (differs) g_variant_builder_add(&changed, "{sv}", name, Property(kPlayer, name));
        // No destination makes it a broadcast. The null for the last array stands for an empty
        // list of invalidated properties, as the new values are sent along; building the message
        // also uses up the changed builder.
        g_dbus_connection_emit_signal(
            connection_, nullptr, kPath, "org.freedesktop.DBus.Properties", "PropertiesChanged",
            g_variant_new("(sa{sv}as)", kPlayer, &changed, nullptr), nullptr);
    }

  private:
    // Returns a floating reference, which the container or GDBus call receiving it takes over.
    // Empty texts and a length of 0 or less are left out instead of being sent as blank values.
    GVariant* Metadata() const {
        GVariantBuilder map;
        g_variant_builder_init(&map, G_VARIANT_TYPE("a{sv}"));
        g_variant_builder_add(&map, "{sv}", "mpris:trackid",
                              g_variant_new_object_path("/org/parlance/Reading"));
        if (!state_.title.empty())
            g_variant_builder_add(&map, "{sv}", "xesam:title",
                                  g_variant_new_string(state_.title.c_str()));
        if (!state_.artist.empty()) {
            const gchar* artists[] = {state_.artist.c_str(), nullptr};
            g_variant_builder_add(&map, "{sv}", "xesam:artist", g_variant_new_strv(artists, 1));
        }
        if (state_.lengthMicroseconds > 0)
            g_variant_builder_add(&map, "{sv}", "mpris:length",
                                  g_variant_new_int64(state_.lengthMicroseconds));
        return g_variant_builder_end(&map);
    }

    // Computes a property's current value from state_, desktop_ or a constant, for both OnGet and
    // Update. Null means an unknown name; any interface other than the root is treated as the
    // player.
    GVariant* Property(const std::string& interface, const std::string& name) const {
        if (interface == kRoot) {
            if (name == "CanQuit" || name == "HasTrackList") return g_variant_new_boolean(FALSE);
            if (name == "CanRaise") return g_variant_new_boolean(TRUE);
            if (name == "Identity") return g_variant_new_string("Parlance");
            if (name == "DesktopEntry") return g_variant_new_string(desktop_.c_str());
            if (name == "SupportedUriSchemes" || name == "SupportedMimeTypes")
                return g_variant_new_strv(nullptr, 0);
            return nullptr;
        }
        if (name == "PlaybackStatus") return g_variant_new_string(StatusText(state_.status));
        if (name == "Rate" || name == "MinimumRate" || name == "MaximumRate" || name == "Volume")
            return g_variant_new_double(1.0);
        if (name == "Metadata") return Metadata();
        // Progress is not published: the position stays 0, in line with CanSeek being false.
        if (name == "Position") return g_variant_new_int64(0);
        if (name == "CanGoNext") return g_variant_new_boolean(state_.canGoNext);
        if (name == "CanGoPrevious") return g_variant_new_boolean(state_.canGoPrevious);
        if (name == "CanPlay") return g_variant_new_boolean(state_.canPlay);
        if (name == "CanPause") return g_variant_new_boolean(state_.canPause);
        if (name == "CanSeek") return g_variant_new_boolean(FALSE);
        if (name == "CanControl") return g_variant_new_boolean(TRUE);
        return nullptr;
    }

    // Calling an empty std::function would throw, here through GLib's C code, so a command that
    // was not supplied is skipped.
    static void Run(const std::function<void()>& command) {
        if (command) command();
    }

    static void OnCall(GDBusConnection*, const gchar*, const gchar*, const gchar* interface,
                       const gchar* method, GVariant*, GDBusMethodInvocation* invocation,
                       gpointer self) {
        auto* me = static_cast<MprisControls*>(self);
        const std::string m = method;
        // Answered first: a command may open a dialog, and the caller should not wait for it.
        g_dbus_method_invocation_return_value(invocation, nullptr);
        // Quit, Seek, SetPosition and OpenUri match no branch: they get the empty reply above and
        // do nothing. The Can flags are not consulted either, so a command has to cope with being
        // called while its flag is false.
        const MediaCommands& c = me->commands_;
        if (std::string(interface) == kRoot) {
            if (m == "Raise") Run(c.raise);
            return;
        }
        if (m == "Play")
            Run(c.play);
        else if (m == "Pause")
            Run(c.pause);
        else if (m == "PlayPause")
            Run(c.playPause);
        else if (m == "Stop")
            Run(c.stop);
        else if (m == "Next")
            Run(c.next);
        else if (m == "Previous")
            Run(c.previous);
    }

    static GVariant* OnGet(GDBusConnection*, const gchar*, const gchar*, const gchar* interface,
                           const gchar* name, GError** error, gpointer self) {
        GVariant* value = static_cast<MprisControls*>(self)->Property(interface, name);
        // GDBus requires the error to be set when null is returned.
        if (!value)
            g_set_error(error, G_DBUS_ERROR, G_DBUS_ERROR_UNKNOWN_PROPERTY, "no property %s", name);
        return value;
    }

    // Rate and Volume are fixed: speed has its own control, loudness is the desktop's.
    static gboolean OnSet(GDBusConnection*, const gchar*, const gchar*, const gchar*, const gchar*,
                          GVariant*, GError**, gpointer) {
        // Only Rate and Volume are declared writable, so only they arrive here; the caller is told
        // of success, the value is dropped and the next read gives 1.0 again.
        return TRUE;
    }

    std::string desktop_;
    MediaCommands commands_;
    MediaState state_;
    GDBusNodeInfo* info_ = nullptr;
    GDBusConnection* connection_ = nullptr;
    std::vector<guint> registrations_;
    guint owner_ = 0;
};

}  // namespace

std::unique_ptr<MediaControls> CreateMprisControls(const std::string& name,
                                                   const std::string& desktop_entry,
                                                   MediaCommands commands) {
    if (!SessionBusExists()) return nullptr;
    auto controls = std::make_unique<MprisControls>(desktop_entry, std::move(commands));
    // On failure the object is destroyed here, and its destructor releases what Start had
    // acquired.
    if (!controls->Start(name)) return nullptr;
    return controls;
}
