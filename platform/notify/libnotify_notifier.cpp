#include <libnotify/notify.h>
#include <spawn.h>
#include <sys/stat.h>
#include <sys/wait.h>

#include <cstdlib>
#include <string>
#include <thread>

#include "platform/desktop_notifier.h"

extern char** environ;

namespace {

// A session bus is where a notification service lives; without one, libnotify would try to
// start a bus of its own, which can take long and shows nothing anyway.
bool HasSessionBus() {
    if (const char* address = std::getenv("DBUS_SESSION_BUS_ADDRESS"); address && *address)
        return true;
    const char* runtime = std::getenv("XDG_RUNTIME_DIR");
    struct stat st;
    return runtime && *runtime && ::stat((std::string(runtime) + "/bus").c_str(), &st) == 0 &&
           S_ISSOCK(st.st_mode);
}

void OpenFolder(NotifyNotification* notification, char*, gpointer data) {
    const std::string* folder = static_cast<const std::string*>(data);
    char* argv[] = {const_cast<char*>("xdg-open"), const_cast<char*>(folder->c_str()), nullptr};
    pid_t pid;
    // xdg-open hands the folder to the file manager and ends; it is reaped off the GUI thread.
    if (posix_spawnp(&pid, "xdg-open", nullptr, nullptr, argv, environ) == 0)
        std::thread([pid] { waitpid(pid, nullptr, 0); }).detach();
    notify_notification_close(notification, nullptr);
}

void FreeFolder(gpointer data) {
    delete static_cast<std::string*>(data);
}

}  // namespace

bool NotifyExportFinished(const std::string& path, double seconds) {
    if (!HasSessionBus()) return false;
    if (!notify_is_initted() && !notify_init("Parlance")) return false;
    const std::string body = ExportFinishedMessage(path, seconds);
    NotifyNotification* n = notify_notification_new("Audio file saved", body.c_str(), "parlance");
    const size_t slash = path.rfind('/');
    auto* folder = new std::string(slash == std::string::npos ? "." : path.substr(0, slash + 1));
    notify_notification_add_action(n, "open-folder", "Open Folder", OpenFolder, folder, FreeFolder);
    GError* error = nullptr;
    const bool shown = notify_notification_show(n, &error);
    if (error) g_error_free(error);
    // The notification keeps itself alive for its action; our reference goes.
    g_object_unref(n);
    return shown;
}
