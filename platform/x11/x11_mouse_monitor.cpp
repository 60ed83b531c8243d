/*
 * Watches pointer buttons and motion over the whole display through the X RECORD extension and
 * hands them to one handler from the GLib main loop. Start opens two connections: the control one
 * creates and ends the recording context, the data one carries the recorded stream. When the data
 * connection is readable, OnReadable has Xlib turn the replies into OnRecorded calls, which only
 * queue notices; the handler gets them afterwards. Stop also serves a failed Start, so it copes
 * with a half-built state.
 */
#include "platform/mouse_monitor.h"

#include <cstdlib>
#include <vector>

#include <X11/Xlib.h>
#include <X11/Xproto.h>
#include <X11/extensions/record.h>
#include <glib.h>

// RECORD rather than XInput2 raw events: it reports every press, motion and release with its
// root position (warps included), which the drag threshold needs; raw events carry device deltas.

namespace {

// Xlib and GLib hold this object's address as callback data, so it has to stay in place until Stop
// has run.
class X11MouseMonitor : public MouseMonitor {
  public:
    ~X11MouseMonitor() override { Stop(); }

    bool Start(Handler handler) override {
        Stop();
        m_control = XOpenDisplay(nullptr);
        if (!m_control) return false;
        int major = 0, minor = 0;
        if (!XRecordQueryVersion(m_control, &major, &minor)) return Fail();
        m_data = XOpenDisplay(nullptr);
        if (!m_data) return Fail();

        XRecordRange* range = XRecordAllocRange();
        if (!range) return Fail();
        // The core codes of press, release and motion follow one another, so one range covers the
        // three.
        range->device_events.first = ButtonPress;
        range->device_events.last = MotionNotify;
        XRecordClientSpec clients = XRecordAllClients;
        m_context = XRecordCreateContext(m_control, 0, &clients, 1, &range, 1);
        XFree(range);
        if (!m_context) return Fail();
        // The data connection must know the context exists before enabling it.
        XSync(m_control, False);
        // The asynchronous form returns at once; the plain one would hold the calling thread until
        // the recording ends.
        if (!XRecordEnableContextAsync(m_data, m_context, &X11MouseMonitor::OnRecorded,
                                       reinterpret_cast<XPointer>(this)))
            return Fail();
        // The request may still sit in Xlib's output buffer, and the watch only waits for input,
        // so it has to be pushed out here.
        XFlush(m_data);

        m_handler = std::move(handler);
        GIOChannel* channel = g_io_channel_unix_new(ConnectionNumber(m_data));
        m_watch = g_io_add_watch(channel, GIOCondition(G_IO_IN | G_IO_HUP | G_IO_ERR),
                                 &X11MouseMonitor::OnReadable, this);
        g_io_channel_unref(channel);
        return true;
    }

    void Stop() override {
        // The watch goes first, so that OnReadable cannot run on a closed connection.
        if (m_watch) g_source_remove(m_watch);
        m_watch = 0;
        if (m_control && m_context) {
            // Sent on the control connection, since the data one is taken up by the recording;
            // XSync waits until the server has dealt with it before both are closed.
            XRecordDisableContext(m_control, m_context);
            XRecordFreeContext(m_control, m_context);
            XSync(m_control, False);
        }
        m_context = 0;
        if (m_data) XCloseDisplay(m_data);
        if (m_control) XCloseDisplay(m_control);
        m_data = nullptr;
        m_control = nullptr;
        m_handler = nullptr;
        m_pending.clear();
    }

  private:
    bool Fail() {
        Stop();
        return false;
    }

    static gboolean OnReadable(GIOChannel*, GIOCondition condition, gpointer self) {
        auto* monitor = static_cast<X11MouseMonitor*>(self);
        if (condition & (G_IO_HUP | G_IO_ERR)) {
            // Returning G_SOURCE_REMOVE destroys the source, so its id is forgotten here; Stop
            // would otherwise remove it a second time.
            monitor->m_watch = 0;
            return G_SOURCE_REMOVE;
        }
        XRecordProcessReplies(monitor->m_data);
        // Hand out after Xlib has finished with the replies: a handler may stop the monitor.
        std::vector<MouseNotice> notices;
        notices.swap(monitor->m_pending);
        // The copy keeps the function alive while it runs, even when it calls Stop, which clears
        // m_handler.
        Handler handler = monitor->m_handler;
        for (const MouseNotice& n : notices)
            if (handler) handler(n);
        return G_SOURCE_CONTINUE;
    }

    static void OnRecorded(XPointer self, XRecordInterceptData* data) {
        auto* monitor = reinterpret_cast<X11MouseMonitor*>(self);
        // data_len counts units of 4 bytes, so the 32 bytes of an xEvent need at least 8. The
        // start and end notices of the recording have another category and carry no event.
        if (data->category == XRecordFromServer && data->data_len * 4 >= sizeof(xEvent)) {
            const auto* event = reinterpret_cast<const xEvent*>(data->data);
            MouseNotice notice;
            notice.x = event->u.keyButtonPointer.rootX;
            notice.y = event->u.keyButtonPointer.rootY;
            // The top bit marks an event made by a client's SendEvent; without the mask 0x85 would
            // not be seen as ButtonRelease (5).
            switch (event->u.u.type & 0x7f) {
                case ButtonPress:
                    notice.kind = MouseNotice::Press;
                    notice.button = event->u.u.detail;
                    monitor->m_pending.push_back(notice);
                    break;
                case ButtonRelease:
                    notice.kind = MouseNotice::Release;
                    notice.button = event->u.u.detail;
                    monitor->m_pending.push_back(notice);
                    break;
                case MotionNotify:
                    notice.kind = MouseNotice::Motion;
                    monitor->m_pending.push_back(notice);
                    break;
                default:
                    break;
            }
        }
        // Each intercept belongs to the callback and has to be freed, the ignored ones too.
        XRecordFreeData(data);
    }

    Display* m_control = nullptr;
    Display* m_data = nullptr;
    XRecordContext m_context = 0;
    guint m_watch = 0;
    Handler m_handler;
    std::vector<MouseNotice> m_pending;
};

}  // namespace

// Looks only at whether DISPLAY is set; a server that cannot be reached shows up later, as Start
// returning false.
std::unique_ptr<MouseMonitor> CreateX11MouseMonitor() {
    const char* display = std::getenv("DISPLAY");
    if (!display || !*display) return nullptr;
    return std::make_unique<X11MouseMonitor>();
}

std::unique_ptr<MouseMonitor> CreateMouseMonitor() {
    if (auto x11 = CreateX11MouseMonitor()) return x11;
    return CreateNullMouseMonitor();
}
