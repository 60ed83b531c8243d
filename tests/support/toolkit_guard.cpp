/*
 * Turns toolkit complaints into test failures. The wx assertion handler and the GLib log writer
 * both build one line of text and pass it to a common reporter, which fails the running test or,
 * with none running, counts the problem for the test program's exit code. Two further functions
 * stand apart from these handlers: one picks such complaints out of another program's output, the
 * other compares the display's window manager with what the environment announces.
 */
#include "tests/support/toolkit_guard.h"

#include <atomic>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <regex>
#include <sstream>

#include <glib.h>
#include <gtest/gtest.h>
#include <wx/debug.h>
#include <wx/string.h>

// Last: Xlib's macros (None, Bool, Status) would rename names in the headers above.
#include <X11/Xatom.h>
#include <X11/Xlib.h>

namespace {

// Atomic because GLib may log from any thread.
std::atomic<int> g_outside{0};

void Report(const std::string& what) {
    // GoogleTest has a current test only while one runs; a failure added outside it would belong
    // to no test, so it is counted instead.
    if (::testing::UnitTest::GetInstance()->current_test_info()) {
        ADD_FAILURE() << what;
    } else {
        ++g_outside;
        std::fprintf(stderr, "toolkit problem outside any test: %s\n", what.c_str());
    }
}

void FailOnAssertion(const wxString& file, int line, const wxString& func, const wxString& cond,
                     const wxString& msg) {
    std::ostringstream what;
    what << "toolkit assertion " << cond.utf8_string() << " failed in " << func.utf8_string()
         << "() at " << file.utf8_string() << ":" << line;
    if (!msg.empty()) what << ": " << msg.utf8_string();
    Report(what.str());
}

const char* Field(const GLogField* fields, gsize count, const char* key) {
    // A negative length marks a null-terminated string; fields with an explicit length are passed
    // over, as they need not end in a zero byte. The empty result can be streamed, which a null
    // pointer cannot.
    for (gsize i = 0; i < count; ++i)
        if (std::strcmp(fields[i].key, key) == 0 && fields[i].length < 0)
            return static_cast<const char*>(fields[i].value);
    return "";
}

// Every GLib message passes here, the old-style ones too (their default handler forwards them).
GLogWriterOutput FailOnWarning(GLogLevelFlags level, const GLogField* fields, gsize count,
                               gpointer) {
    if (level & (G_LOG_LEVEL_CRITICAL | G_LOG_LEVEL_WARNING)) {
        std::ostringstream what;
        what << Field(fields, count, "GLIB_DOMAIN")
             << ((level & G_LOG_LEVEL_CRITICAL) ? "-CRITICAL: " : "-WARNING: ")
             << Field(fields, count, "MESSAGE");
        Report(what.str());
    }
    // The message is still printed as usual, whether or not it failed a test.
    return g_log_writer_default(level, fields, count, nullptr);
}

}  // namespace

void InstallToolkitGuard() {
    RestoreAssertionGuard();
    // GLib allows its writer to be set only once per process, so this stays out of
    // RestoreAssertionGuard, which tests may call repeatedly.
    g_log_set_writer_func(&FailOnWarning, nullptr, nullptr);
}

void RestoreAssertionGuard() {
    wxSetAssertHandler(&FailOnAssertion);
}

int ToolkitProblemsOutsideTests() {
    return g_outside.load();
}

std::vector<std::string> ToolkitProblemLines(const std::string& output) {
    // wx: "./src/gtk/bitmap.cpp(963): assert "IsOk()" failed in GetHeight(): invalid bitmap";
    // GLib: "(parlance:123): Gtk-WARNING **: 12:00:00.000: ..." and "...-CRITICAL **: ...".
    static const std::regex problem(R"(assert ".*" failed|-(WARNING|CRITICAL) \*\*)");
    std::vector<std::string> lines;
    std::istringstream in(output);
    std::string line;
    while (std::getline(in, line))
        if (std::regex_search(line, problem)) lines.push_back(line);
    return lines;
}

std::string WindowManagerMismatch() {
    const char* expected = std::getenv("PARLANCE_TEST_WM");
    if (!expected || !*expected) return "";
    // A test may run a display of its own beside the one tools/with-xvfb made.
    const char* made = std::getenv("PARLANCE_TEST_WM_DISPLAY");
    const char* display = std::getenv("DISPLAY");
    if (!made || !display || std::strcmp(made, display) != 0) return "";
    // A connection of its own, closed again below, because this runs before the toolkit has opened
    // the display.
    Display* d = XOpenDisplay(nullptr);
    if (!d) return "no X display";
    const Atom check = XInternAtom(d, "_NET_SUPPORTING_WM_CHECK", False);
    Atom type = 0;
    int format = 0;
    unsigned long items = 0, after = 0;
    unsigned char* data = nullptr;
    const bool managed = XGetWindowProperty(d, DefaultRootWindow(d), check, 0, 1, False, XA_WINDOW,
                                            &type, &format, &items, &after, &data) == Success &&
                         items == 1;
    if (data) XFree(data);
    XCloseDisplay(d);
    // Any value but "none" asks for a window manager; the name itself only goes into the message.
    const bool wanted = std::strcmp(expected, "none") != 0;
    if (managed == wanted) return "";
    return wanted ? std::string("no window manager runs on the display, though ") + expected +
                        " was started"
                  : "a window manager runs on a display meant to be bare";
}
