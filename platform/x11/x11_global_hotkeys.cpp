#include "platform/global_hotkeys.h"

#include <utility>
#include <vector>

#include <X11/XKBlib.h>
#include <X11/Xlib.h>
#include <X11/keysym.h>
#include <glib.h>

#include "platform/x11/x11_keys.h"

namespace {

// Xlib has one process-wide error handler and the toolkit has its own on its own connection:
// ours is installed only around our requests and counts only errors of our connection.
Display* g_trapDisplay = nullptr;
int g_trappedErrors = 0;
XErrorHandler g_previousHandler = nullptr;

int TrapError(Display* display, XErrorEvent* error) {
    if (display == g_trapDisplay) {
        ++g_trappedErrors;  // BadAccess: another program holds the combination
        return 0;
    }
    return g_previousHandler ? g_previousHandler(display, error) : 0;
}

// Collects the errors of the requests made while it lives; XSync makes them all arrive before
// the previous handler comes back.
class ErrorTrap {
  public:
    explicit ErrorTrap(Display* display) : m_display(display) {
        g_trapDisplay = display;
        g_trappedErrors = 0;
        g_previousHandler = XSetErrorHandler(TrapError);
    }
    ~ErrorTrap() {
        XSync(m_display, False);
        XSetErrorHandler(g_previousHandler);
        g_previousHandler = nullptr;
        g_trapDisplay = nullptr;
    }
    ErrorTrap(const ErrorTrap&) = delete;
    ErrorTrap& operator=(const ErrorTrap&) = delete;

    int Errors() {
        XSync(m_display, False);
        return g_trappedErrors;
    }

  private:
    Display* m_display;
};

struct KeyGrab {
    HotKeyRef ref;
    int id;
    KeyCode keycode;
    unsigned modifiers;
};

class X11GlobalHotkeys : public GlobalHotkeys {
  public:
    explicit X11GlobalHotkeys(Display* display)
        : m_display(display), m_root(DefaultRootWindow(display)) {
        // Without it a held key sends press/release pairs, and every release would fire.
        Bool supported = False;
        XkbSetDetectableAutoRepeat(m_display, True, &supported);
        FindNumLockMask();
        GIOChannel* channel = g_io_channel_unix_new(ConnectionNumber(m_display));
        m_watch = g_io_add_watch(channel, GIOCondition(G_IO_IN | G_IO_HUP | G_IO_ERR),
                                 &X11GlobalHotkeys::OnReadable, this);
        g_io_channel_unref(channel);
    }

    ~X11GlobalHotkeys() override {
        if (m_watch) g_source_remove(m_watch);
        if (m_idle) g_source_remove(m_idle);
        if (m_delivery) g_source_remove(m_delivery);
        XCloseDisplay(m_display);  // releases every grab of this connection
    }

    HotKeyHandlerRef InstallReleaseHandler(ReleaseHandler handler) override {
        m_handlers.emplace_back(++m_lastRef, std::move(handler));
        return m_lastRef;
    }

    void RemoveReleaseHandler(HotKeyHandlerRef ref) override {
        for (auto it = m_handlers.begin(); it != m_handlers.end(); ++it) {
            if (it->first == ref) {
                m_handlers.erase(it);
                return;
            }
        }
    }

    HotKeyRef Register(unsigned long macKeyCode, unsigned modifiers, int id) override {
        if (!m_watch) return 0;
        const KeySym keysym = MacKeyCodeToKeysym(macKeyCode);
        if (keysym == NoSymbol) return 0;
        const KeyCode keycode = XKeysymToKeycode(m_display, keysym);
        if (keycode == 0) return 0;
        const unsigned state = CarbonModifiersToX(modifiers);
        for (const KeyGrab& g : m_grabs)
            if (g.keycode == keycode && g.modifiers == state) return 0;

        bool refused = false;
        {
            ErrorTrap trap(m_display);
            for (unsigned locks : LockVariants())
                XGrabKey(m_display, keycode, state | locks, m_root, False, GrabModeAsync,
                         GrabModeAsync);
            refused = trap.Errors() > 0;
            // Some lock variants may have been granted: give them back.
            if (refused) Ungrab(keycode, state);
        }
        DrainLater();
        if (refused) return 0;
        m_grabs.push_back({++m_lastRef, id, keycode, state});
        return m_lastRef;
    }

    void Unregister(HotKeyRef ref) override {
        for (auto it = m_grabs.begin(); it != m_grabs.end(); ++it) {
            if (it->ref != ref) continue;
            {
                ErrorTrap trap(m_display);
                Ungrab(it->keycode, it->modifiers);
            }
            if (m_pressedKey == it->keycode) m_pressedKey = 0;
            m_grabs.erase(it);
            DrainLater();
            return;
        }
    }

  private:
    std::vector<unsigned> LockVariants() const {
        std::vector<unsigned> variants{0, LockMask};
        if (m_numLock) {
            variants.push_back(m_numLock);
            variants.push_back(LockMask | m_numLock);
        }
        return variants;
    }

    void Ungrab(KeyCode keycode, unsigned state) {
        for (unsigned locks : LockVariants()) XUngrabKey(m_display, keycode, state | locks, m_root);
    }

    void FindNumLockMask() {
        m_numLock = Mod2Mask;  // the usual place, when the map does not say
        const KeyCode numLock = XKeysymToKeycode(m_display, XK_Num_Lock);
        XModifierKeymap* map = XGetModifierMapping(m_display);
        if (!map || numLock == 0) {
            if (map) XFreeModifiermap(map);
            return;
        }
        for (int mod = 0; mod < 8; ++mod)
            for (int k = 0; k < map->max_keypermod; ++k)
                if (map->modifiermap[mod * map->max_keypermod + k] == numLock)
                    m_numLock = 1u << mod;
        XFreeModifiermap(map);
        if (m_numLock == ShiftMask || m_numLock == LockMask || m_numLock == ControlMask)
            m_numLock = Mod2Mask;
    }

    // Requests read events into Xlib's queue without waking the descriptor watch.
    void DrainLater() {
        if (m_idle || XQLength(m_display) == 0) return;
        m_idle = g_idle_add(&X11GlobalHotkeys::OnIdle, this);
    }

    static gboolean OnIdle(gpointer self) {
        auto* me = static_cast<X11GlobalHotkeys*>(self);
        me->m_idle = 0;
        me->Drain();
        return G_SOURCE_REMOVE;
    }

    static gboolean OnReadable(GIOChannel*, GIOCondition condition, gpointer self) {
        auto* me = static_cast<X11GlobalHotkeys*>(self);
        if (condition & (G_IO_HUP | G_IO_ERR)) {
            me->m_watch = 0;  // the server went away: nothing fires any more
            return G_SOURCE_REMOVE;
        }
        me->Drain();
        return G_SOURCE_CONTINUE;
    }

    void Drain() {
        while (XPending(m_display)) {
            XEvent event;
            XNextEvent(m_display, &event);
            if (event.type == KeyPress) {
                OnPress(event.xkey);
            } else if (event.type == KeyRelease) {
                // The release can carry any state (even 0): the press decided which one it is.
                if (m_pressedKey != 0 && event.xkey.keycode == m_pressedKey) {
                    m_fired.push_back(m_pressedId);
                    m_pressedKey = 0;
                    ScheduleDelivery();
                }
            }
        }
    }

    void OnPress(const XKeyEvent& key) {
        const unsigned state =
            key.state & ~(LockMask | m_numLock) &
            (ShiftMask | ControlMask | Mod1Mask | Mod2Mask | Mod3Mask | Mod4Mask | Mod5Mask);
        for (const KeyGrab& g : m_grabs) {
            if (g.keycode == key.keycode && g.modifiers == state) {
                m_pressedKey = g.keycode;
                m_pressedId = g.id;
                return;
            }
        }
        // A key pressed while one of ours is held goes to us too; it is not a hotkey.
    }

    // A handler may run a modal window, whose loop would keep this watch from running again
    // until it closes: the presses made meanwhile would pile up and all act at once afterwards.
    // So the watch only collects, and each press is handed out from an idle call of its own,
    // while the handler of an earlier one may still be running.
    void ScheduleDelivery() {
        if (m_delivery || m_fired.empty()) return;
        m_delivery =
            g_idle_add_full(G_PRIORITY_DEFAULT, &X11GlobalHotkeys::OnDeliver, this, nullptr);
    }

    static gboolean OnDeliver(gpointer self) {
        auto* me = static_cast<X11GlobalHotkeys*>(self);
        me->m_delivery = 0;
        const int id = me->m_fired.front();
        me->m_fired.erase(me->m_fired.begin());
        me->ScheduleDelivery();
        me->Fire(id);
        return G_SOURCE_REMOVE;
    }

    void Fire(int id) {
        // A handler may install or remove handlers, or open a modal window.
        const auto handlers = m_handlers;
        for (auto it = handlers.rbegin(); it != handlers.rend(); ++it)
            if (it->second && it->second(id)) return;
    }

    Display* m_display;
    Window m_root;
    unsigned m_numLock = 0;
    guint m_watch = 0;
    guint m_idle = 0;
    long m_lastRef = 0;
    std::vector<KeyGrab> m_grabs;
    std::vector<std::pair<HotKeyHandlerRef, ReleaseHandler>> m_handlers;
    KeyCode m_pressedKey = 0;
    int m_pressedId = 0;
    std::vector<int> m_fired;  // released, not yet handed out
    guint m_delivery = 0;
};

}  // namespace

std::unique_ptr<GlobalHotkeys> CreateX11GlobalHotkeys() {
    Display* display = XOpenDisplay(nullptr);
    if (!display) return nullptr;
    return std::make_unique<X11GlobalHotkeys>(display);
}
